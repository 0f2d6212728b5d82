// Every asset the running game asks the engine for (files, sheet frames, skeleton animations and skins, fonts),
// recorded while the scripted run plays every screen it visits, is in the built content; so are the names that
// only paths no script reaches ask for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "GameRun.h"
#include "board/BRKRandom.h"
#include "eng/base/AssetWatch.h"
#include "eng/render/FontAliases.h"
#include "eng/scene/SpriteFrameCache.h"

namespace {

namespace fs = std::filesystem;
using Kind = eng::assetwatch::Kind;

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::File:
            return "file";
        case Kind::Frame:
            return "frame";
        case Kind::Animation:
            return "animation";
        case Kind::Skin:
            return "skin";
        case Kind::Font:
            return "font";
    }
    return "?";
}

// What the game asked for, by kind: each name with whether the engine found it then.
struct Record {
    std::map<Kind, std::map<std::string, bool>> asked;
    void note(Kind kind, const std::string& name, bool found) {
        bool& seen = asked[kind][name];
        seen = seen || found;
    }
};

// Names looked up in the player's own folder, which a fresh player does not have yet.
const std::set<std::string> kPlayerFiles = {"ServerLanguage.json", "brkdynamic.json", "brkscr.jpg"};

bool inContent(const std::string& name) { return fs::is_regular_file(fs::path(BRK_ASSETS_DIR) / name); }

// Loads every sheet the content holds, so a frame name can be looked up in all of them.
void loadEverySheet() {
    for (const auto& entry : fs::directory_iterator(BRK_ASSETS_DIR))
        if (entry.path().extension() == ".plist")
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(entry.path().filename().string());
}

// A picture is a frame of some sheet or a file of its own.
bool pictureInContent(const std::string& name) {
    return eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr || inContent(name);
}

class AssetRequests : public GameRun {
protected:
    void SetUp() override {
        GameRun::SetUp();
        eng::assetwatch::setWatcher(
            [this](Kind kind, const std::string& name, bool found) { record.note(kind, name, found); });
    }
    void TearDown() override {
        eng::assetwatch::setWatcher(nullptr);
        GameRun::TearDown();
    }

    // Plays the script scripts/run plays offscreen, with the seed it gives, as a first-time player.
    void playScriptedRun() {
        launch(540, 960);
        BRKRandom::seedRun(4);
        std::ifstream script;
        std::string error;
        ASSERT_TRUE(ScriptDriver::openScript(std::string(BRK_SOURCE_DIR) + "/scripts/minute.script", script, error))
            << error;
        std::ostringstream err;
        ASSERT_EQ(driver->run(script, err), 0) << err.str();
    }

    // Every name asked for of that kind that the content lacks.
    std::vector<std::string> missing(Kind kind) {
        std::vector<std::string> out;
        for (const auto& [name, found] : record.asked[kind]) {
            bool ok = found;
            if (kind == Kind::File)
                ok = inContent(name) || kPlayerFiles.count(name) || record.asked[Kind::Font].count(name);
            if (kind == Kind::Frame) ok = pictureInContent(name);
            if (!ok) out.push_back(name);
        }
        return out;
    }

    Record record;
};

TEST_F(AssetRequests, EverythingTheScriptedRunAsksForIsInTheContent) {
    playScriptedRun();
    eng::assetwatch::setWatcher(nullptr);
    loadEverySheet();
    for (Kind kind : {Kind::File, Kind::Frame, Kind::Animation, Kind::Skin, Kind::Font}) {
        EXPECT_EQ(missing(kind), std::vector<std::string>()) << "the game asked for these " << kindName(kind) << "s";
    }
    // The run reaches the screens and their assets: a record that stayed empty would prove nothing.
    EXPECT_GT(record.asked[Kind::Frame].size(), 100u);
    EXPECT_GT(record.asked[Kind::Animation].size(), 10u);
    EXPECT_GT(record.asked[Kind::Font].size(), 2u);
    for (const char* sound : {"battletheme.mp3", "clickbutton.ogg", "match.ogg", "gameover.ogg"})
        EXPECT_TRUE(record.asked[Kind::File].count(sound)) << sound;
}

// Pictures and fonts that only paths the scripted run does not take ask for: the other loss picture, the help
// page, the rate and like prompts, the switched-off sound buttons, the item and skill pictures and number glyphs
// its game did not show, the rich-text label's default face, and the widget gallery's own.
TEST(AssetRequestsNoScriptReaches, AreInTheContent) {
    const char* pictures[] = {"castle_score_zero.png",
                              "helpscreen.png",
                              "rate_star.png",
                              "like_hand.png",
                              "btn_musicno.png",
                              "btn_soundno.png",
                              "axe.png",
                              "doubleaxe.png",
                              "skill0_r.png",
                              "skill1_r.png",
                              "skill3_r.png",
                              "brk2_B.png",
                              "brk2_K.png",
                              "brk2_M.png",
                              "brk4_3.png",
                              "brk4_6.png",
                              "brk4_7.png",
                              "brk4_8.png",
                              "brk4_9.png",
                              "toastbg.png",
                              "particle_dot.png"};
    eng::FileUtils::getInstance()->setResourceRoot(BRK_ASSETS_DIR);
    eng::FontAliases::getInstance()->loadFile(std::string(BRK_ASSETS_DIR) + "/fonts.json");
    loadEverySheet();
    for (const char* name : pictures) EXPECT_TRUE(pictureInContent(name)) << name;
    bool found = false;
    eng::assetwatch::setWatcher([&found](Kind kind, const std::string&, bool there) {
        if (kind == Kind::Font) found = there;
    });
    eng::FontAliases::getInstance()->resolve("fonts/Marker Felt.ttf");
    eng::assetwatch::setWatcher(nullptr);
    EXPECT_TRUE(found) << "fonts/Marker Felt.ttf";
}

}  // namespace

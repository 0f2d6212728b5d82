/*
 * Checks the built BRKDATA file and the brkdata tool that dumps and builds such files. The fixture
 * opens and decrypts the shipped file into an Obj tree before each test and releases it
 * afterwards. Some tests read that tree directly, for the tables, the texts of each language and
 * the tuning numbers. Others run the tool through the shell and judge it by its exit status and by
 * what it writes into a temporary folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>

#include "../../game/data/ObjTree.h"
#include "TempWritableFolder.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"

namespace {

const std::string kTool = BRK_BINARY_DIR "/brkdata";
const std::string kSource = BRK_SOURCE_DIR "/content/brkdata.json";
const std::string kData = BRK_ASSETS_DIR "/BRKDATA";

// Gives the tool's exit status, or -1 when it didn't exit normally. Its error output is dropped
// because the failing runs are expected to complain.
int run(const std::string& arguments) {
    int status = std::system((kTool + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The caller owns the returned tree and must release it.
Obj* loadJson(const std::string& path) {
    std::string text = eng::FileUtils::getInstance()->getStringFromFile(path);
    Obj* value = new Obj();
    value->loadFrom(text.data(), static_cast<int>(text.size()));
    return value;
}

// The tuning document as the game reads it: text 0 parsed as JSON.
Obj* tuningOf(Obj* data) {
    const std::string& text = data->at("text")->getStringRef(0);
    // The tuning becomes a tree of its own, apart from `data`, so the caller releases it
    // separately.
    Obj* tuning = new Obj();
    tuning->loadFrom(text.data(), static_cast<int>(text.size()));
    return tuning;
}

// The search resumes one character after each hit, so overlapping matches count too: "%%" holds
// two "%".
int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class Brkdata : public ::testing::Test {
protected:
    void SetUp() override {
        folder = temp.path() + "/";
        // Allocated before the assertion, because TearDown() runs even when SetUp() fails and
        // needs something to release.
        data = new Obj();
        ASSERT_TRUE(entry::openAndDecrypt(data, kData)) << kData;
    }
    void TearDown() override { data->release(); }
    brktest::TempFolder temp{"brk-brkdata"};
    std::string folder;
    Obj* data = nullptr;
};

TEST_F(Brkdata, DumpGivesBackTheSourceTree) {
    ASSERT_EQ(run("--dump " + kData + " " + folder + "dump.json"), 0);
    Obj* source = loadJson(kSource);
    Obj* dumped = loadJson(folder + "dump.json");
    // Guards against two empty trees comparing as equal.
    ASSERT_GT(source->size(), 0);
    EXPECT_TRUE(sameTree(source, dumped));
    source->release();
    dumped->release();
}

TEST_F(Brkdata, HoldsTheTablesTheLoaderReads) {
    Obj* order = data->at("order");
    ASSERT_NE(order, nullptr);
    ASSERT_GE(order->size(), 2);
    // The version must be a valid index into `order`. The default of -1 makes a missing version
    // fail here.
    EXPECT_GE(data->getInt("version", -1), 0);
    EXPECT_LT(data->getInt("version", -1), order->size());
    // The shipped game names no dynamic configuration address: it comes from --server or the platform's shell.
    ASSERT_GE(data->at("text")->size(), 2);
    EXPECT_EQ(data->at("text")->getStringRef(1), "");
    ASSERT_GE(data->at("attrs")->size(), 2);
    EXPECT_NE(data->at("attrs")->getStringRef(0), "");
    EXPECT_NE(data->at("attrs")->getStringRef(1), "");
    ASSERT_GE(data->at("name")->size(), 1);
    for (int i = 0; i < data->at("name")->size(); ++i) EXPECT_NE(data->at("name")->getStringRef(i), "");
}

TEST_F(Brkdata, EveryLanguageHasTheClientTextsWithTheirPlaceholders) {
    // Texts filled with an amount (the skill cost included) take "%s"; the rest take none.
    auto placeholder = [](int id) -> std::string {
        if (id == 4 || id == 10 || id == 11 || id == 27 || id == 29) return "%s";
        return "";
    };
    Obj* order = data->at("order");
    for (int l = 0; l < order->size(); ++l) {
        const std::string& language = order->getStringRef(l);
        SCOPED_TRACE(language);
        Obj* texts = data->at(language);
        ASSERT_NE(texts, nullptr);
        ASSERT_GE(texts->size(), 36);
        for (int id = 0; id < 36; ++id) {
            const std::string& text = texts->getStringRef(id);
            EXPECT_FALSE(text.empty()) << id;
            std::string expected = placeholder(id);
            // Counting every percent sign, and not just "%s", also catches a stray one or another
            // format such as "%d".
            EXPECT_EQ(countOf(text, "%"), expected.empty() ? 0 : 1) << id << ": " << text;
            if (!expected.empty()) {
                EXPECT_EQ(countOf(text, expected), 1) << id << ": " << text;
            }
        }
    }
}

TEST_F(Brkdata, TuningMakesAPlayableGame) {
    Obj* tuning = tuningOf(data);
    ASSERT_GT(tuning->size(), 0);

    Obj* game = tuning->at("gameParm");
    Obj* king = tuning->at("kingParm");
    ASSERT_TRUE(game && game->size() == 2 && king && king->size() == 3);
    // Both formulas must stay positive over these levels. At level 1 the first term drops out, so
    // `need` is just game value 1, and the second check becomes need * king 0 - king 1 + king 2.
    for (int level = 1; level <= 51; ++level) {
        int need = game->getInt(0) * (level - 1) + game->getInt(1) * level * level;
        EXPECT_GT(need, 0) << level;
        EXPECT_GT(need * king->getInt(0) - king->getInt(1) + king->getInt(2) * level, 0) << level;
    }

    Obj* config = tuning->at("config");
    ASSERT_NE(config, nullptr);
    EXPECT_GT(config->getInt("goldTutorial", 0), 0);
    ASSERT_EQ(config->at("initNumber")->size(), 4);
    for (int t = 0; t < 4; ++t) EXPECT_GT(config->at("initNumber")->getInt(t), 0);
    // The two reads use opposite defaults, -1 and 99, so that a missing value fails both bounds.
    EXPECT_GT(config->getInt("block", -1), 0);
    EXPECT_LT(config->getInt("block", 99), 20);

    Obj* appear = tuning->at("appear");
    ASSERT_NE(appear, nullptr);
    EXPECT_GT(appear->getInt("segment", 0), 0);
    ASSERT_GE(appear->at("data")->size(), 1);
    for (int r = 0; r < appear->at("data")->size(); ++r) {
        Obj* row = appear->at("data")->at(r);
        ASSERT_EQ(row->size(), 12) << r;
        // The twelve values are shares of one hundred, so a row that adds up to 99 or 101 is
        // rejected.
        int sum = 0;
        for (int k = 0; k < 12; ++k) sum += row->getInt(k);
        EXPECT_EQ(sum, 100) << r;
    }
    // Early rows may hold a character back; the last row, which every later level uses, spawns all four.
    Obj* last = appear->at("data")->at(appear->at("data")->size() - 1);
    for (int k = 0; k < 4; ++k) EXPECT_GT(last->getInt(k), 0) << "every character must spawn";

    Obj* movable = tuning->at("movable");
    ASSERT_EQ(movable->size(), 12);
    for (int k = 0; k < 5; ++k) EXPECT_NE(movable->getInt(k), 0) << "main tiles slide";

    Obj* upgrade = tuning->at("upgrade");
    ASSERT_EQ(upgrade->size(), 8);
    // The eight numbers are four pairs, (0, 1), (2, 3), (4, 5) and (6, 7), and the first of each
    // pair must be the smaller.
    for (int t = 0; t < 4; ++t) EXPECT_LT(upgrade->getInt(2 * t), upgrade->getInt(2 * t + 1));

    Obj* skills = tuning->at("skill");
    ASSERT_EQ(skills->size(), 4);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        Obj* skill = skills->at(s);
        EXPECT_NE(skill->getString("name", ""), "");
        // Skill 0 alone has a placeholder in its description. The check after the loop makes sure
        // that its one percent sign belongs to "%s".
        EXPECT_EQ(countOf(skill->getString("description", ""), "%"), s == 0 ? 1 : 0);
        Obj* d = skill->at("data");
        ASSERT_EQ(d->size(), 7);
        // The first three values must rise strictly and end at 50 or below, for example 5, 10, 20
        // but not 5, 5, 20.
        EXPECT_LT(d->getInt(0), d->getInt(1));
        EXPECT_LT(d->getInt(1), d->getInt(2));
        EXPECT_LE(d->getInt(2), 50);
        EXPECT_GT(d->getInt(3), 0);
    }
    EXPECT_EQ(countOf(skills->at(0)->getString("description", ""), "%s"), 1);
    // The tutorial plays skill 2 at king level 5 with 500 gold.
    EXPECT_LE(skills->at(2)->at("data")->getInt(0), 5);
    EXPECT_LE(skills->at(2)->at("data")->getInt(3), 500);
    tuning->release();
}

TEST_F(Brkdata, RefusesBadSourcesAndDamagedFiles) {
    std::string bad = folder + "bad.json";
    std::string out = folder + "OUT";
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // "xx" is listed in `order` but has no table of texts, which must be refused although the JSON
    // itself is well formed.
    files->writeStringToFile(R"({"order":["en","xx"],"text":[],"attrs":[],"name":[],"en":[]})", bad);
    EXPECT_EQ(run(bad + " " + out), 1);
    files->writeStringToFile(R"({"order":["en"], "text": [)", bad);
    EXPECT_EQ(run(bad + " " + out), 1);
    // Neither failed build may leave an output file behind. This has to be checked before the next
    // step writes to the same path.
    EXPECT_FALSE(files->isFileExist(out));

    // The explicit length keeps the zero byte, at which a plain C string would end.
    files->writeStringToFile(std::string("\x04\x00", 2) + "ab", out);
    EXPECT_EQ(run("--dump " + out), 1);
    EXPECT_EQ(run("--dump " + folder + "missing"), 1);
    // An unknown option gives 2, so a wrong command line can be told from bad data, which gives 1.
    EXPECT_EQ(run("--bogus"), 2);
}

}  // namespace

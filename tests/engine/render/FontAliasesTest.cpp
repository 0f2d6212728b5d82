// Font names resolve to files once: labels made during play find their font without a disk call, and a change of
// the search settings or of the aliases is seen at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "eng/base/FileUtils.h"
#include "eng/render/FontAliases.h"

namespace {

using eng::FileUtils;
using eng::FontAliases;

constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Each test starts with two empty folders as the search paths, and the disk calls FileUtils
// reports are appended to _diskCalls.
class FontAliasesTest : public testing::Test {
protected:
    void SetUp() override {
        _searchPaths = files()->getSearchPaths();
        _folder = rendertest::tempDir() + "font-aliases/";
        // Game.ttf left in these folders by an earlier test would be found where a test needs it
        // to be missing.
        std::filesystem::remove_all(_folder);
        std::filesystem::create_directories(_folder + "first");
        std::filesystem::create_directories(_folder + "second");
        files()->setSearchPaths({_folder + "first", _folder + "second"});
        files()->setDiskCallObserver([this](const std::string& path) { _diskCalls.push_back(path); });
    }
    void TearDown() override {
        // The observer captures this fixture, while FileUtils is shared by the whole process, so
        // it must be unset before the fixture is destroyed.
        files()->setDiskCallObserver({});
        files()->setSearchPaths(_searchPaths);
        // The alias table is shared too; clearing it keeps "Alias Font" from reaching the next
        // test.
        FontAliases::getInstance()->clear();
    }
    static FileUtils* files() { return FileUtils::getInstance(); }
    std::string copyFont(const std::string& where) {
        std::string path = _folder + where + "/Game.ttf";
        std::filesystem::copy_file(kBold, path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    // Disk calls made by `resolve(name)`.
    size_t callsToResolve(const std::string& name, std::string& found) {
        // Calls made by setup or by an earlier lookup must not count towards this one.
        _diskCalls.clear();
        found = FontAliases::getInstance()->resolve(name);
        return _diskCalls.size();
    }

    std::string _folder;
    std::vector<std::string> _searchPaths;
    std::vector<std::string> _diskCalls;
};

TEST_F(FontAliasesTest, AFontFoundOnceIsFoundAgainWithoutTheDisk) {
    const std::string second = copyFont("second");
    FontAliases::getInstance()->setAlias("Alias Font", kBold);
    std::string found;
    for (const char* name : {"Game.ttf", "Alias Font"}) {
        // The first lookup must reach the disk. This also shows that the observer works, without
        // which the zero below would prove nothing.
        EXPECT_GT(callsToResolve(name, found), 0u) << name;
        EXPECT_EQ(found, std::string(name) == "Game.ttf" ? second : kBold);
        EXPECT_EQ(callsToResolve(name, found), 0u) << name;
        EXPECT_EQ(found, std::string(name) == "Game.ttf" ? second : kBold);
    }
}

TEST_F(FontAliasesTest, SearchSettingsAndAliasesAreSeenAtOnce) {
    copyFont("second");
    std::string found;
    callsToResolve("Game.ttf", found);
    // A font earlier in the search order wins once the search paths are set again.
    const std::string first = copyFont("first");
    // The list is the same as before, so it is the act of setting it that must drop the remembered
    // path in "second".
    files()->setSearchPaths({_folder + "first", _folder + "second"});
    EXPECT_GT(callsToResolve("Game.ttf", found), 0u);
    EXPECT_EQ(found, first);

    FontAliases::getInstance()->setAlias("Alias Font", kBold);
    callsToResolve("Alias Font", found);
    ASSERT_EQ(found, kBold);
    // The alias has already been resolved to kBold, so its new target must replace a remembered
    // answer.
    FontAliases::getInstance()->setAlias("Alias Font", first);
    callsToResolve("Alias Font", found);
    EXPECT_EQ(found, first);
}

TEST_F(FontAliasesTest, AMissingFontIsLookedForAgain) {
    std::string found;
    callsToResolve("Game.ttf", found);
    // A name found nowhere gives the default font, but that answer must not be remembered, or the
    // file written next would stay unseen.
    EXPECT_EQ(found, FontAliases::getInstance()->getDefaultFont());
    const std::string written = copyFont("second");
    EXPECT_GT(callsToResolve("Game.ttf", found), 0u);
    EXPECT_EQ(found, written);
}

}  // namespace

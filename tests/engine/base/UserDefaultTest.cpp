/*
 * Exercises the key-value settings store, mostly by writing through one UserDefault object and
 * reading through another opened on the same path, so that the values have to leave the first
 * object. The fixture gives each test a temporary folder and a file path inside it. The last two
 * tests use the process-wide instance, whose file follows the writable folder of FileUtils, so
 * they change that global path and set it again before they end.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>

#include "TempWritableFolder.h"
#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"
#include "eng/base/UserDefault.h"

namespace {

using eng::FileUtils;
using eng::UserDefault;

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = temp.path() + "/";
        path = folder + "UserDefault.json";
    }

    brktest::TempFolder temp{"brk-settings"};
    std::string folder;
    std::string path;
};

TEST_F(UserDefaultTest, ValuesSurviveARestart) {
    {
        UserDefault settings(path);
        settings.setBoolForKey("Music", false);
        settings.setIntegerForKey("playTimes", -42);
        settings.setFloatForKey("volume", 0.25f);
        settings.setStringForKey("name", "Léa \"the\" builder");
        settings.flush();
        settings.setIntegerForKey("existed", 7);  // not flushed: written when the store goes away
    }
    // The first store has been destroyed by now, so the values must have outlived it, including
    // "existed", which was set after the explicit flush.
    UserDefault reloaded(path);
    EXPECT_FALSE(reloaded.getBoolForKey("Music", true));
    EXPECT_EQ(reloaded.getIntegerForKey("playTimes", 0), -42);
    EXPECT_FLOAT_EQ(reloaded.getFloatForKey("volume", 1.f), 0.25f);
    EXPECT_EQ(reloaded.getStringForKey("name", ""), "Léa \"the\" builder");
    EXPECT_EQ(reloaded.getIntegerForKey("existed", 0), 7);
}

TEST_F(UserDefaultTest, MissingKeysAndOtherTypesGiveTheDefault) {
    UserDefault settings(path);
    settings.setStringForKey("language", "1");
    settings.setIntegerForKey("count", 3);
    EXPECT_TRUE(settings.getBoolForKey("never", true));
    EXPECT_EQ(settings.getIntegerForKey("language", 9), 9);
    EXPECT_FALSE(settings.getBoolForKey("count", false));
    EXPECT_EQ(settings.getStringForKey("count", "d"), "d");
    // An integer is also readable as a float, the one conversion expected here: the string "1"
    // does not read as an integer, nor the integer 3 as a bool or a string.
    EXPECT_FLOAT_EQ(settings.getFloatForKey("count", 0.f), 3.f);
    settings.setIntegerForKey("count", 4);
    EXPECT_EQ(settings.getIntegerForKey("count", 0), 4);
}

TEST_F(UserDefaultTest, ADamagedFileReadsAsEmptyAndIsReplacedByTheNextFlush) {
    const std::string deep(100000, '[');  // deep enough to overflow a recursive parser's stack
    for (const std::string& damage : {std::string("{\"Music\": tr"), std::string("\x01\x02garbage"),
                                      std::string("[1, 2, 3]"), std::string(), deep}) {
        // Just the first 16 characters label a failure, since the deep case would otherwise print
        // 100000 brackets.
        SCOPED_TRACE(damage.substr(0, 16));
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(damage, path));
        {
            UserDefault settings(path);
            // The default asked for is true, so this also holds that the cut-off "Music" entry has
            // no say in the result.
            EXPECT_TRUE(settings.getBoolForKey("Music", true));
            settings.setBoolForKey("Sound", false);
            settings.flush();
        }
        UserDefault reloaded(path);
        EXPECT_FALSE(reloaded.getBoolForKey("Sound", true));
    }
}

TEST_F(UserDefaultTest, ANonFiniteFloatDoesNotSpoilTheFile) {
    {
        UserDefault settings(path);
        // JSON has no way to write NaN, so the key must read back as the default while the integer
        // stored beside it survives.
        settings.setFloatForKey("bad", std::nanf(""));
        settings.setIntegerForKey("good", 5);
        settings.flush();
    }
    UserDefault reloaded(path);
    EXPECT_FLOAT_EQ(reloaded.getFloatForKey("bad", 2.f), 2.f);
    EXPECT_EQ(reloaded.getIntegerForKey("good", 0), 5);
}

TEST_F(UserDefaultTest, ANumberPastTheRangeOfADoubleReadsAsMissingAndTheRestStays) {
    // Its exponent alone is in range: only the value overflows, to an infinity that could not be stored back.
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("{\"volume\": 47107E306, \"good\": 5}", path));
    // The first pass reads the hand-written text and flushes, so the second reads what the store
    // itself wrote; both must give the same answers.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as found" : "after a flush");
        UserDefault settings(path);
        // 47107E306 is about 4.7e310, above the largest double of about 1.8e308.
        EXPECT_FLOAT_EQ(settings.getFloatForKey("volume", 2.f), 2.f);
        EXPECT_EQ(settings.getIntegerForKey("good", 0), 5);
        settings.setIntegerForKey("written", 1);
        settings.flush();
        eng::SaveWriter::getInstance()->flush();
    }
}

TEST_F(UserDefaultTest, TheSharedStoreLivesInTheWritableFolder) {
    FileUtils::getInstance()->setWritablePath(folder);
    UserDefault::getInstance()->setIntegerForKey("stats", 11);
    UserDefault::getInstance()->flush();
    // A separate store opened on the fixture's path finds the value, which shows where the shared
    // one wrote its file.
    EXPECT_EQ(UserDefault(path).getIntegerForKey("stats", 0), 11);
    FileUtils::getInstance()->setWritablePath("");
}

}  // namespace

namespace {

// The folder goes first, second, first, second, and each must keep its own value: 5 in the first,
// the default 0 on first sight of the second, then 9 there.
TEST(ProcessSettings, FollowTheWritableFolderAndKeepWhatTheOldOneWasToldFirst) {
    brktest::TempFolder first{"brk-settings"}, second{"brk-settings"};
    FileUtils* files = FileUtils::getInstance();
    const std::string before = files->getWritablePath();
    files->setWritablePath(first.path() + "/");
    UserDefault::getInstance()->setIntegerForKey("playTimes", 5);  // not flushed
    files->setWritablePath(second.path() + "/");
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("playTimes", 0), 0) << "a fresh folder, fresh settings";
    UserDefault::getInstance()->setIntegerForKey("playTimes", 9);
    files->setWritablePath(first.path() + "/");
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("playTimes", 0), 5) << "saved before the move";
    files->setWritablePath(second.path() + "/");
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("playTimes", 0), 9);
    eng::SaveWriter::getInstance()->flush();
    // Puts back the path found at the start while both temporary folders are still in scope, so
    // that later tests do not write into one of them.
    files->setWritablePath(before);
}

}  // namespace

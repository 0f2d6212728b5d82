/*
 * Checks what sharing and rating tell their listeners and what they leave behind on disk. Folder
 * sharing works on files in the fixture's private folder, and saved pictures are compared by
 * content. The search for the pictures folder is steered through environment variables and a
 * user-dirs.dirs file written for the case at hand. Rating receives its opener as a function, so
 * the test decides whether opening succeeds and no browser starts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PluginTestSupport.h"
#include "eng/plugins/FolderShare.h"
#include "eng/plugins/UrlReview.h"

using eng::ShareContent;
using eng::ShareListener;

namespace {

struct ShareRecorder : ShareListener {
    void onShareState(State state, const std::string& message) override { reports.push_back({state, message}); }
    std::vector<std::pair<State, std::string>> reports;
};

// Alerts are logged as well, so one raised where a case expects just "rate" or "later" makes the
// comparison fail.
struct ReviewRecorder : eng::ReviewListener {
    void onRate() override { calls.push_back("rate"); }
    void onDeclineToRate() override { calls.push_back("decline"); }
    void onRemindLater() override { calls.push_back("later"); }
    void onDisplayAlert() override { calls.push_back("alert"); }
    std::vector<std::string> calls;
};

using FolderShareTest = PluginTest;

TEST_F(FolderShareTest, EachPictureIsSavedUnderTheFirstFreeNumberAndTheReportNamesIt) {
    std::string shot = folder + "capture.jpg";
    // The text is not a real picture; the checks below need the saved copy to hold the same bytes,
    // whatever they are.
    ASSERT_TRUE(files->writeStringToFile("JPG-BYTES", shot));
    ASSERT_TRUE(files->writeStringToFile("PNG-BYTES", folder + "capture"));
    eng::FolderShare share(folder + "Pictures");
    ShareRecorder recorder;
    share.setListener(&recorder);
    std::string out = folder + "Pictures/";
    ASSERT_TRUE(files->createDirectory(out));
    // This takes number 1 for jpg, so the first share must move on to 2. The png share still gets
    // 1, because a number is free or taken together with its extension.
    ASSERT_TRUE(files->writeStringToFile("the player's own", out + "brick-rampart-1.jpg"));

    share.share({"Brick Rampart", "I scored 1200", "https://example.com/br", shot, ShareContent::Facebook});
    share.share({"Brick Rampart", "", "", folder + "capture", ShareContent::Twitter});

    EXPECT_EQ(files->getStringFromFile(out + "brick-rampart-1.jpg"), "the player's own") << "never overwritten";
    EXPECT_EQ(files->getStringFromFile(out + "brick-rampart-2.jpg"), "JPG-BYTES");
    EXPECT_EQ(files->getStringFromFile(out + "brick-rampart-1.png"), "PNG-BYTES") << "no extension: png";
    // No frame is run between sharing and this check, so the listener must have been called before
    // share returned.
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[0], std::make_pair(ShareListener::State::Shared, out + "brick-rampart-2.jpg"));
    EXPECT_EQ(recorder.reports[1], std::make_pair(ShareListener::State::Shared, out + "brick-rampart-1.png"));
}

TEST_F(FolderShareTest, NoPictureOrAnUnreadableOneFailsAndSavesNothing) {
    eng::FolderShare share(folder + "Pictures");
    ShareRecorder recorder;
    share.setListener(&recorder);
    share.share({"t", "x", "l", folder + "no-such.png", ShareContent::Twitter});
    share.share({"t", "x", "l", "", ShareContent::Twitter});
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[0],
              std::make_pair(ShareListener::State::Failed, std::string("the picture cannot be read")));
    EXPECT_EQ(recorder.reports[1].first, ShareListener::State::Failed);
    // A failed share must not even create the target folder, so the picture has to be read before
    // the folder is made.
    EXPECT_FALSE(files->isDirectoryExist(folder + "Pictures"));
}

// Sets an environment variable for one scope (unset when `value` is null), restoring it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old value is copied because the pointer from getenv may not survive the setenv
        // below. _had tells a variable that was unset from one that was set but empty.
        if (const char* old = getenv(name)) _old = old, _had = true;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { _had ? setenv(_name, _old.c_str(), 1) : unsetenv(_name); }

private:
    // Kept as a pointer, not copied, so the name must outlive this object; the string literals
    // used here do.
    const char* _name;
    std::string _old;
    bool _had = false;
};

TEST_F(FolderShareTest, ThePicturesFolderComesFromTheUsersDirectoriesFile) {
    const std::string home = folder + "home";
    const std::string config = folder + "config";
    // An expected folder ends in a slash even where its source has none: "/srv/shots" gives
    // "/srv/shots/". Refused entries fall back to Pictures under the home folder.
    struct Case {
        const char* what;
        const char* env;   // XDG_PICTURES_DIR
        const char* file;  // user-dirs.dirs, or null for none
        std::string expected;
    } cases[] = {
        {"the environment first", "/srv/shots", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/srv/shots/"},
        {"a home-relative entry", nullptr, "# written by xdg-user-dirs\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         home + "/Bilder/"},
        {"an absolute entry, indented", nullptr, "  XDG_PICTURES_DIR=\"/data/pics\"\n", "/data/pics/"},
        {"the last entry counts", nullptr, "XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"\n", "/b/"},
        {"a relative entry is refused", nullptr, "XDG_PICTURES_DIR=\"pics\"\n", home + "/Pictures/"},
        {"an unquoted entry is refused", nullptr, "XDG_PICTURES_DIR=/x\n", home + "/Pictures/"},
        {"$HOMEX is not $HOME", nullptr, "XDG_PICTURES_DIR=\"$HOMEX/p\"\n", home + "/Pictures/"},
        {"a relative environment value is ignored", "pics", nullptr, home + "/Pictures/"},
        {"no file", nullptr, nullptr, home + "/Pictures/"},
    };
    ASSERT_TRUE(files->createDirectory(config));
    ScopedEnv homeEnv("HOME", home.c_str());
    // Pointing the configuration folder into the test's own folder keeps the user's real
    // user-dirs.dirs out of the lookup.
    ScopedEnv configEnv("XDG_CONFIG_HOME", config.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null here unsets the variable, so a value from the surrounding session cannot win over
        // the file under test.
        ScopedEnv direct("XDG_PICTURES_DIR", c.env);
        // A case without a file must not read the one an earlier case left.
        files->removeFile(config + "/user-dirs.dirs");
        if (c.file) {
            ASSERT_TRUE(files->writeStringToFile(c.file, config + "/user-dirs.dirs"));
        }
        EXPECT_EQ(eng::userPicturesFolder(), c.expected);
    }
    // The program's own service looks the folder up at each share.
    {
        ScopedEnv direct("XDG_PICTURES_DIR", (folder + "later").c_str());
        ASSERT_TRUE(files->writeStringToFile("PNG", folder + "shot.png"));
        std::unique_ptr<eng::ShareService> service = eng::createShareService();
        // The service was created while the variable named "later"; a folder looked up at creation
        // would put the picture there, not in "moved". The scopes unwind in reverse order, so the
        // value from before this block comes back.
        ScopedEnv moved("XDG_PICTURES_DIR", (folder + "moved").c_str());
        service->share({"t", "x", "l", folder + "shot.png", ShareContent::Twitter});
        // The shared title is "t", yet the file is called brick-rampart, so the saved name does
        // not come from the title.
        EXPECT_EQ(files->getStringFromFile(folder + "moved/brick-rampart-1.png"), "PNG");
    }
    ScopedEnv noHome("HOME", nullptr);
    ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
    ScopedEnv noDirect("XDG_PICTURES_DIR", nullptr);
    EXPECT_EQ(eng::userPicturesFolder(), "") << "no home, no pictures folder";
}

TEST(UrlReviewTest, OpensTheStoreAddressAndRemindsLaterWhenItCannot) {
    // The last case lets the opener succeed, so its "later" can come only from the missing
    // address, and the empty opened list shows that the opener was not called.
    struct Case {
        std::string url;
        bool opens;
        std::vector<std::string> opened, calls;
    } cases[] = {
        {"https://store.example/app", true, {"https://store.example/app"}, {"rate"}},
        {"https://store.example/app", false, {"https://store.example/app"}, {"later"}},
        {"", true, {}, {"later"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + (c.opens ? " opens" : " fails"));
        std::vector<std::string> opened;
        // The opener notes the address before it answers, so a failed opening still shows which
        // address was tried.
        eng::UrlReview review(c.url, [&](const std::string& url) {
            opened.push_back(url);
            return c.opens;
        });
        ReviewRecorder recorder;
        review.setListener(&recorder);
        review.openRatingPage();
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(recorder.calls, c.calls);
    }
}

}  // namespace

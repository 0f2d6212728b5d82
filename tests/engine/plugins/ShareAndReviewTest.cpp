/*
 * Exercises two plug-ins that hand work to the outside: one shares by writing files into a folder,
 * the other opens a store address through a function passed to it. Recorders take the listener
 * calls, and the tests read them without calling step(), so these reports have to arrive inside
 * the call itself. The share tests need the fixture's private writable folder; the review test
 * touches no files and uses no fixture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PluginTestSupport.h"
#include "eng/plugins/FolderShare.h"
#include "eng/plugins/UrlReview.h"

using eng::ShareContent;
using eng::ShareListener;

namespace {

// On success the message is the path of the text file that was written, as the first test checks
// for its second share.
struct ShareRecorder : ShareListener {
    void onShareState(State state, const std::string& message) override { reports.push_back({state, message}); }
    std::vector<std::pair<State, std::string>> reports;
};

struct ReviewRecorder : eng::ReviewListener {
    void onRate() override { calls.push_back("rate"); }
    void onDeclineToRate() override { calls.push_back("decline"); }
    void onRemindLater() override { calls.push_back("later"); }
    void onDisplayAlert() override { calls.push_back("alert"); }
    std::vector<std::string> calls;
};

using FolderShareTest = PluginTest;

TEST_F(FolderShareTest, EachShareWritesItsTextAndPictureUnderTheFirstFreeNumber) {
    std::string shot = folder + "capture.png";
    ASSERT_TRUE(files->writeStringToFile("PNG-BYTES", shot));
    eng::FolderShare share(folder + eng::FolderShare::kFolderName);
    ShareRecorder recorder;
    share.setListener(&recorder);

    // The picture is copied under the share's own number and named in an "image:" line. The share
    // after it has no picture and so no such line, while its empty link still gets a "link:" line.
    share.share({"Brick Rampart", "I scored 1200", "https://example.com/br", shot, ShareContent::Facebook});
    share.share({"Brick Rampart", "again", "", "", ShareContent::Twitter});

    std::string out = folder + "shared/";
    EXPECT_EQ(files->getStringFromFile(out + "share-1.png"), "PNG-BYTES");
    EXPECT_EQ(files->getStringFromFile(out + "share-1.txt"),
              "platform: facebook\ntitle: Brick Rampart\ntext: I scored 1200\nlink: https://example.com/br\n"
              "image: share-1.png\n");
    EXPECT_EQ(files->getStringFromFile(out + "share-2.txt"),
              "platform: twitter\ntitle: Brick Rampart\ntext: again\nlink: \n");
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[0].first, ShareListener::State::Shared);
    EXPECT_EQ(recorder.reports[1].second, out + "share-2.txt");
}

TEST_F(FolderShareTest, AMissingPictureFailsAndWritesNothing) {
    eng::FolderShare share(folder + "shared");
    ShareRecorder recorder;
    share.setListener(&recorder);
    share.share({"t", "x", "l", folder + "no-such.png", ShareContent::Twitter});
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].first, ShareListener::State::Failed);
    // The text file must not be left behind either, or a failed share would look like a finished
    // one and use up number 1.
    EXPECT_FALSE(files->isFileExist(folder + "shared/share-1.txt"));
}

TEST(UrlReviewTest, OpensTheStoreAddressAndRemindsLaterWhenItCannot) {
    // `opens` is what the fake opener returns. With an empty address the opener must not be called
    // at all, so `opened` stays empty even though it would have succeeded.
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
        // Declared before `review`, whose opener holds a reference to it, so that it is destroyed
        // after it.
        std::vector<std::string> opened;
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

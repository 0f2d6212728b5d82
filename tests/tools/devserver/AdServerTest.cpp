/*
 * Exercises the advertising routes of the development server over real HTTP exchanges. Settings
 * are either passed in when the server is built or swapped while it runs, and the answers must
 * follow them. A video is fetched with /ads/get, whose id is then handed to /ads/mark to collect
 * gold, so the order of these calls matters. The last test calls the form parser directly, without
 * a server.
 */
#include <gtest/gtest.h>

#include "DevServerTestSupport.h"

using devserver::AdSettings;
using devserver::VideoMode;

namespace {

const char* kGame = "platform=2";

// Each case changes at most one field from the default settings, so a failure points at one
// switch. All cases share one server, which also shows that new settings take effect without a
// restart.
TEST(AdServer, AvailabilityFollowsTheSwitches) {
    struct Case {
        const char* name;
        AdSettings settings;
        int videoEnable, bannerEnable;
        bool hasGold;
        int gold;
    };
    AdSettings off, unavailable, noBanner, noGold, rich;
    off.video = VideoMode::Off;
    unavailable.video = VideoMode::Unavailable;
    noBanner.bannerEnable = false;
    noGold.sendGold = false;
    rich.gold = 750;
    // Only Off reports videoEnable as 0. Unavailable still reports 1, and the lack of a video
    // shows up later, in the answer to /ads/get.
    const Case cases[] = {
        {"defaults", AdSettings(), 1, 1, true, 300},        {"videos off", off, 0, 1, true, 300},
        {"none to hand out", unavailable, 1, 1, true, 300}, {"banners off", noBanner, 1, 0, true, 300},
        {"gold left out", noGold, 1, 1, false, 0},          {"gold set", rich, 1, 1, true, 750},
    };
    devtest::RunningServer running;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        running.server().getAdServer().setSettings(c.settings);
        devtest::Answer answer = running.post("/ads/available", kGame);
        ASSERT_EQ(answer.status, 200);
        ASSERT_TRUE(answer.json.IsObject() && answer.json.HasMember("videoAds"));
        const rapidjson::Value& ads = answer.json["videoAds"];
        EXPECT_EQ(ads["videoEnable"].GetInt(), c.videoEnable);
        EXPECT_EQ(ads["bannerEnable"].GetInt(), c.bannerEnable);
        // Fatal because the read below needs the member to exist. For the case without gold, the 0
        // in the table is never compared.
        ASSERT_EQ(ads.HasMember("gold"), c.hasGold);
        if (c.hasGold) {
            EXPECT_EQ(ads["gold"].GetInt(), c.gold);
        }
    }
}

// The gold paid comes from markGold, here 450, not from the gold field that /ads/available
// announces.
TEST(AdServer, AHandedOutVideoIsMarkedOnceForTheGoldSet) {
    AdSettings settings;
    settings.markGold = 450;
    devserver::DevServerOptions options;
    options.ads = settings;
    devtest::RunningServer running(options);

    devtest::Answer first = running.post("/ads/get", kGame);
    devtest::Answer second = running.post("/ads/get", kGame);
    ASSERT_EQ(first.status, 200);
    ASSERT_TRUE(first.json.HasMember("data"));
    EXPECT_EQ(first.json["data"]["ec"].GetInt(), 0);
    int id = first.json["data"]["id"].GetInt();
    // Two requests in a row must get different ids, since marking is tracked per id.
    EXPECT_NE(second.json["data"]["id"].GetInt(), id);

    devtest::Answer marked = running.post("/ads/mark", std::string(kGame) + "&id=" + std::to_string(id));
    ASSERT_EQ(marked.status, 200);
    EXPECT_EQ(marked.json["gold"].GetInt(), 450);
    // Four refusals follow: an id already marked, one never handed out, one that is not a number,
    // and no id at all.
    EXPECT_EQ(running.post("/ads/mark", std::string(kGame) + "&id=" + std::to_string(id)).status, 400);
    EXPECT_EQ(running.post("/ads/mark", std::string(kGame) + "&id=999999").status, 400);
    EXPECT_EQ(running.post("/ads/mark", std::string(kGame) + "&id=abc").status, 400);
    EXPECT_EQ(running.post("/ads/mark", kGame).status, 400);
}

TEST(AdServer, WithoutVideosGetAnswersNoVideoAndFailAnswers500) {
    devtest::RunningServer running;
    AdSettings settings;
    // Having no video is not an HTTP failure: the status stays 200 and the reason travels in "ec",
    // with no id to mark.
    for (VideoMode mode : {VideoMode::Off, VideoMode::Unavailable}) {
        settings.video = mode;
        running.server().getAdServer().setSettings(settings);
        devtest::Answer answer = running.post("/ads/get", kGame);
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.json["data"]["ec"].GetInt(), devserver::kNoVideoCode);
        EXPECT_FALSE(answer.json["data"].HasMember("id"));
    }

    settings.video = VideoMode::On;
    running.server().getAdServer().setSettings(settings);
    // The id is fetched while videos are on, so it is a valid one. The 500 from /ads/mark below
    // then comes from Fail mode and not from a refused id, which would give 400.
    int id = running.post("/ads/get", kGame).json["data"]["id"].GetInt();
    settings.video = VideoMode::Fail;
    running.server().getAdServer().setSettings(settings);
    EXPECT_EQ(running.post("/ads/get", kGame).status, 500);
    EXPECT_EQ(running.post("/ads/mark", std::string(kGame) + "&id=" + std::to_string(id)).status, 500);
}

// A wrong or missing platform is a bad request on all three paths, while a GET to a path that only
// takes POST is simply not found.
TEST(AdServer, OnlyTheGamePlatformIsServed) {
    devtest::RunningServer running;
    for (const char* path : {"/ads/available", "/ads/get", "/ads/mark"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(running.post(path, "platform=1").status, 400);
        EXPECT_EQ(running.post(path, "").status, 400);
    }
    EXPECT_EQ(running.get("/ads/available").status, 404);
}

TEST(AdServer, FormBodiesAreDecoded) {
    // Covers the awkward forms: "%31%32+3" becomes "12 3", since a plus stands for a space, and
    // the incomplete escape in "a%2" is kept as written. A name without an equals sign still
    // counts as present.
    auto form = devserver::AdServer::parseForm("platform=2&id=%31%32+3&empty=&flag&id2=a%2");
    EXPECT_EQ(form["platform"], "2");
    EXPECT_EQ(form["id"], "12 3");
    EXPECT_EQ(form["empty"], "");
    EXPECT_TRUE(form.count("flag"));
    EXPECT_EQ(form["id2"], "a%2");
    EXPECT_TRUE(devserver::AdServer::parseForm("").empty());
}

}  // namespace

/*
 * Tests the JSON routes and the dynamic configuration of the development server over HTTP. Posted
 * objects come back with error attributes added, and settings can rename those attributes, replace
 * the answer or force a status. Options given at construction set the starting state, and
 * setSettings changes it while the server runs. Several failures are reported inside a 200 answer,
 * so the tests look at the body as well as the status.
 */
#include <gtest/gtest.h>

#include "DevServerTestSupport.h"

namespace {

TEST(JsonRoutes, EchoesTheObjectWithTheConfiguredErrorAttributes) {
    devserver::DevServerOptions options;
    options.json.errorAttr = "error";
    options.json.messageAttr = "text";
    devtest::RunningServer running(options);

    devtest::Answer answer = running.post("/json/score?uid=7", R"({"score":120,"error":9,"name":"k\u00f6nig"})",
                                          "text/plain; charset=utf-8");
    ASSERT_EQ(answer.status, 200);
    ASSERT_TRUE(answer.json.IsObject()) << answer.body;
    EXPECT_EQ(answer.json["score"].GetInt(), 120);
    EXPECT_STREQ(answer.json["name"].GetString(), "k\xc3\xb6nig");
    EXPECT_EQ(answer.json["error"].GetInt(), 0);
    EXPECT_STREQ(answer.json["text"].GetString(), "");
    EXPECT_NE(answer.contentType.find("application/json"), std::string::npos);

    // A GET carries no object to echo, yet the answer still has the error attribute set to 0.
    devtest::Answer fetched = running.get("/json/login");
    ASSERT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.json["error"].GetInt(), 0);
}

// The array and the quoted string are valid JSON but not objects, so they are treated like broken
// text. The status stays 200 and the error goes into "ec" and "msg", the attribute names used by
// default.
TEST(JsonRoutes, ABodyThatIsNoObjectGetsAnErrorReply) {
    devtest::RunningServer running;
    for (const char* body : {"[1,2]", "not json", "\"text\""}) {
        SCOPED_TRACE(body);
        devtest::Answer answer = running.post("/json/score", body, "text/plain");
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.json["ec"].GetInt(), devserver::kBadRequestCode);
        EXPECT_STRNE(answer.json["msg"].GetString(), "");
    }
}

TEST(JsonRoutes, SwitchesGiveAFixedAnswerOrAStatus) {
    devtest::RunningServer running;
    devserver::JsonSettings settings;
    settings.fixedAnswer = R"({"ec":3,"msg":"banned"})";
    running.server().getJsonRoutes().setSettings(settings);
    devtest::Answer fixed = running.post("/json/login", "{}", "text/plain");
    EXPECT_EQ(fixed.status, 200);
    // Compared as text, not as parsed JSON, because a fixed answer has to come back exactly as it
    // was set.
    EXPECT_EQ(fixed.body, settings.fixedAnswer);

    // The fixed answer is still in place here, so this also shows that an error status takes
    // effect even when one is set.
    settings.status = 500;
    running.server().getJsonRoutes().setSettings(settings);
    EXPECT_EQ(running.post("/json/login", "{}", "text/plain").status, 500);
    EXPECT_EQ(running.get("/json/login").status, 500);
}

// A key set to an empty string is dropped from the answer entirely, so a reader sees it as absent
// and not as empty.
TEST(DynamicConfig, ServesTheThreeKeysAndLeavesEmptyOnesOut) {
    devserver::DevServerOptions options;
    options.dynamic.moregameAndroid = "https://games.example/more";
    options.dynamic.fanpageId = "";
    options.dynamic.shareLink = "https://games.example/share";
    devtest::RunningServer running(options);

    devtest::Answer answer = running.get("/brkdynamic.json");
    ASSERT_EQ(answer.status, 200);
    ASSERT_TRUE(answer.json.IsObject());
    EXPECT_STREQ(answer.json["moregameAndroid"].GetString(), "https://games.example/more");
    EXPECT_STREQ(answer.json["shareLink"].GetString(), "https://games.example/share");
    EXPECT_FALSE(answer.json.HasMember("fanpageId"));

    // Restoring the defaults on the running server brings fanpageId back, which shows that the
    // answer follows the current settings.
    running.server().getDynamicConfig().setSettings(devserver::DynamicSettings());
    answer = running.get("/brkdynamic.json");
    EXPECT_STREQ(answer.json["fanpageId"].GetString(), devserver::DynamicSettings().fanpageId.c_str());
}

}  // namespace

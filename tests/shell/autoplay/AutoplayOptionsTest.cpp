// The autoplay's command line: every option read, and each bad form refused with a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AutoplayOptions.h"

namespace {

bool parse(std::vector<std::string> words, AutoplayOptions* options, std::string* error) {
    words.insert(words.begin(), "brick-rampart");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    return AutoplayOptions::parse(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(AutoplayOptionsTest, ReadsEveryOption) {
    AutoplayOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--autoplay", "12", "--seed", "99", "--policy", "lookahead", "--json", "--trace", "t.jsonl",
                       "--writable", "player"},
                      &options, &error))
        << error;
    EXPECT_EQ(options.games, 12);
    EXPECT_EQ(options.seed, 99);
    EXPECT_EQ(options.policy, "lookahead");
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.trace, "t.jsonl");
    EXPECT_EQ(options.writable, "player");
    EXPECT_FALSE(options.rulesOnly);
    AutoplayOptions rules;
    ASSERT_TRUE(parse({"--autoplay", "5", "--rules-only"}, &rules, &error)) << error;
    EXPECT_TRUE(rules.rulesOnly);
}

TEST(AutoplayOptionsTest, RefusesBadForms) {
    const std::vector<std::vector<std::string>> bad = {
        {"--autoplay"},                                             // no count
        {"--autoplay", "0"},                                        // no game
        {"--autoplay", "3x"},                                       // not a number
        {"--autoplay", "99999999999999999999"},                     // out of range
        {"--autoplay", "3", "--seed", "-1"},                        // negative seed
        {"--autoplay", "3", "--policy", "clever"},                  // no such player
        {"--autoplay", "3", "--trace"},                             // no file
        {"--autoplay", "3", "--rules-only", "--trace", "t.jsonl"},  // no board to trace
        {"--autoplay", "3", "--frames", "10"},                      // not an autoplay option
        {"--seed", "4"},                                            // no count at all
    };
    for (const auto& words : bad) {
        AutoplayOptions options;
        std::string error;
        EXPECT_FALSE(parse(words, &options, &error)) << words.back();
        EXPECT_FALSE(error.empty()) << words.back();
    }
}

}  // namespace

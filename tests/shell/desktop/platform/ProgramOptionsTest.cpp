/*
 * Runs command lines through parseOptions and checks both outcomes: accepted ones by the fields
 * they fill, refused ones by a piece of their error message. The refusals are rows of a table that
 * drives one parameterised test, so a new case is just a new row. The last test ties the help text
 * to the option table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramOptions.h"

namespace {

// The list is taken by value, so the program name can go in front without changing the caller's;
// {"--stats"} reaches the parser as two arguments.
bool parse(std::vector<const char*> args, ProgramOptions& options, std::string& error) {
    args.insert(args.begin(), "brick-rampart");
    return parseOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(ProgramOptions, ValuesAreReadIntoTheirFields) {
    ProgramOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--size", "1080x1920", "--writable", "/tmp/w", "--server", "http://127.0.0.1:9000", "--stats"},
                      o, error))
        << error;
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    EXPECT_EQ(o.writable, "/tmp/w");
    EXPECT_EQ(o.server, "http://127.0.0.1:9000/") << "the base address ends with a slash";
    EXPECT_TRUE(o.stats);

    // Separate options objects keep values of the first command line from leaking into these
    // checks. --frames is accepted here because --screenshot comes with it.
    ProgramOptions s;
    ASSERT_TRUE(parse({"--screenshot", "a.png", "--frames", "12"}, s, error)) << error;
    EXPECT_EQ(s.frames, 12);
    ProgramOptions d;
    ASSERT_TRUE(parse({}, d, error));
    EXPECT_EQ(d.width, 540);
    EXPECT_EQ(d.height, 960);
}

struct Refused {
    std::vector<const char*> args;
    // A fragment that must occur in the message, so the wording around it is free to change.
    const char* mentions;
};

class RefusedOptions : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedOptions, AreRefusedWithAMessageNamingTheProblem) {
    ProgramOptions o;
    std::string error;
    EXPECT_FALSE(parse(GetParam().args, o, error));
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

// The bad sizes cover a missing half, a zero, negative or too large side, and a letter inside a
// number ("54ox960" must not be read as 54). Cases are named by row index, so inserting a row
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedOptions,
                         ::testing::Values(Refused{{"--bogus"}, "unknown option '--bogus'"},
                                           Refused{{"--size"}, "wants a value"}, Refused{{"--size", "540"}, "WxH"},
                                           Refused{{"--size", "0x960"}, "WxH"}, Refused{{"--size", "540x-9"}, "WxH"},
                                           Refused{{"--size", "99999x9"}, "WxH"}, Refused{{"--size", "54ox960"}, "WxH"},
                                           Refused{{"--screenshot", "a.png", "--frames", "abc"}, "--frames"},
                                           Refused{{"--screenshot", "a.png", "--frames", "0"}, "--frames"},
                                           Refused{{"--frames", "10"}, "--frames goes with --screenshot"},
                                           Refused{{"--shots", "d"}, "--shots goes with --script"},
                                           Refused{{"--replay", "r", "--script", "s"}, "by itself"},
                                           Refused{{"--replay", "r", "--writable", "w"}, "player of its own"},
                                           Refused{{"--server", "ftp://x"}, "http://"},
                                           Refused{{"--server", "http://x", "--offline"}, "--offline"},
                                           Refused{{"--demo", "--gallery"}, "--demo and --gallery"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Both texts are searched for verbatim, so a help text wrapped over two lines would fail here.
TEST(ProgramOptions, TheHelpDescribesEveryOptionOfTheTable) {
    std::string help = usageText();
    for (const OptionRow& row : optionTable()) {
        EXPECT_NE(help.find(row.name), std::string::npos) << row.name;
        EXPECT_NE(help.find(row.help), std::string::npos) << row.name;
    }
}

}  // namespace

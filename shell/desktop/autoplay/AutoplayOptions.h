// The autoplay's command line: --autoplay N --seed S [--policy random|greedy|lookahead] [--json] [--trace FILE]
// [--writable DIR] [--rules-only] [--record DIR]. Plain data; any thread.
#pragma once

#include <string>

struct AutoplayOptions {
    int games = 0;
    long seed = 1;
    std::string policy = "greedy";
    bool json = false;
    std::string trace;
    std::string writable;
    bool rulesOnly = false;
    std::string record;  // the folder each game's record goes to

    static bool requested(int argc, char** argv);
    // False with a message for anything it does not understand.
    static bool parse(int argc, char** argv, AutoplayOptions* options, std::string* error);
    static const char* usage();
};

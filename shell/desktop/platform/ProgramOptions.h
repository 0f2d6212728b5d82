// The desktop program's command line: one table of options (name, value, help, how it applies), parsed into
// plain values and checked as a whole. Parsing touches nothing else.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProgramOptions {
    int width = 540, height = 960;
    bool sizeGiven = false;
    std::string writable;
    std::string server;  // the development server's base address, with a trailing "/"
    bool offline = false;
    bool demo = false, gallery = false, stats = false;
    bool board = false, tutorial = false;
    std::string screenshot;
    int frames = 60;
    bool framesGiven = false;
    std::string script, shots;
    std::string replay;  // a game record to play back
    long seed = 0;
    bool seedGiven = false;
    bool help = false;
};

struct OptionRow {
    using Apply = std::function<bool(ProgramOptions&, const std::string& value, std::string& error)>;
    const char* name;
    const char* value;  // the value's placeholder; null for a switch
    const char* help;
    // Applies the value (empty for a switch); false with `error` set when it is malformed.
    Apply apply;
};

// Every option, in the order the help lists them.
const std::vector<OptionRow>& optionTable();

// Fills `options` from argv[1..]; false with `error` set for an unknown option, a missing or malformed value,
// or options that do not go together.
bool parseOptions(int argc, const char* const* argv, ProgramOptions& options, std::string& error);
// The help text: the usage line and every option of the table.
std::string usageText();

// "WxH" with both sides in 1..8192.
bool parseSize(const std::string& text, int& width, int& height);

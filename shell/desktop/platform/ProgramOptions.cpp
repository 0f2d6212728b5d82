/*
 * Turns argv into a ProgramOptions through one table, so that parsing and the help text read the
 * same rows. parseOptions() looks each argument up by name, takes the next argument as its value
 * when the row has a placeholder, and lets the row's apply function check and store it. After the
 * last argument checkTogether() judges the combination, so the order of options does not matter to
 * it. Parsing stops at the first failure with one message in `error`. That string must arrive
 * empty, because checkTogether() reads success from it.
 */
#include "ProgramOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Both limits are also written out in the error messages, and the size limit in the header; they
// change together.
constexpr int kMaxSide = 8192;
constexpr int kMaxFrames = 1000000;

// Reads a decimal whole number in low..high, both included, and leaves `out` alone on failure.
// strtol() by itself would accept a leading sign or space, so these are turned away first; a
// trailing character, as in "12px", leaves `end` short of the terminator and fails too.
bool parseWhole(const std::string& text, int low, int high, int& out) {
    if (text.empty() || text[0] == '+' || text[0] == '-' || text[0] == ' ') return false;
    // strtol() does not reset errno, so an old ERANGE would otherwise be taken for this number's.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

// The scheme must be in lower case and something must follow it: a bare scheme is refused.
bool isHttpAddress(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        std::string s(scheme);
        if (url.size() > s.size() && url.compare(0, s.size(), s) == 0) return true;
    }
    return false;
}

// A switch that turns `field` on.
OptionRow::Apply on(bool ProgramOptions::*field) {
    return [field](ProgramOptions& o, const std::string&, std::string&) {
        o.*field = true;
        return true;
    };
}

// A value taken as it stands.
OptionRow::Apply text(std::string ProgramOptions::*field) {
    return [field](ProgramOptions& o, const std::string& v, std::string&) {
        o.*field = v;
        return true;
    };
}

std::vector<OptionRow> makeTable() {
    return {
        {"--size", "WxH", "window (or offscreen picture) size in pixels; default 540x960",
         [](ProgramOptions& o, const std::string& v, std::string& error) {
             if (!parseSize(v, o.width, o.height)) {
                 error = "--size wants WxH with each side 1-8192, not '" + v + "'";
                 return false;
             }
             o.sizeGiven = true;
             return true;
         }},
        {"--writable", "DIR", "folder for progress and settings; default ~/.local/share/brick-rampart",
         text(&ProgramOptions::writable)},
        {"--server", "URL", "development server: JSON requests, dynamic configuration, ad server, images",
         [](ProgramOptions& o, const std::string& v, std::string& error) {
             if (!isHttpAddress(v)) {
                 error = "--server wants an http:// or https:// address, not '" + v + "'";
                 return false;
             }
             // The check above leaves `v` non-empty, so back() is defined. A slash already there
             // is not doubled.
             o.server = v.back() == '/' ? v : v + "/";
             return true;
         }},
        {"--offline", nullptr, "no network at all: no requests, no ads", on(&ProgramOptions::offline)},
        {"--board", nullptr, "start on the board screen instead of the splash", on(&ProgramOptions::board)},
        {"--tutorial", nullptr, "with --board: the tutorial game", on(&ProgramOptions::tutorial)},
        {"--script", "FILE", "play FILE's commands offscreen with fixed 1/60 s frames (see README)",
         text(&ProgramOptions::script)},
        {"--replay", "FILE",
         "play the game record FILE back in the window (space: eight times faster), or offscreen with --shots",
         text(&ProgramOptions::replay)},
        {"--shots", "DIR",
         "with --script: folder for the 'shot' pictures (default build/script-shots); with --replay: a picture "
         "every 10 turns and the final board",
         text(&ProgramOptions::shots)},
        {"--screenshot", "FILE",
         "run offscreen and write the last frame as a PNG; a bare name goes to build/screenshots/",
         text(&ProgramOptions::screenshot)},
        {"--frames", "N", "with --screenshot: frames of 1/60 s to run first, each after the game's loading; default 60",
         [](ProgramOptions& o, const std::string& v, std::string& error) {
             if (!parseWhole(v, 1, kMaxFrames, o.frames)) {
                 error = "--frames wants a whole number from 1 to 1000000, not '" + v + "'";
                 return false;
             }
             // Tells an explicit 60 from the default 60, which checkTogether() needs to refuse
             // --frames without --screenshot.
             o.framesGiven = true;
             return true;
         }},
        {"--seed", "N", "seed the game's random numbers with N (a script then plays the same game every run)",
         [](ProgramOptions& o, const std::string& v, std::string& error) {
             int seed = 0;
             if (!parseWhole(v, 0, INT_MAX, seed)) {
                 error = "--seed wants a whole number from 0, not '" + v + "'";
                 return false;
             }
             o.seed = seed;
             o.seedGiven = true;
             return true;
         }},
        {"--stats", nullptr, "show the frame statistics", on(&ProgramOptions::stats)},
        {"--demo", nullptr, "the engine demo scene instead of the game", on(&ProgramOptions::demo)},
        {"--gallery", nullptr, "the widget gallery instead of the game", on(&ProgramOptions::gallery)},
        {"--help", nullptr, "this text", on(&ProgramOptions::help)},
    };
}

// Options that make no sense together or alone.
bool checkTogether(const ProgramOptions& o, std::string& error) {
    // The first matching rule wins, so one message is reported even when several apply. An empty
    // string counts as an option not given, so an empty value for --shots passes as absent.
    if (o.framesGiven && o.screenshot.empty())
        error = "--frames goes with --screenshot";
    else if (!o.shots.empty() && o.script.empty() && o.replay.empty())
        error = "--shots goes with --script or --replay";
    else if (!o.replay.empty() && (!o.script.empty() || !o.screenshot.empty() || o.demo || o.gallery || o.board))
        error = "--replay plays a record by itself";
    else if (!o.replay.empty() && !o.writable.empty())
        error = "--replay plays on a player of its own, not on --writable";
    else if (!o.script.empty() && !o.screenshot.empty())
        error = "--script and --screenshot do not go together";
    else if (o.demo && o.gallery)
        error = "--demo and --gallery do not go together";
    else if (!o.script.empty() && (o.demo || o.gallery))
        error = "--script plays the game, not --demo or --gallery";
    else if (o.tutorial && !o.board)
        error = "--tutorial goes with --board";
    else if (o.board && (o.demo || o.gallery))
        error = "--board plays the game, not --demo or --gallery";
    else if (o.offline && !o.server.empty())
        error = "--offline and --server do not go together";
    return error.empty();
}

}  // namespace

const std::vector<OptionRow>& optionTable() {
    // Built on first use and kept until the program ends, so row pointers and references taken
    // from it stay valid.
    static const std::vector<OptionRow> table = makeTable();
    return table;
}

bool parseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    // "540x960" splits at index 3 into 540 and 960. In "540x960x2" the second half is "960x2",
    // which parseWhole() refuses. Both sides go into locals first, so a bad height does not leave
    // a new width behind.
    if (!parseWhole(text.substr(0, x), 1, kMaxSide, w) || !parseWhole(text.substr(x + 1), 1, kMaxSide, h)) return false;
    width = w;
    height = h;
    return true;
}

bool parseOptions(int argc, const char* const* argv, ProgramOptions& options, std::string& error) {
    // A repeated option overwrites its earlier value, and options applied before a failure stay in
    // `options`.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const OptionRow* row = nullptr;
        for (const OptionRow& candidate : optionTable())
            if (arg == candidate.name) row = &candidate;
        if (!row) {
            error = "unknown option '" + arg + "'";
            return false;
        }
        std::string value;
        if (row->value) {
            if (i + 1 >= argc) {
                error = arg + " wants a value (" + row->value + ")";
                return false;
            }
            // The next argument is taken whatever it looks like: after --writable, "--offline"
            // becomes the folder's name and not a switch.
            value = argv[++i];
        }
        if (!row->apply(options, value, error)) return false;
    }
    return checkTogether(options, error);
}

std::string usageText() {
    std::string text =
        "usage: brick-rampart [options]\n"
        "Plays Brick Rampart in a window; Escape or Backspace is the back key.\n\n";
    for (const OptionRow& row : optionTable()) {
        std::string left = std::string("  ") + row.name + (row.value ? std::string(" ") + row.value : "");
        // Help starts at column 22. The longest left part in the table, "  --screenshot FILE", has
        // 19 characters; one of 22 or more gets two spaces instead of being cut by resize().
        if (left.size() < 22)
            left.resize(22, ' ');
        else
            left += "  ";
        text += left + row.help + "\n";
    }
    return text;
}

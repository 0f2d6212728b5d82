/*
 * Reads the autoplay's arguments into an AutoplayOptions. The scan for --autoplay is separate from
 * the parsing, which walks the list once from left to right and writes straight into the caller's
 * struct, so a failed parse leaves the earlier options set. Rules that involve two options, or a
 * missing one, are tested after the walk, so the options may come in any order.
 */
#include "AutoplayOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Policy.h"

namespace {

// Accepts a whole decimal number within low..high and leaves `out` alone otherwise. strtol reports
// overflow through errno but never clears it, hence the reset first. `end == text` catches text
// without digits, and `*end` catches a tail such as "12x".
bool number(const char* text, long low, long high, long* out) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno || end == text || *end || value < low || value > high) return false;
    *out = value;
    return true;
}

}  // namespace

const char* AutoplayOptions::usage() {
    return "brick-rampart --autoplay N --seed S [--policy random|greedy|lookahead] [--json] [--trace FILE] "
           "[--writable DIR] [--rules-only] [--record DIR]\n"
           "  plays N whole normal games headless on the board screen, printing a row per game and a summary\n"
           "  --policy    the player: random swipes, the biggest join at once (default), or a search three\n"
           "              swipes ahead that also buys skills\n"
           "  --json      the rows on standard error, one JSON document on standard output\n"
           "  --trace     one JSON line per swipe that moved something\n"
           "  --writable  the player's folder, whose progress carries over (default: a new player)\n"
           "  --rules-only  the same players on the rules alone (no board, no frames, so no game seconds and no\n"
           "              checks against the board): a thousand times faster, for tuning\n"
           "  --record    each game's record into this folder (game-0001.brkrec, ...), for --verify and --replay\n";
}

bool AutoplayOptions::requested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--autoplay") return true;
    return false;
}

bool AutoplayOptions::parse(int argc, char** argv, AutoplayOptions* options, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The two flags without a value are matched before this is tested, so they may stand last.
        // The branches after the test can read argv[++i], which also keeps the loop from taking
        // the value for an option.
        const bool hasValue = i + 1 < argc;
        long value = 0;
        if (arg == "--json") {
            options->json = true;
        } else if (arg == "--rules-only") {
            options->rulesOnly = true;
        } else if (!hasValue) {
            *error = arg + " needs a value";
            return false;
        } else if (arg == "--autoplay") {
            if (!number(argv[++i], 1, 1000000, &value)) {
                *error = "--autoplay takes a number of games from 1 to 1000000";
                return false;
            }
            // The cast cannot lose anything, since number() capped the value at 1000000.
            options->games = static_cast<int>(value);
        } else if (arg == "--seed") {
            if (!number(argv[++i], 0, LONG_MAX, &value)) {
                *error = "--seed takes a number from 0 up";
                return false;
            }
            options->seed = value;
        } else if (arg == "--policy") {
            options->policy = argv[++i];
            if (!Policy::isName(options->policy)) {
                *error = "--policy is random, greedy or lookahead";
                return false;
            }
        } else if (arg == "--trace") {
            options->trace = argv[++i];
        } else if (arg == "--writable") {
            options->writable = argv[++i];
        } else if (arg == "--record") {
            options->record = argv[++i];
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    if (options->rulesOnly && !options->trace.empty()) {
        *error = "--trace follows the board, which --rules-only does not play";
        return false;
    }
    // `games` starts at 0 and number() refuses 0, so this catches a command line without
    // --autoplay.
    if (options->games < 1) {
        *error = "--autoplay needs a number of games";
        return false;
    }
    return true;
}

/*
 * Walks argv as pairs of an option name and its value and writes each value into DevServerOptions.
 * Small strict helpers convert numbers, switches and modes, while text values are stored as given.
 * The first unknown name or refused value ends the walk with a message in error. Fields are
 * written as their options are met, so a repeated option overwrites the earlier one and a failed
 * parse leaves options partly filled. No folder is opened and no port is bound here.
 */
#include "DevServerOptions.h"

#include <cerrno>
#include <cstdlib>

namespace devserver {

namespace {

// Accepts a whole decimal number within min and max, both included. strtol skips leading blanks
// and takes a sign, so "+80" passes, while "80x" fails because end stops at the x. Except for
// empty text, value is overwritten even when the result is false.
bool parseInt(const std::string& text, long min, long max, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise make a
    // good number fail.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= min && value <= max;
}

// The match is exact and case-sensitive, and value keeps its old setting when the text is neither
// word.
bool parseSwitch(const std::string& text, bool& value) {
    if (text == "on")
        value = true;
    else if (text == "off")
        value = false;
    else
        return false;
    return true;
}

// Like parseSwitch, this leaves mode alone for an unknown word, so the default survives a refused
// value.
bool parseVideo(const std::string& text, VideoMode& mode) {
    if (text == "on")
        mode = VideoMode::On;
    else if (text == "off")
        mode = VideoMode::Off;
    else if (text == "unavailable")
        mode = VideoMode::Unavailable;
    else if (text == "fail")
        mode = VideoMode::Fail;
    else
        return false;
    return true;
}

}  // namespace

// The text is a literal, so the caller must not free it. It is not generated from parseOptions: a
// changed name, range or default has to be edited here as well.
const char* usageText() {
    return "usage: devserver [options]\n"
           "  --port N               port on 127.0.0.1 (default 0: any free port)\n"
           "  --exit-after SECONDS   stop by itself after that time\n"
           "  --files DIR            serve DIR under /files/ (resource packs)\n"
           "  --site DIR             serve DIR at / with cross-origin isolation (the browser build)\n"
           "  --images DIR           serve DIR/N.png as image N (default: generated pictures)\n"
           "  --video MODE           on | off | unavailable | fail\n"
           "  --banner on|off        banners in ads/available\n"
           "  --ads-gold N|none      gold in ads/available (none leaves it out)\n"
           "  --mark-gold N          gold paid by ads/mark\n"
           "  --verifier PROGRAM     the game program that verifies the records sent with leaderboard scores\n"
           "                         (default: brick-rampart beside this program; without one every score is refused)\n"
           "  --json-answer TEXT     answer every JSON request with TEXT\n"
           "  --json-status CODE     answer every JSON request with status CODE\n"
           "  --error-attr NAME      error-code attribute of JSON replies (default ec)\n"
           "  --message-attr NAME    error-message attribute of JSON replies (default msg)\n"
           "  --moregame URL         brkdynamic.json moregameAndroid (empty leaves it out)\n"
           "  --fanpage ID           brkdynamic.json fanpageId (empty leaves it out)\n"
           "  --share-link URL       brkdynamic.json shareLink (empty leaves it out)\n"
           "  --proxy-port N         socket proxy port (default 0: any free port)\n"
           "  --game-port N          game socket server port (default 0: any free port)\n"
           "  --ping-port N          ping peer port (default 0: any free port)\n"
           "  --proxy-key KEY        key the proxy scrambles its frame with\n"
           "  --session-key KEY      session key the proxy hands out and the game server uses\n"
           "  --reply-flags N        flags of the game server's replies (default: the request's)\n"
           "  --socket-fault F       none | close-mid-frame | stall | garbage | split | refuse\n"
           "  --help                 this text\n";
}

// Each round consumes two arguments: with "--port 8080 --video off", i goes from 1 to 3 and then
// to 5. A value is taken whatever it looks like, so "--files --site" sets the files folder to
// "--site".
bool parseOptions(int argc, const char* const* argv, DevServerOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        // This test runs before the name is looked up, so an unknown option in last place is
        // reported as lacking a value.
        if (i + 1 >= argc) {
            error = "missing value for " + name;
            return false;
        }
        std::string value = argv[++i];
        long number = 0;
        bool ok = true;
        if (name == "--port") {
            // The limit of 65535 is the highest TCP port. The field is assigned even when the
            // check fails, which is why callers should use options only after a true result.
            ok = parseInt(value, 0, 65535, number);
            options.port = int(number);
        } else if (name == "--exit-after") {
            char* end = nullptr;
            options.exitAfter = std::strtod(value.c_str(), &end);
            // Fractions such as 2.5 are accepted. The comparison refuses zero, negative numbers
            // and NaN, so running without a time limit is chosen by leaving the option out.
            ok = !value.empty() && *end == '\0' && options.exitAfter > 0;
        } else if (name == "--files") {
            options.filesFolder = value;
        } else if (name == "--site") {
            options.siteFolder = value;
        } else if (name == "--images") {
            options.imagesFolder = value;
        } else if (name == "--video") {
            ok = parseVideo(value, options.ads.video);
        } else if (name == "--banner") {
            ok = parseSwitch(value, options.ads.bannerEnable);
        } else if (name == "--ads-gold") {
            // With "none" the number is not parsed: ok stays true and gold becomes 0, which
            // sendGold marks as not to be sent. A later numeric --ads-gold switches sending on
            // again.
            options.ads.sendGold = value != "none";
            if (options.ads.sendGold) ok = parseInt(value, 0, 1000000000, number);
            options.ads.gold = int(number);
        } else if (name == "--verifier") {
            options.leaderboard.verifier = value;
        } else if (name == "--mark-gold") {
            ok = parseInt(value, 0, 1000000000, number);
            options.ads.markGold = int(number);
        } else if (name == "--json-answer") {
            options.json.fixedAnswer = value;
        } else if (name == "--json-status") {
            ok = parseInt(value, 100, 599, number);
            options.json.status = int(number);
        } else if (name == "--error-attr") {
            options.json.errorAttr = value;
            // An empty attribute name is refused, unlike the brkdynamic.json options below, where
            // an empty value means that the key is left out.
            ok = !value.empty();
        } else if (name == "--message-attr") {
            options.json.messageAttr = value;
            ok = !value.empty();
        } else if (name == "--moregame") {
            options.dynamic.moregameAndroid = value;
        } else if (name == "--fanpage") {
            options.dynamic.fanpageId = value;
        } else if (name == "--share-link") {
            options.dynamic.shareLink = value;
        } else if (name == "--proxy-port" || name == "--game-port" || name == "--ping-port") {
            ok = parseInt(value, 0, 65535, number);
            // The three ports share one range check and differ only in the field the reference
            // selects. The last arm catches whatever is left, so another name added to the
            // condition needs its own arm.
            int& port = name == "--proxy-port"  ? options.proxyPort
                        : name == "--game-port" ? options.gamePort
                                                : options.pingPort;
            port = int(number);
        } else if (name == "--proxy-key") {
            options.socket.proxyKey = value;
        } else if (name == "--session-key") {
            options.socket.sessionKey = value;
        } else if (name == "--reply-flags") {
            // The upper bound is the largest value that fits the one-byte flag of a Frame.
            ok = parseInt(value, 0, 255, number);
            options.socket.replyFlags = int(number);
        } else if (name == "--socket-fault") {
            ok = parseSocketFault(value, options.socketFault);
        } else {
            error = "unknown option " + name;
            return false;
        }
        // Branches that only store text leave ok true and pass through. For "--port 70000" the
        // message reads "bad value for --port: 70000".
        if (!ok) {
            error = "bad value for " + name + ": " + value;
            return false;
        }
    }
    return true;
}

}  // namespace devserver

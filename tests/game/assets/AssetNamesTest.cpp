// Every asset name the game's code asks for, read out of game/**/*.{cpp,h}, resolves in the built assets folder:
// pictures as sheet frames or loose files, sounds and other files by name, fonts through the alias table, and
// skeletons load with the animations and skins the code plays on them.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "eng/skeleton/Atlas.h"
#include "eng/skeleton/SkeletonData.h"
#include "eng/skeleton/SkeletonJson.h"

namespace fs = std::filesystem;

namespace {

const std::string kAssets = BRK_ASSETS_DIR;
const std::string kSource = BRK_SOURCE_DIR;

// An unreadable file comes back as an empty string rather than an error, so callers meet it as
// text that doesn't parse or holds no names. Binary mode keeps the bytes as they are, so offsets
// match the file.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// ---------------------------------------------------------------------------------------------------------------
// Reading the code: comments blanked (newlines kept), string literals kept in place and listed with their offset.

struct Literal {
    std::string text;  // unescaped
    size_t pos;        // offset of the opening quote in Source::code
};

// One scanned file. Blanking puts one character in place of each one removed, so code is as long
// as the file itself, and an offset into it serves for text searches, literal positions and line
// numbers alike.
struct Source {
    std::string rel;   // "game/board/BRKBlock.cpp"
    std::string code;  // comments blanked
    std::vector<Literal> literals;

    std::string where(size_t pos) const {
        return rel + ":" + std::to_string(1 + std::count(code.begin(), code.begin() + static_cast<long>(pos), '\n'));
    }
    std::vector<std::string> literalsIn(size_t begin, size_t end) const {
        std::vector<std::string> out;
        for (const Literal& l : literals)
            if (l.pos >= begin && l.pos < end) out.push_back(l.text);
        return out;
    }
};

// Index just past the quoted token starting at `i` (a string or character literal).
size_t skipQuoted(const std::string& s, size_t i, std::string* text) {
    const char quote = s[i++];
    while (i < s.size() && s[i] != quote) {
        // A backslash takes the next character along, so an escaped quote doesn't end the token.
        // Only n and t are translated; another escaped character stands for itself, so a backslash
        // and a quote become a plain quote.
        if (s[i] == '\\' && i + 1 < s.size()) {
            ++i;
            if (text) *text += s[i] == 'n' ? '\n' : s[i] == 't' ? '\t' : s[i];
        } else if (text) {
            *text += s[i];
        }
        ++i;
    }
    // An unterminated token runs the loop to the end, and the minimum keeps the result at s.size()
    // rather than one beyond it.
    return std::min(i + 1, s.size());
}

// Goes through the file once, taking a comment, a quoted token or a single character at each step.
// Because whole tokens are consumed, two slashes inside a string don't start a comment and a quote
// inside a comment doesn't start a string.
Source scan(const std::string& path, const std::string& rel) {
    Source src;
    src.rel = rel;
    const std::string raw = readText(path);
    std::string& out = src.code;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        if (raw.compare(i, 2, "//") == 0) {
            while (i < raw.size() && raw[i] != '\n') out += ' ', ++i;
        } else if (raw.compare(i, 2, "/*") == 0) {
            const size_t end = raw.find("*/", i + 2);
            // A block comment that never closes is blanked to the end of the file. Its newlines
            // are copied, since where() counts them.
            const size_t stop = end == std::string::npos ? raw.size() : end + 2;
            for (; i < stop; ++i) out += raw[i] == '\n' ? '\n' : ' ';
        } else if (raw[i] == '"' ||
                   (raw[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(raw[i - 1]))))) {
            // The position is taken before the token is appended, so it points at the opening
            // quote in code. Character literals are copied too, but neither collected nor listed.
            Literal literal{"", out.size()};
            const size_t end = skipQuoted(raw, i, raw[i] == '"' ? &literal.text : nullptr);
            if (raw[i] == '"') src.literals.push_back(literal);
            out.append(raw, i, end - i);
            i = end;
        } else {
            // An apostrophe right after a hex digit lands here as ordinary text. It is taken as a
            // digit separator, as in 1'000; reading that as an opening quote would swallow the
            // code up to the next apostrophe.
            out += raw[i++];
        }
    }
    return src;
}

// The tree is scanned on the first call and the list never changes afterwards. That matters
// because Call keeps plain pointers to its elements.
const std::vector<Source>& gameSources() {
    static const std::vector<Source> sources = [] {
        std::vector<Source> list;
        const fs::path root = fs::path(kSource) / "game";
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            // The generic form uses forward slashes on every platform, which the file names in the
            // tables below rely on for their exact comparison.
            list.push_back(scan(entry.path().string(), fs::relative(entry.path(), kSource).generic_string()));
        }
        // Directory iteration has no fixed order, so sorting makes the error lists, and the first
        // place recorded for a name, the same from run to run.
        std::sort(list.begin(), list.end(), [](const Source& a, const Source& b) { return a.rel < b.rel; });
        return list;
    }();
    return sources;
}

const Source* sourceNamed(const std::string& rel) {
    for (const Source& s : gameSources())
        if (s.rel == rel) return &s;
    return nullptr;
}

// Index of the bracket closing the one at `open`, skipping quoted text; npos when unbalanced.
size_t matching(const std::string& s, size_t open) {
    // An opening character other than a round or curly bracket is taken as a square one, so open
    // must point at a bracket. Just that kind is counted: the first pass raises depth to 1, and
    // the match is where it returns to 0.
    const char o = s[open], c = o == '(' ? ')' : o == '{' ? '}' : ']';
    int depth = 0;
    for (size_t i = open; i < s.size();) {
        if (s[i] == '"' || s[i] == '\'') {
            i = skipQuoted(s, i, nullptr);
            continue;
        }
        if (s[i] == o) ++depth;
        if (s[i] == c && --depth == 0) return i;
        ++i;
    }
    return std::string::npos;
}

// Blank text gives an empty string. Otherwise the length runs from the first to the last visible
// character: in " a b " these are at 1 and 3, so substr(1, 3) gives "a b".
std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\n");
    return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(" \t\n") - b + 1);
}

// The text is trimmed for comparing with the tables, while begin and end keep the untrimmed range,
// end being the comma or closing bracket itself. Literals are looked up by that range because they
// are stored by offset.
struct Arg {
    std::string text;
    size_t begin, end;  // offsets in the code
};

struct Call {
    const Source* src;
    size_t at;             // offset of the function name
    std::string receiver;  // text before "->" or "." ("" for a free call)
    std::vector<Arg> args;
    bool declaration;  // a parameter list rather than a call
};

// Finds calls by text search, not by parsing: the name must be followed directly by its bracket. A
// hit gets its receiver read backwards and its arguments read forwards, and may be returned even
// when it looks like a declaration, so callers must test that flag.
std::vector<Call> findCalls(const std::string& function) {
    std::vector<Call> calls;
    for (const Source& src : gameSources()) {
        const std::string& s = src.code;
        for (size_t at = s.find(function + "("); at != std::string::npos; at = s.find(function + "(", at + 1)) {
            // The hit must be a whole name. A search for SkeletonGroup also lands inside
            // getSkeletonGroup, where the preceding t rules it out, and on a destructor, ruled out
            // by the tilde.
            if (at > 0 && (identChar(s[at - 1]) || s[at - 1] == '~')) continue;
            if (at >= 2 && s.compare(at - 2, 2, "::") == 0 && at >= 3 && identChar(s[at - 3])) {
                // Class::function( is a definition unless the class is a namespace-qualified caller.
                const size_t close = matching(s, at + function.size());
                const std::string params = s.substr(at, close - at);
                if (params.find("const ") != std::string::npos || params.find("std::") != std::string::npos) continue;
            }
            Call call{&src, at, "", {}, false};
            size_t r = at;
            if (r >= 2 && s.compare(r - 2, 2, "->") == 0)
                r -= 2;
            else if (r >= 1 && s[r - 1] == '.')
                r -= 1;
            if (r != at) {
                // Square brackets and dots belong to the receiver, so _figures[0]->setSkin( gives
                // _figures[0]. An arrow ends the walk, leaving b for a->b->f(, and a closing round
                // bracket does so at once, which leaves the receiver empty for get()->f(.
                size_t b = r;
                while (b > 0 && (identChar(s[b - 1]) || s[b - 1] == '[' || s[b - 1] == ']' || s[b - 1] == '.')) --b;
                call.receiver = s.substr(b, r - b);
            }
            const size_t open = at + function.size();
            const size_t close = matching(s, open);
            if (close == std::string::npos) continue;
            int depth = 0;
            size_t begin = open + 1;
            // Splits at commas outside nested brackets, so f(a, g(b, c), {1, 2}) gives three
            // arguments. The loop includes the closing bracket itself because reaching it is what
            // stores the last argument.
            for (size_t i = open + 1; i <= close; ++i) {
                if (s[i] == '"' || s[i] == '\'') {
                    i = skipQuoted(s, i, nullptr) - 1;
                    continue;
                }
                if (s[i] == '(' || s[i] == '{' || s[i] == '[') ++depth;
                // The closing bracket of the call must not lower depth, because its opening one
                // was never counted.
                if ((s[i] == ')' || s[i] == '}' || s[i] == ']') && i != close) --depth;
                if ((s[i] == ',' && depth == 0) || i == close) {
                    call.args.push_back({trim(s.substr(begin, i - begin)), begin, i});
                    begin = i + 1;
                }
            }
            for (const Arg& a : call.args)
                if (a.text.find("const ") != std::string::npos || a.text.find("std::") != std::string::npos ||
                    a.text.find("float ") == 0 || a.text.find("int ") == 0)
                    call.declaration = true;
            // Empty brackets come out as one argument without text, never as zero arguments.
            // Marking them as a declaration makes the callers pass over them, as they hold no name
            // to read.
            if (call.args.size() == 1 && call.args[0].text.empty()) call.declaration = true;
            calls.push_back(call);
        }
    }
    return calls;
}

// Takes in every literal within the argument, nested ones too, so a choice such as flag ? "a" :
// "b" yields both names and both get checked.
std::vector<std::string> literalsOf(const Call& call, const Arg& arg) {
    return call.src->literalsIn(arg.begin, arg.end);
}

// Literals of a list in the code: those inside the first {...} after `anchor` (or up to the next ';' when
// `statement`), every `stride`-th from `offset`.
struct ListSource {
    std::string file;
    std::string anchor;
    bool statement = false;
    // Picks one column from a table of rows: from "a", "b", "c", "d" a stride of 2 gives a and c
    // with offset 0, b and d with offset 1. The stride must not be 0, or the loop in readList
    // would not advance.
    size_t stride = 1, offset = 0;
};

// Takes the first place where the anchor occurs. Trouble is reported through error, which is left
// as it was on success, so a caller has to pass it in empty to tell the two apart. An empty result
// is itself an error, since a check over no names would pass unnoticed.
std::vector<std::string> readList(const ListSource& list, std::string& error) {
    const Source* src = sourceNamed(list.file);
    const size_t at = src ? src->code.find(list.anchor) : std::string::npos;
    if (at == std::string::npos) {
        error = list.file + ": no \"" + list.anchor + "\" to read names from";
        return {};
    }
    size_t begin = at + list.anchor.size(), end;
    if (list.statement) {
        end = src->code.find(';', begin);
    } else {
        begin = src->code.find('{', at);
        end = begin == std::string::npos ? begin : matching(src->code, begin);
    }
    if (begin == std::string::npos || end == std::string::npos) {
        error = list.file + ": the list after \"" + list.anchor + "\" does not close";
        return {};
    }
    std::vector<std::string> all = src->literalsIn(begin, end), picked;
    for (size_t i = list.offset; i < all.size(); i += list.stride) picked.push_back(all[i]);
    if (picked.empty()) error = list.file + ": no names after \"" + list.anchor + "\"";
    return picked;
}

// ---------------------------------------------------------------------------------------------------------------
// The built assets.

std::set<std::string> plistFrames(const std::string& path) {
    std::set<std::string> frames;
    tinyxml2::XMLDocument doc;
    // A sheet that is missing or malformed gives no frames. The pictures it should hold then fail
    // to resolve unless they exist elsewhere.
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return frames;
    const auto* root = doc.FirstChildElement("plist");
    const auto* top = root ? root->FirstChildElement("dict") : nullptr;
    // A plist dict stores each key and its value as neighbouring siblings. Stepping from key to
    // key therefore passes over the values, and the element right after a key is its value.
    for (const auto* k = top ? top->FirstChildElement("key") : nullptr; k; k = k->NextSiblingElement("key")) {
        if (!k->GetText() || std::string(k->GetText()) != "frames") continue;
        const auto* dict = k->NextSiblingElement();
        if (!dict || std::string(dict->Name()) != "dict") break;
        for (const auto* f = dict->FirstChildElement("key"); f; f = f->NextSiblingElement("key"))
            if (f->GetText()) frames.insert(f->GetText());
    }
    return frames;
}

struct Built {
    std::map<std::string, std::string> frameSheet;  // frame -> sheet file
    std::map<std::string, std::string> fonts;       // alias -> font file
};

const Built& built() {
    static const Built b = [] {
        Built out;
        // The first entry is kept by emplace, so a frame present in both sheets is recorded under
        // brk.plist.
        for (const char* sheet : {"brk.plist", "gov.plist"})
            for (const std::string& f : plistFrames(kAssets + "/" + sheet)) out.frameSheet.emplace(f, sheet);
        rapidjson::Document doc;
        doc.Parse(readText(kAssets + "/fonts.json").c_str());
        if (!doc.HasParseError() && doc.IsObject())
            for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it)
                if (it->value.IsString()) out.fonts[it->name.GetString()] = it->value.GetString();
        return out;
    }();
    return b;
}

bool isFile(const std::string& name) { return fs::is_regular_file(fs::path(kAssets) / name); }

// Keeps the dot and looks at the last one: "brk.plist" gives ".plist", and "castle" gives an empty
// string, which askedFiles drops because it is no known extension.
std::string extensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}

// "" when `name` resolves the way the engine looks it up, else why not.
std::string resolve(const std::string& name) {
    const std::string ext = extensionOf(name);
    if (ext == ".png" || ext == ".jpg") {
        if (built().frameSheet.count(name) || isFile(name)) return "";
        return "no frame in brk.plist/gov.plist and no file in the assets folder";
    }
    if (ext == ".ttf" || ext == ".fnt") {
        if (isFile(name)) return "";
        auto it = built().fonts.find(name);
        if (it == built().fonts.end()) return "no font file and no alias in fonts.json";
        // The alias value is used as a path as it stands, without the assets folder in front.
        if (!fs::is_regular_file(it->second)) return "its alias points at a missing font " + it->second;
        return "";
    }
    return isFile(name) ? "" : "no file in the assets folder";
}

// The picture manifest's ranges for the glyph and numbered patterns: "chars" for %c, "from".."to" for %d.
std::vector<std::string> expandPattern(const std::string& pattern, std::string& error) {
    rapidjson::Document doc;
    doc.Parse(readText(kSource + "/content/art/manifest.json").c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("required") || !doc["required"].IsArray()) {
        error = "content/art/manifest.json is unreadable";
        return {};
    }
    for (const auto& entry : doc["required"].GetArray()) {
        if (!entry.IsObject() || !entry.HasMember("name") || pattern != entry["name"].GetString()) continue;
        const size_t at = pattern.find('%');
        std::vector<std::string> out;
        // Replaces exactly two characters, the percent sign and its letter. The caller passes just
        // the literals that contain a percent sign, so at is a real position.
        const auto fill = [&](const std::string& piece) {
            out.push_back(pattern.substr(0, at) + piece + pattern.substr(at + 2));
        };
        if (pattern[at + 1] == 'c' && entry.HasMember("chars"))
            for (char c : std::string(entry["chars"].GetString())) fill(std::string(1, c));
        // Both ends are included: from 0 to 2 turns x_%d.png into x_0.png, x_1.png and x_2.png. A
        // reversed range adds nothing and ends in the error below.
        if (pattern[at + 1] == 'd' && entry.HasMember("from") && entry.HasMember("to"))
            for (int d = entry["from"].GetInt(); d <= entry["to"].GetInt(); ++d) fill(std::to_string(d));
        if (out.empty()) error = "the manifest gives no range for its placeholder";
        return out;
    }
    error = "no range for this pattern in content/art/manifest.json";
    return {};
}

// Literals that look like asset names but are not read from the assets folder.
const std::set<std::string> kNotAssets = {
    "ServerLanguage.json",  // written and read back in the writable folder
    "brkdynamic.json",      // the fetched dynamic configuration, cached in the writable folder
    "brkscr.jpg",           // a screen capture to share, written to the writable folder
    "/mnt/sdcard/brkscr.jpg",
};

struct Asked {
    std::string name;
    std::string where;
};

// Every asset-name literal in the code; patterns expanded. Fragments such as ".atlas" (suffixes the code appends to
// a name) are not names on their own.
std::vector<Asked> askedFiles(std::vector<std::string>& errors) {
    static const std::set<std::string> kExtensions = {".png",  ".jpg",   ".plist", ".ogg", ".mp3",
                                                      ".json", ".atlas", ".ttf",   ".fnt"};
    std::vector<Asked> out;
    for (const Source& src : gameSources()) {
        for (const Literal& l : src.literals) {
            // The order of the tests matters: an empty literal has no extension and drops out at
            // the first, so front() is not called on an empty string.
            if (!kExtensions.count(extensionOf(l.text)) || l.text.front() == '.' || kNotAssets.count(l.text)) continue;
            if (l.text.find('%') == std::string::npos) {
                out.push_back({l.text, src.where(l.pos)});
                continue;
            }
            std::string error;
            const std::vector<std::string> names = expandPattern(l.text, error);
            // A pattern without a range goes into errors and adds no names, and the scan carries
            // on, so one run reports every such pattern.
            if (!error.empty()) errors.push_back(src.where(l.pos) + ": \"" + l.text + "\": " + error);
            for (const std::string& n : names) out.push_back({n, src.where(l.pos) + " (\"" + l.text + "\")"});
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Skeletons: the names handed to the resource manager (addSpine preloads, getSkeleton makes nodes, hiddenSkeleton
// forwards to getSkeleton) and to the game screen's own cache.

const char* const kSkeletonCalls[] = {"addSpine",
                                      "getSkeleton",
                                      "hiddenSkeleton",
                                      "getSkeletonGroup",
                                      "createSkeletonConfig",
                                      "createSkeletonAnimation",
                                      "addSkeletonAnimation",
                                      "SkeletonGroup"};

// Which argument is the skeleton name.
size_t nameArg(const std::string& function) { return function == "hiddenSkeleton" ? 1 : 0; }

// Name arguments that are not literals. `list` reads the values from the code; a forwarded parameter
// (empty list file) has its values collected at the callers of the enclosing function.
struct NonLiteralName {
    // These three together are the key of a row: the path, the function and the argument's trimmed
    // text must match exactly. Renaming the variable in the game's code therefore calls for the
    // same change here.
    std::string file, function, arg;
    ListSource list;
};

const std::vector<NonLiteralName> kNonLiteralNames = {
    // preload(): for (const char* name : {"thunder", "tiles", ...}) addSpine(name, 1.0f)
    {"game/board/BRKBackend_scene.cpp",
     "addSpine",
     "name",
     {"game/board/BRKBackend_scene.cpp", "for (const char* name : "}},
    // hiddenSkeleton(parent, name, ...) forwards its parameter; its callers pass literals.
    {"game/board/BRKBackend_scene.cpp", "getSkeleton", "name", {}},
    // The break effects along the bar, from the breakNames table.
    {"game/board/BRKBackend_scene.cpp",
     "getSkeleton",
     "breakNames[k]",
     {"game/board/BRKBackend_scene.cpp", "breakNames[] = "}},
    // A character's figures: getTypeName(type) indexes kTypeNames.
    {"game/board/BRKCharacter.cpp",
     "getSkeleton",
     "getTypeName(_type)",
     {"game/board/BRKCharacter.cpp", "kTypeNames[] = "}},
    // A shot's blast: the skeleton of each {skeleton, animation} pair in impactOf.
    {"game/board/BRKBullet.cpp",
     "getSkeleton",
     "impact.skeleton",
     {"game/board/BRKBullet.cpp", "Impact impactOf(int type) ", false, 2, 0}},
    // The game screen's cache and the resource manager forward names given to them.
    {"game/screens/GameScreen.cpp", "createSkeletonConfig", "name", {}},
    {"game/screens/GameScreen.cpp", "createSkeletonAnimation", "name", {}},
    {"game/screens/GameScreen.cpp", "SkeletonGroup", "name", {}},
    {"game/services/ResourceManager.cpp", "SkeletonGroup", "name", {}},
    {"game/services/ResourceManager.cpp", "getSkeletonGroup", "name", {}},
};

// The game screen's own cache loads a skeleton when first asked for it.
bool loadsOnDemand(const std::string& function) {
    return function == "createSkeletonConfig" || function == "createSkeletonAnimation" ||
           function == "addSkeletonAnimation";
}

// What the code does with skeleton names, split by the rule that applies: names in used must also
// be in preloaded, while those in onDemand need no preload. Each map keeps the first place a name
// was seen at.
struct SkeletonNames {
    std::map<std::string, std::string> preloaded;  // addSpine names -> where
    std::map<std::string, std::string> onDemand;   // names given to the game screen's cache -> where
    std::map<std::string, std::string> used;       // every other call's names -> where
    std::vector<std::string> errors;
    std::set<const NonLiteralName*> matched;
};

// Collects the names once by walking the calls of each listed function. An argument with literals
// gives its names directly; otherwise a row of kNonLiteralNames must say where they are. Problems
// are gathered in errors instead of failing here, and EverySkeletonTheCodeNamesIsPreloadedAndLoads
// reports them.
const SkeletonNames& skeletonNames() {
    static const SkeletonNames names = [] {
        SkeletonNames out;
        for (const char* function : kSkeletonCalls) {
            for (const Call& call : findCalls(function)) {
                if (call.declaration || call.args.size() <= nameArg(function)) continue;
                const Arg& arg = call.args[nameArg(function)];
                auto& target = std::string(function) == "addSpine" ? out.preloaded
                               : loadsOnDemand(function)            ? out.onDemand
                                                                    : out.used;
                std::vector<std::string> found = literalsOf(call, arg);
                const std::string where = call.src->where(arg.begin);
                if (found.empty()) {
                    auto it =
                        std::find_if(kNonLiteralNames.begin(), kNonLiteralNames.end(), [&](const NonLiteralName& n) {
                            return n.file == call.src->rel && n.function == function && n.arg == arg.text;
                        });
                    if (it == kNonLiteralNames.end()) {
                        out.errors.push_back(where + ": " + function + "(" + arg.text +
                                             "): a skeleton name the test cannot read; add it to kNonLiteralNames");
                        continue;
                    }
                    // Marked before the forwarded case moves on to the next call, or such a row
                    // would be reported as stale at the end.
                    out.matched.insert(&*it);
                    if (it->list.file.empty()) continue;
                    std::string error;
                    found = readList(it->list, error);
                    if (!error.empty()) out.errors.push_back(where + ": " + error);
                }
                for (const std::string& name : found) target.emplace(name, where);
            }
        }
        // The reverse check: a row that matched no call is an error too, which keeps the table
        // from outliving the code it describes.
        for (const NonLiteralName& n : kNonLiteralNames)
            if (!out.matched.count(&n))
                out.errors.push_back(n.file + ": kNonLiteralNames lists " + n.function + "(" + n.arg +
                                     "), which the code no longer has");
        return out;
    }();
    return names;
}

// Animations and skins played on skeleton nodes, by call site: (file, receiver, argument) -> the skeletons the
// receiver holds there and the names the argument takes. Literal rows (argument "") match any argument made of
// literals and check those; the others match the argument's text and read the names from the code through `list`.
enum class Names { Literal, List, CharacterStates, NumberedSkins, Unchecked };

// A call is tied to a row by file, receiver and argument, and names picks the check. Literal takes
// the strings in the argument, List those found through list, CharacterStates combines the state
// names with the formats in animationName, and NumberedSkins fills levels 1 to 3 into a format.
// Unchecked accepts the call without a lookup, so that it doesn't count as unlisted.
struct Played {
    std::string file, receiver, arg;
    // Each of these must have each name the call can play. Left empty in a List row, the skeletons
    // are read from the same table as the animations instead.
    std::vector<std::string> skeletons;
    Names names;
    ListSource list = {};
};

// Levels a character goes through (BRKCharacter::calcLevel gives 0..2; names and skins count from 1).
constexpr int kCharacterLevels = 3;

// Rows may share a key, as the two for _upgradeEffect do. The call is then checked against both,
// each skeleton with its own list: upgrade with the first assignment, castle_upgrade with the one
// made for Castle.
const std::vector<Played> kPlayed = {
    {"game/board/BRKProgress.cpp", "effect", "", {"bar_explosion1", "bar_explosion2"}, Names::Literal},
    {"game/board/BRKCharacter.cpp", "light", "", {"number"}, Names::Literal},
    // Only troops loop an idle track beside their state animations.
    {"game/board/BRKCharacter.cpp", "figure", "", {"human", "catapult"}, Names::Literal},
    {"game/board/BRKCharacter.cpp",
     "king",
     "attack",
     {"castle"},
     Names::List,
     {"game/board/BRKCharacter.cpp", "const char* attack = ", true}},
    {"game/board/BRKCharacter.cpp", "king", "", {"castle"}, Names::Literal},
    // animationName(state): the state names, "lv%d_%s" by level for the castle.
    {"game/board/BRKCharacter.cpp",
     "figure",
     "idle",
     {"castle", "dragon", "human", "catapult"},
     Names::CharacterStates},
    {"game/board/BRKCharacter.cpp",
     "figure",
     "animation",
     {"castle", "dragon", "human", "catapult"},
     Names::CharacterStates},
    // The dragon's skin by level: "level%d".
    {"game/board/BRKCharacter.cpp",
     "_figures[0]",
     "skin",
     {"dragon"},
     Names::NumberedSkins,
     {"game/board/BRKCharacter.cpp", "std::snprintf(skin", true}},
    {"game/board/BRKCharacter.cpp",
     "_upgradeEffect",
     "animation",
     {"upgrade"},
     Names::List,
     {"game/board/BRKCharacter.cpp", "const char* animation = ", true}},
    {"game/board/BRKCharacter.cpp",
     "_upgradeEffect",
     "animation",
     {"castle_upgrade"},
     Names::List,
     {"game/board/BRKCharacter.cpp", "if (_type == Castle) animation = ", true}},
    {"game/board/BRKBullet.cpp", "ball", "", {"dragon_fire_ball", "catapult_fireball"}, Names::Literal},
    // The blast plays the animation paired with its skeleton in impactOf (checked pair by pair).
    {"game/board/BRKBullet.cpp",
     "blast",
     "impact.animation",
     {},
     Names::List,
     {"game/board/BRKBullet.cpp", "Impact impactOf(int type) ", false, 2, 1}},
    {"game/board/BRKBackend_turn.cpp", "glow", "", {"bar"}, Names::Literal},
    {"game/board/BRKBackend_turn.cpp", "number", "", {"number"}, Names::Literal},
    {"game/board/BRKBackend_turn.cpp", "effect", "", {"tiles"}, Names::Literal},
    {"game/board/BRKBackend_skills.cpp", "thunder", "", {"thunder"}, Names::Literal},
    {"game/board/BRKSkill.cpp", "effect", "", {"skill_unlock"}, Names::Literal},
    {"game/screens/GameOverPopup.cpp", "_animation", "", {"game_over"}, Names::Literal},
    // The screen plays whatever animation a skeleton has first: nothing to look up.
    {"game/screens/GameScreen.cpp", "node", "animations.front()->getName()", {}, Names::Unchecked},
};

struct LoadedSkeleton {
    eng::RefPtr<eng::SkeletonData> data;
    std::string error;
};

// Loads a skeleton from its two files, .atlas and .json, checking first that both exist so that
// the message names the missing one.
LoadedSkeleton loadSkeleton(const std::string& name) {
    LoadedSkeleton out;
    const std::string base = kAssets + "/" + name;
    for (const char* ext : {".atlas", ".json"})
        if (!isFile(name + ext)) {
            out.error = "no " + name + ext + " in the assets folder";
            return out;
        }
    eng::RefPtr<eng::Atlas> atlas(eng::Atlas::createFromFile(base + ".atlas", &out.error));
    if (!atlas) {
        if (out.error.empty()) out.error = "no readable " + name + ".atlas";
        return out;
    }
    // The RefPtr holds its own reference, so the one that came with the new atlas is given back.
    // The atlas stays alive while the skeleton is read; the data below is handled the same way.
    atlas->release();
    eng::SkeletonJson json(atlas, 1.f);
    out.data = json.readSkeletonDataFile(base + ".json");
    if (out.data) {
        out.data->release();
    } else {
        out.error = "no readable " + name + ".json: " + json.getError();
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += "  " + l + "\n";
    return text;
}

}  // namespace

TEST(AssetNames, TheCodeIsReadAndItsNamesFound) {
    // Guards against a scan that silently finds nothing: names the board cannot do without.
    ASSERT_GT(gameSources().size(), 50u);
    std::vector<std::string> errors;
    std::set<std::string> names;
    for (const Asked& a : askedFiles(errors)) names.insert(a.name);
    for (const char* expected : {"brk.plist", "bg.jpg", "brk_0.png", "brk2_K.png", "battletheme.mp3", "match.ogg"})
        EXPECT_TRUE(names.count(expected)) << expected;
    EXPECT_TRUE(skeletonNames().preloaded.count("castle"));
    EXPECT_TRUE(skeletonNames().used.count("bar_explosion1"));  // through the breakNames table
    EXPECT_TRUE(skeletonNames().used.count("bomb_damage"));     // through impactOf
}

TEST(AssetNames, EveryFileTheCodeNamesResolves) {
    std::vector<std::string> errors;
    const std::vector<Asked> asked = askedFiles(errors);
    // Stops early when neither sheet gave frames, which would otherwise show up as a long list of
    // unresolved pictures.
    ASSERT_FALSE(built().frameSheet.empty()) << "no frames read from the sheets in " << kAssets;
    for (const Asked& a : asked) {
        const std::string why = resolve(a.name);
        if (!why.empty()) errors.push_back(a.where + ": \"" + a.name + "\": " + why);
    }
    EXPECT_TRUE(errors.empty()) << errors.size() << " names do not resolve:\n" << joined(errors);
}

TEST(AssetNames, SheetsTheCodeLoadsExistAndItsFramesComeFromThem) {
    // A frame is only found once its sheet is loaded: every frame the code names must come from a sheet the code
    // loads (or exist as a loose file).
    std::set<std::string> loaded;
    for (const Call& call : findCalls("addSpriteFramesWithFile"))
        if (!call.declaration && !call.args.empty())
            for (const std::string& sheet : literalsOf(call, call.args[0])) loaded.insert(sheet);
    ASSERT_FALSE(loaded.empty());
    std::vector<std::string> errors, unexpanded;  // patterns without a range fail the test above
    for (const Asked& a : askedFiles(unexpanded)) {
        auto it = built().frameSheet.find(a.name);
        // A loose file of the same name excuses the frame. Names that are not frames at all are
        // passed over, since resolving them is the business of the test above.
        if (it != built().frameSheet.end() && !loaded.count(it->second) && !isFile(a.name))
            errors.push_back(a.where + ": \"" + a.name + "\" is a frame of " + it->second +
                             ", which the code never loads");
    }
    EXPECT_TRUE(errors.empty()) << joined(errors);
}

TEST(AssetNames, EverySkeletonTheCodeNamesIsPreloadedAndLoads) {
    const SkeletonNames& names = skeletonNames();
    std::vector<std::string> errors = names.errors;
    // getSkeleton gives nothing for a name never handed to addSpine.
    for (const auto& [name, where] : names.used)
        if (!names.preloaded.count(name)) errors.push_back(where + ": \"" + name + "\" is never preloaded (addSpine)");
    std::map<std::string, std::string> all = names.preloaded;
    all.insert(names.used.begin(), names.used.end());
    all.insert(names.onDemand.begin(), names.onDemand.end());
    for (const auto& [name, where] : all) {
        const LoadedSkeleton s = loadSkeleton(name);
        if (!s.data)
            errors.push_back(where + ": skeleton \"" + name + "\": " + s.error);
        else if (s.data->animations.empty())
            errors.push_back(where + ": skeleton \"" + name + "\" has no animation");
    }
    EXPECT_TRUE(errors.empty()) << joined(errors);
}

// Goes through the setAnimation, addAnimation and setSkin calls that have a receiver, finds their
// kPlayed rows and looks the names up in the loaded skeleton data. It fails in both directions: on
// a call without a row and on a row without a call. Errors are gathered to the end so that one run
// shows them together.
TEST(AssetNames, EveryAnimationAndSkinTheCodePlaysExists) {
    std::vector<std::string> errors;
    std::map<std::string, LoadedSkeleton> cache;
    // Loads on first use and keeps failures as well, so a broken skeleton is read once however
    // many calls name it. The pointer belongs to the cache.
    const auto skeleton = [&](const std::string& name) -> const eng::SkeletonData* {
        auto it = cache.find(name);
        if (it == cache.end()) it = cache.emplace(name, loadSkeleton(name)).first;
        return it->second.data.get();
    };
    const auto check = [&](const std::string& where, const std::string& name, const std::string& value, bool skin) {
        const eng::SkeletonData* data = skeleton(name);
        if (!data)
            errors.push_back(where + ": skeleton \"" + name + "\" does not load");
        else if (skin ? !data->findSkin(value) : !data->findAnimation(value))
            errors.push_back(where + ": skeleton \"" + name + "\" has no " + (skin ? "skin" : "animation") + " \"" +
                             value + "\"");
    };
    const std::set<std::string> known = [] {
        std::set<std::string> s;
        for (const auto& [n, w] : skeletonNames().preloaded) s.insert(n);
        for (const auto& [n, w] : skeletonNames().onDemand) s.insert(n);
        return s;
    }();
    size_t checkedCalls = 0;
    std::set<const Played*> matchedRows;
    for (const char* function : {"setAnimation", "addAnimation", "setSkin"}) {
        const bool skin = std::string(function) == "setSkin";
        // The name comes first in setSkin; the animation calls have another argument before it.
        const size_t argIndex = skin ? 0 : 1;
        for (const Call& call : findCalls(function)) {
            // Calls without a receiver are passed over, since kPlayed tells skeletons apart by
            // receiver.
            if (call.declaration || call.receiver.empty() || call.args.size() <= argIndex) continue;
            const Arg& arg = call.args[argIndex];
            const std::string where = call.src->where(arg.begin);
            // Several rows may match one call, and each of them is checked.
            std::vector<const Played*> rows;
            const bool literal = !literalsOf(call, arg).empty();
            for (const Played& p : kPlayed)
                if (p.file == call.src->rel && p.receiver == call.receiver &&
                    (p.names == Names::Literal ? p.arg.empty() && literal : p.arg == arg.text))
                    rows.push_back(&p);
            if (rows.empty()) {
                errors.push_back(where + ": " + call.receiver + "->" + function + "(" + arg.text +
                                 "): not in kPlayed, so the test cannot tell which skeleton plays it");
                continue;
            }
            ++checkedCalls;
            for (const Played* p : rows) matchedRows.insert(p);
            for (const Played* p : rows) {
                for (const std::string& s : p->skeletons)
                    if (!known.count(s)) errors.push_back(where + ": kPlayed names \"" + s + "\", never preloaded");
                std::string error;
                switch (p->names) {
                    case Names::Literal: {
                        // Every literal is checked against every skeleton of the row, so a call
                        // that chooses between two names needs both in each skeleton.
                        const std::vector<std::string> values = literalsOf(call, arg);
                        if (values.empty()) errors.push_back(where + ": no literal in " + arg.text);
                        for (const std::string& s : p->skeletons)
                            for (const std::string& v : values) check(where, s, v, skin);
                        break;
                    }
                    case Names::List: {
                        const std::vector<std::string> values = readList(p->list, error);
                        if (p->skeletons.empty()) {
                            // Paired with the skeletons read by the same list one position earlier.
                            ListSource owners = p->list;
                            // With a stride of 2 the animations sit at offset 1 and their
                            // skeletons at 0. Both lists then have the same order, and names[i]
                            // owns values[i]. A row of this kind needs an offset of at least 1,
                            // because the unsigned value would wrap below zero.
                            owners.offset -= 1;
                            const std::vector<std::string> names = readList(owners, error);
                            for (size_t i = 0; i < values.size() && i < names.size(); ++i)
                                check(where, names[i], values[i], skin);
                        }
                        for (const std::string& s : p->skeletons)
                            for (const std::string& v : values) check(where, s, v, skin);
                        break;
                    }
                    case Names::CharacterStates: {
                        // The state names come from kStateNames and the formats from the string
                        // literals in the body of animationName, so a change to either is followed
                        // without touching this test.
                        const std::vector<std::string> states =
                            readList({"game/board/BRKCharacter.cpp", "kStateNames[] = "}, error);
                        const std::vector<std::string> patterns =
                            readList({"game/board/BRKCharacter.cpp",
                                      "std::string BRKCharacter::animationName(int state) const "},
                                     error);
                        for (const std::string& s : p->skeletons)
                            for (const std::string& state : states) {
                                // Skeletons other than the castle are checked for the bare state
                                // name, without a level.
                                if (s != "castle") {
                                    check(where, s, state, false);
                                    continue;
                                }
                                for (const std::string& pattern : patterns)
                                    for (int level = 1; level <= kCharacterLevels; ++level) {
                                        char text[64];
                                        // The format is read from the game's code and must take
                                        // the level, then the state: lv%d_%s with 2 and idle gives
                                        // lv2_idle. The buffer cuts a longer result to 63
                                        // characters.
                                        std::snprintf(text, sizeof text, pattern.c_str(), level, state.c_str());
                                        check(where, s, text, false);
                                    }
                            }
                        break;
                    }
                    case Names::NumberedSkins: {
                        for (const std::string& pattern : readList(p->list, error))
                            for (const std::string& s : p->skeletons)
                                for (int level = 1; level <= kCharacterLevels; ++level) {
                                    char text[64];
                                    // With level%d this gives level1, level2 and level3, and the
                                    // dragon must have each of these skins.
                                    std::snprintf(text, sizeof text, pattern.c_str(), level);
                                    check(where, s, text, true);
                                }
                        break;
                    }
                    case Names::Unchecked:
                        break;
                }
                if (!error.empty()) errors.push_back(where + ": " + error);
            }
        }
    }
    for (const Played& p : kPlayed)
        if (!matchedRows.count(&p))
            errors.push_back(p.file + ": kPlayed lists " + p.receiver + "(" + p.arg +
                             "), which the code no longer has");
    // A floor on the calls tied to rows, so the test can't pass on a nearly empty scan.
    EXPECT_GT(checkedCalls, 10u);
    EXPECT_TRUE(errors.empty()) << joined(errors);
}

/*
 * Turns a JSON manifest into checked lists of sheets, pictures and required names. loadManifest
 * reads the file and hands its text to parseManifest, which takes the sheets first because
 * pictures are checked against them, then expands name patterns into one entry per concrete name.
 * The first problem stops the parse with false and a message in error; out may then be partly
 * filled, so callers must use it only after true. The find methods search the filled lists by
 * name.
 */
#include "Manifest.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <fstream>
#include <set>
#include <sstream>

namespace art {
namespace {

using rapidjson::Value;

// A missing key and a value of another type both give an empty string, so callers need just one
// check for empty.
std::string str(const Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
}

// Output files land in one folder: a name must not lead out of it.
bool plainFileName(const std::string& name) {
    // Both kinds of slash are refused whatever the platform, so a manifest is judged alike
    // everywhere.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// A number such as 2.5, or one beyond the range of int, counts as absent and gives the fallback.
int integer(const Value& obj, const char* key, int fallback) {
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

// "brk_%c.png" with "chars", or "skill%d.png" with "from"/"to": every concrete name.
bool expandPattern(const Value& obj, const std::string& pattern, std::vector<std::pair<std::string, std::string>>& out,
                   std::string& error) {
    // %c wins if a pattern has both, and just the first occurrence is replaced; the rest of the
    // name is kept as written.
    std::size_t c = pattern.find("%c"), d = pattern.find("%d");
    if (c != std::string::npos) {
        std::string chars = str(obj, "chars");
        if (chars.empty()) {
            error = pattern + ": a %c pattern needs \"chars\"";
            return false;
        }
        // With "brk_%c.png" and chars "AB" this gives brk_A.png with text A and brk_B.png with
        // text B.
        for (char ch : chars) out.push_back({pattern.substr(0, c) + ch + pattern.substr(c + 2), std::string(1, ch)});
        return true;
    }
    if (d != std::string::npos) {
        // The default of -1 for "to" lies below the default of 0 for "from", so leaving out "to"
        // is an error instead of a single picture 0.
        int from = integer(obj, "from", 0), to = integer(obj, "to", -1);
        if (to < from) {
            error = pattern + ": a %d pattern needs \"from\" <= \"to\"";
            return false;
        }
        // Both ends are included: from 1 to 3 gives skill1.png, skill2.png and skill3.png, with
        // the number as the text.
        for (int i = from; i <= to; ++i)
            out.push_back({pattern.substr(0, d) + std::to_string(i) + pattern.substr(d + 2), std::to_string(i)});
        return true;
    }
    // A name without a pattern stands for itself, and its text comes from the optional "text"
    // field.
    out.push_back({pattern, str(obj, "text")});
    return true;
}

}  // namespace

// Returns null for an unknown name. The pointer refers into the sheets vector, so adding a sheet
// or reassigning the manifest can invalidate it; findEntry and entriesOf lend pointers into
// entries in the same way.
const SheetSettings* Manifest::findSheet(const std::string& name) const {
    for (const SheetSettings& s : sheets)
        if (s.name == name) return &s;
    return nullptr;
}

const ArtEntry* Manifest::findEntry(const std::string& name) const {
    for (const ArtEntry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

// Keeps manifest order. An empty sheet name gives the loose files, which belong to no sheet.
std::vector<const ArtEntry*> Manifest::entriesOf(const std::string& sheet) const {
    std::vector<const ArtEntry*> list;
    for (const ArtEntry& e : entries)
        if (e.sheet == sheet) list.push_back(&e);
    return list;
}

bool parseManifest(const std::string& json, Manifest& out, std::string& error) {
    // Clears what an earlier parse left, so that old sheets cannot satisfy the lookups below.
    out = Manifest();
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError()) {
        error = std::string("manifest is not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) + " at " +
                std::to_string(doc.GetErrorOffset());
        return false;
    }
    if (!doc.IsObject() || !doc.HasMember("sheets") || !doc["sheets"].IsArray() || !doc.HasMember("pictures") ||
        !doc["pictures"].IsArray()) {
        error = "manifest needs the arrays \"sheets\" and \"pictures\"";
        return false;
    }
    for (const Value& s : doc["sheets"].GetArray()) {
        if (!s.IsObject()) {
            error = "a sheet must be an object";
            return false;
        }
        SheetSettings settings{str(s, "name"), str(s, "texture"), str(s, "plist"), integer(s, "padding", 2),
                               integer(s, "extrude", 1)};
        // The lookup runs before this sheet is added, so a match means an earlier sheet has the
        // same name.
        if (settings.name.empty() || !plainFileName(settings.texture) || !plainFileName(settings.plist) ||
            out.findSheet(settings.name)) {
            error =
                "sheet \"" + settings.name + "\" needs a unique name and plain file names for its texture and plist";
            return false;
        }
        out.sheets.push_back(settings);
    }
    // Spans the whole picture list, so two patterns that expand to the same name clash even when
    // their sheets differ.
    std::set<std::string> names;
    for (const Value& p : doc["pictures"].GetArray()) {
        if (!p.IsObject()) {
            error = "a picture must be an object";
            return false;
        }
        ArtEntry base;
        std::string pattern = str(p, "name");
        base.sheet = str(p, "sheet");
        base.source = str(p, "source");
        auto size = p.FindMember("size");
        if (size != p.MemberEnd() && size->value.IsArray() && size->value.Size() == 2 && size->value[0].IsInt() &&
            size->value[1].IsInt()) {
            base.width = size->value[0].GetInt();
            base.height = size->value[1].GetInt();
        }
        std::string trim = str(p, "trim");
        // An unknown word falls to None here; the check below tells it from an absent trim because
        // the text is not empty.
        base.trim = trim == "x" ? Trim::X : trim == "xy" ? Trim::XY : Trim::None;
        base.quality = integer(p, "quality", 90);
        if (pattern.empty() || base.source.empty() || base.width <= 0 || base.height <= 0 || base.width > 2048 ||
            base.height > 2048 || (!trim.empty() && base.trim == Trim::None)) {
            error = "picture \"" + pattern + "\" needs a name, a source, a size of 1-2048 and a known trim";
            return false;
        }
        // Two dots are refused anywhere in the path, even inside a name such as a..b.png. Reading
        // the first character is valid because an empty source was rejected above.
        if (base.source.find("..") != std::string::npos || base.source[0] == '/') {
            error = "picture \"" + pattern + "\": the source must lie inside the art folder";
            return false;
        }
        if (!base.sheet.empty() && !out.findSheet(base.sheet)) {
            error = "picture \"" + pattern + "\" names an unknown sheet " + base.sheet;
            return false;
        }
        std::vector<std::pair<std::string, std::string>> expanded;
        if (!expandPattern(p, pattern, expanded, error)) return false;
        for (auto& [name, text] : expanded) {
            // Only loose files are written under their own names, so a picture on a sheet may have
            // a slash in its name. The check follows expansion because "chars" could itself bring
            // in a slash.
            if (base.sheet.empty() && !plainFileName(name)) {
                error = "loose file \"" + name + "\" must be a plain file name";
                return false;
            }
            if (!names.insert(name).second) {
                error = "picture \"" + name + "\" is listed twice";
                return false;
            }
            // Names from one pattern share the sheet, source, size, trim and quality, and differ
            // in name and text.
            ArtEntry e = base;
            e.name = name;
            e.text = text;
            out.entries.push_back(e);
        }
    }
    auto req = doc.FindMember("required");
    if (req != doc.MemberEnd()) {
        if (!req->value.IsArray()) {
            error = "\"required\" must be an array";
            return false;
        }
        // Required names use the same patterns but are merely collected: a name that matches no
        // picture does not fail the parse, and repeats are kept.
        for (const Value& r : req->value.GetArray()) {
            std::vector<std::pair<std::string, std::string>> expanded;
            if (r.IsString()) {
                out.required.push_back(r.GetString());
            } else if (r.IsObject() && !str(r, "name").empty()) {
                if (!expandPattern(r, str(r, "name"), expanded, error)) return false;
                for (auto& item : expanded) out.required.push_back(item.first);
            } else {
                error = "a required entry is a name or an object with a pattern name";
                return false;
            }
        }
    }
    return true;
}

bool loadManifest(const std::string& path, Manifest& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The path is put in front of the parser's message here, since parseManifest sees just the
    // text and cannot name the file.
    if (!parseManifest(text.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace art

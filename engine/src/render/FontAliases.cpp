/*
 * Turns a font name into the path of a font file. A name is tried first as a file on the search
 * paths, then through the alias table, and resolve falls back to the default font. Paths found are
 * remembered in _found, which is emptied whenever the aliases or the search paths change.
 */
#include "eng/render/FontAliases.h"

#include <rapidjson/document.h>

#include <vector>

#include "eng/base/AssetWatch.h"
#include "eng/base/FileUtils.h"
#include "render/AssetPath.h"

namespace eng {

FontAliases* FontAliases::getInstance() {
    static FontAliases instance;
    return &instance;
}

FontAliases::FontAliases() : _defaultFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") {}

bool FontAliases::loadFile(const std::string& path) {
    std::string text = FileUtils::getInstance()->getStringFromFile(path);
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    // Collected first, so that a value that is not a string refuses the file with the aliases
    // unchanged.
    std::vector<std::pair<std::string, std::string>> found;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        if (!it->value.IsString()) return false;
        found.emplace_back(it->name.GetString(), it->value.GetString());
    }
    // Entries are merged: a name already known is overwritten, the others stay.
    for (auto& entry : found) _aliases[entry.first] = entry.second;
    _found.clear();
    return true;
}

void FontAliases::setAlias(const std::string& name, const std::string& fontFile) {
    _aliases[name] = fontFile;
    _found.clear();
}

void FontAliases::clear() {
    _aliases.clear();
    _found.clear();
}

std::string FontAliases::resolve(const std::string& name) const {
    std::string found = find(name);
    // The outcome is reported before the fallback, so a font replaced by the default counts as not
    // found.
    if (!name.empty()) assetwatch::asked(assetwatch::Kind::Font, name, !found.empty());
    return found.empty() ? _defaultFont : found;
}

std::string FontAliases::find(const std::string& name) const {
    if (name.empty()) return "";
    const uint64_t searches = FileUtils::getInstance()->getSearchChangeCount();
    // A path remembered under other search paths may no longer be the one a fresh search gives.
    if (searches != _foundAt) {
        _found.clear();
        _foundAt = searches;
    }
    auto known = _found.find(name);
    if (known != _found.end()) return known->second;
    std::string file = assetpath::resolve(name);
    if (file.empty()) {
        auto it = _aliases.find(name);
        // One step only: the alias must lead to a file, not to another alias.
        if (it != _aliases.end()) file = assetpath::resolve(it->second);
    }
    // Only what was found is kept: a missing font is looked for again, since it may be written later.
    if (!file.empty()) _found.emplace(name, file);
    return file;
}

}  // namespace eng

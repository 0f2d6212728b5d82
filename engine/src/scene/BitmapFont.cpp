/*
 * Turns .fnt descriptions, as text lines or XML, into fonts with glyph boxes, kerning pairs and
 * page textures, and keeps one parsed font per resolved path. Both forms are reduced to a tag plus
 * a map of fields and go through the same record reader, which fills the font and a list of page
 * names. The pages are loaded only after the whole text has been read, and the glyphs are then
 * tested against the real page sizes.
 */
#include "scene/BitmapFont.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "eng/base/FileUtils.h"
#include "eng/scene/TextureCache.h"
#include "render/AssetPath.h"

namespace eng {

namespace {

// Owns the fonts that get() hands out as plain pointers. Nothing here erases an entry, so those
// pointers hold until the program exits.
std::unordered_map<std::string, std::unique_ptr<BitmapFont>>& fontCache() {
    static std::unordered_map<std::string, std::unique_ptr<BitmapFont>> cache;
    return cache;
}

using Fields = std::unordered_map<std::string, std::string>;

// key=value pairs of one line; values may be quoted.
Fields fieldsOf(const std::string& line) {
    Fields out;
    // Starting at the first space leaves the tag out: `char id=65 x=10` gives id=65 and x=10.
    size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        size_t v = eq + 1;
        std::string value;
        if (v < line.size() && line[v] == '"') {
            size_t close = line.find('"', v + 1);
            // An unclosed quote takes the rest of the line as its value; i then lies past the end
            // and the loop stops.
            if (close == std::string::npos) close = line.size();
            value = line.substr(v + 1, close - v - 1);
            i = close + 1;
        } else {
            size_t end = line.find(' ', v);
            value = line.substr(v, end == std::string::npos ? std::string::npos : end - v);
            i = end;
        }
        out[key] = value;
    }
    return out;
}

// A missing, unreadable or non-finite field reads as 0, so `1e99` gives 0 rather than infinity.
float num(const Fields& f, const char* key) {
    auto it = f.find(key);
    if (it == f.end()) return 0.f;
    float v = std::strtof(it->second.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.f;
}

// Checked before any cast: a float outside the target type's range has no defined conversion.
bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }

constexpr float kMaxPages = 256.f;  // page ids are 0..255
// 1,114,111 is below 2^24, so a float holds each code point exactly and no two of them merge.
constexpr float kMaxCodepoint = 0x10FFFF;
constexpr size_t kMaxXmlElements = 1u << 20;

}  // namespace

// One info, common, page, char or kerning record, from a text line or an XML element; false when it
// damages the whole font.
bool BitmapFont::readRecord(const std::string& tag, Fields& f, std::vector<std::string>& pageFiles, bool& sawCommon) {
    if (tag == "info") {
        // The sign is dropped, so size=-32 counts as 32.
        _size = std::fabs(num(f, "size"));
    } else if (tag == "common") {
        _lineHeight = num(f, "lineHeight");
        _base = num(f, "base");
        if (!within(num(f, "pages"), 0.f, kMaxPages)) return false;
        sawCommon = true;
    } else if (tag == "page") {
        float pageId = num(f, "id");
        if (!within(pageId, 0.f, kMaxPages - 1.f)) return false;
        int id = static_cast<int>(pageId);
        // Page records may come in any order. Ids 0 and 2 without 1 leave slot 1 empty, and
        // parse() then refuses the font.
        if (static_cast<int>(pageFiles.size()) <= id) pageFiles.resize(id + 1);
        pageFiles[id] = f["file"];
    } else if (tag == "char") {
        BitmapGlyph g;
        g.rect = {num(f, "x"), num(f, "y"), num(f, "width"), num(f, "height")};
        g.xOffset = num(f, "xoffset");
        g.yOffset = num(f, "yoffset");
        g.xAdvance = num(f, "xadvance");
        float page = num(f, "page");
        float id = num(f, "id");
        // A bad page or code point costs only this glyph: returning true keeps the font going,
        // while a bad page record fails it.
        if (!within(page, 0.f, kMaxPages - 1.f) || !within(id, 0.f, kMaxCodepoint)) return true;
        g.page = static_cast<int>(page);
        _glyphs[static_cast<uint32_t>(id)] = g;
    } else if (tag == "kerning") {
        float first = num(f, "first"), second = num(f, "second");
        if (!within(first, 0.f, kMaxCodepoint) || !within(second, 0.f, kMaxCodepoint)) return true;
        _kerning[{static_cast<uint32_t>(first), static_cast<uint32_t>(second)}] = num(f, "amount");
    }
    // Tags not handled above, such as the XML wrapper elements, change nothing.
    return true;
}

std::unique_ptr<BitmapFont> BitmapFont::parse(const std::string& text, const std::string& folder) {
    auto font = std::make_unique<BitmapFont>();
    std::vector<std::string> pageFiles;
    bool sawCommon = false;
    // The last three bytes are the UTF-8 byte order mark, which may stand before the `<` that
    // selects the XML form.
    size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first != std::string::npos && text[first] == '<') {
        // The XML form: the same records as elements (pages, chars and kernings wrap theirs), fields as attributes.
        tinyxml2::XMLDocument doc;
        if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) return nullptr;
        std::vector<const tinyxml2::XMLElement*> open = {doc.RootElement()};
        size_t visited = 0;
        // The walk keeps its own stack instead of recursing, so deep nesting costs heap memory and
        // not call stack.
        while (!open.empty()) {
            const tinyxml2::XMLElement* e = open.back();
            open.pop_back();
            if (++visited > kMaxXmlElements) return nullptr;
            Fields f;
            for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) f[a->Name()] = a->Value();
            if (!font->readRecord(e->Name(), f, pageFiles, sawCommon)) return nullptr;
            // Children go on in reverse so that they are read in file order.
            std::vector<const tinyxml2::XMLElement*> children;
            for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
                children.push_back(c);
            open.insert(open.end(), children.rbegin(), children.rend());
        }
    } else {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Fields f = fieldsOf(line);
            // A line without a space is all tag and has no fields; an empty line gives an empty
            // tag, which is ignored.
            if (!font->readRecord(line.substr(0, line.find(' ')), f, pageFiles, sawCommon)) return nullptr;
        }
    }
    if (!sawCommon || pageFiles.empty() || font->_glyphs.empty()) return nullptr;
    // Pages are appended in id order, so a glyph's page number indexes _pages directly.
    for (const std::string& file : pageFiles) {
        // Page names come from the file: keep them inside the font's folder.
        if (file.empty() || file.find("..") != std::string::npos || file[0] == '/') return nullptr;
        Texture2D* page = TextureCache::getInstance()->addImage(folder + file);
        if (!page) return nullptr;
        font->_pages.emplace_back(page);
    }
    // Page sizes are known only now. On a page 256 pixels wide, a glyph with x=250 and width=10
    // ends at 260 and is dropped. The page number must be tested first, since the later terms
    // index _pages with it.
    for (auto it = font->_glyphs.begin(); it != font->_glyphs.end();) {
        const BitmapGlyph& g = it->second;
        bool inside = g.page >= 0 && g.page < static_cast<int>(font->_pages.size()) && g.rect.origin.x >= 0 &&
                      g.rect.origin.y >= 0 && g.rect.size.width >= 0 && g.rect.size.height >= 0 &&
                      g.rect.getMaxX() <= font->_pages[g.page]->getPixelsWide() &&
                      g.rect.getMaxY() <= font->_pages[g.page]->getPixelsHigh();
        it = inside ? std::next(it) : font->_glyphs.erase(it);
    }
    // Without a usable info record the line height stands in, so that scaling by getSize() has a
    // base.
    if (font->_size <= 0) font->_size = font->_lineHeight;
    return font;
}

// Keyed by the resolved path, so different names for one file share a font. Failures are not
// cached: the next call reads and parses the file again.
const BitmapFont* BitmapFont::get(const std::string& fntFile) {
    std::string path = assetpath::resolve(fntFile);
    if (path.empty()) return nullptr;
    auto& cache = fontCache();
    auto it = cache.find(path);
    if (it != cache.end()) return it->second.get();
    auto font = parse(FileUtils::getInstance()->getStringFromFile(path), assetpath::folderOf(path));
    if (!font) return nullptr;
    return (cache[path] = std::move(font)).get();
}

// The pointer leads into the font's own map and lives as long as the font; null means the font
// lacks the character.
const BitmapGlyph* BitmapFont::glyph(uint32_t codepoint) const {
    auto it = _glyphs.find(codepoint);
    return it == _glyphs.end() ? nullptr : &it->second;
}

// The order of the pair matters: (A, V) and (V, A) are separate entries, and a pair without a
// record adds 0.
float BitmapFont::kerning(uint32_t first, uint32_t second) const {
    auto it = _kerning.find({first, second});
    return it == _kerning.end() ? 0.f : it->second;
}

Texture2D* BitmapFont::getPage(int page) const {
    return page >= 0 && page < static_cast<int>(_pages.size()) ? _pages[page].get() : nullptr;
}

}  // namespace eng

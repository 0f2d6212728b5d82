// A bitmap font in the .fnt format, text or XML form (info, common, page, char and kerning records), with its
// page textures, loaded once per file. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/base/Ref.h"
#include "eng/base/Types.h"
#include "eng/scene/Texture2D.h"

namespace eng {

struct BitmapGlyph {
    Rect rect;  // on the page, pixels, y down
    float xOffset = 0, yOffset = 0, xAdvance = 0;
    int page = 0;
};

class BitmapFont {
public:
    // The cached font of a file, or null when the file or one of its pages cannot be read.
    static const BitmapFont* get(const std::string& fntFile);
    // Parses .fnt text or XML; pages are looked up next to `folder`. Null on damaged text.
    static std::unique_ptr<BitmapFont> parse(const std::string& text, const std::string& folder);

    const BitmapGlyph* glyph(uint32_t codepoint) const;
    float kerning(uint32_t first, uint32_t second) const;
    float getLineHeight() const { return _lineHeight; }
    float getBase() const { return _base; }
    // The size the font was drawn at (the info line), for scaling to another size.
    float getSize() const { return _size; }
    Texture2D* getPage(int page) const;

private:
    using Fields = std::unordered_map<std::string, std::string>;
    bool readRecord(const std::string& tag, Fields& fields, std::vector<std::string>& pageFiles, bool& sawCommon);

    float _lineHeight = 0, _base = 0, _size = 0;
    std::unordered_map<uint32_t, BitmapGlyph> _glyphs;
    std::map<std::pair<uint32_t, uint32_t>, float> _kerning;
    std::vector<RefPtr<Texture2D>> _pages;
};

}  // namespace eng

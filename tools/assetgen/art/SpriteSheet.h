// Sprite sheets: packs rendered pictures into one texture and writes it as PNG with a
// property list (format 2: frame, offset, rotated, sourceColorRect, sourceSize per frame;
// metadata with format, size and textureFileName). Frames are never rotated or trimmed,
// so progress bars and nine-slice sprites can use them as they are.
// Writes only into the output folder it is given. Any thread.
#pragma once

#include <string>
#include <vector>

#include "Manifest.h"
#include "assetgen/Image.h"

namespace art {

struct SheetFrame {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

struct BuiltSheet {
    assetgen::Image texture;
    std::vector<SheetFrame> frames;  // in manifest order
};

// Packs `pictures` (parallel to `names`) at most 2048 x 2048; false when they do not fit one page.
bool packSheet(const SheetSettings& settings, const std::vector<std::string>& names,
               const std::vector<assetgen::Image>& pictures, BuiltSheet& out, std::string& error);

std::string plistText(const SheetSettings& settings, const BuiltSheet& sheet);

bool writeSheet(const SheetSettings& settings, const BuiltSheet& sheet, const std::string& outDir, std::string& error);

}  // namespace art

/*
 * Collects SVG parts, packs their trimmed pictures onto one page and describes the result as atlas
 * text. The order is addPart for the parts, then pack, then page and atlasText, since pack sets
 * the positions and the page size that these give out. Calling addPart later leaves the new part
 * unplaced until pack runs again.
 */
#include "PartSheet.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "assetgen/RectPacker.h"
#include "assetgen/Svg.h"

namespace skelgen {

namespace {
// Used both for reserving space and for drawing. If the two differed, borders could run into
// neighbouring parts.
constexpr int kExtrude = 1;
}

bool PartSheet::addPart(const std::string& name, const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Part part;
    part.name = name;
    part.file = file;
    assetgen::Image full;
    if (!assetgen::svgSize(text.str(), part.width, part.height, error) ||
        !assetgen::rasteriseSvgFile(file, _resolution, full, error)) {
        error = file + ": " + error;
        return false;
    }
    part.originalWidth = full.width;
    part.originalHeight = full.height;
    int x = 0, y = 0, w = 0, h = 0;
    if (!assetgen::opaqueBounds(full, x, y, w, h)) {
        error = file + ": the picture is empty";
        return false;
    }
    // Trimming saves page space; the original size and the offsets let a reader put the margin
    // back.
    part.trimmed = assetgen::crop(full, x, y, w, h);
    part.offsetX = x;
    // Measured from the bottom, while image rows count from the top: a height of 100 with a box at
    // y = 10, 60 high, gives 30.
    part.offsetY = full.height - (y + h);
    // Reached after the checks have passed, so a failed part leaves the sheet unchanged.
    _parts.push_back(std::move(part));
    return true;
}

// The first part wins if a name was added twice. The pointer refers into _parts, so a later
// addPart may invalidate it.
const Part* PartSheet::find(const std::string& name) const {
    for (const Part& part : _parts)
        if (part.name == name) return &part;
    return nullptr;
}

bool PartSheet::pack(std::string& error) {
    std::vector<std::pair<int, int>> sizes;
    for (const Part& part : _parts) sizes.emplace_back(part.trimmed.width, part.trimmed.height);
    assetgen::PackOptions options;
    options.extrude = kExtrude;
    options.padding = 2;
    assetgen::PackResult packed = assetgen::packRects(sizes, options);
    // A sheet without parts also ends here, as packRects then returns no page.
    if (!packed.ok || packed.pages.size() != 1) {
        error = "the parts do not fit on one 2048 x 2048 page";
        return false;
    }
    _page = assetgen::Image(packed.pages[0].width, packed.pages[0].height);
    for (size_t i = 0; i < _parts.size(); ++i) {
        _parts[i].x = packed.rects[i].x;
        _parts[i].y = packed.rects[i].y;
        // The position already allows for the border, so the extruded pixels land in the space
        // reserved around the part.
        assetgen::blit(_page, _parts[i].trimmed, _parts[i].x, _parts[i].y, kExtrude);
    }
    return true;
}

std::string PartSheet::atlasText(const std::string& pageName, bool olderForm) const {
    // A leading blank line: the page line is then found by scanning back from ".png" to a newline.
    std::ostringstream out;
    out << "\n" << pageName << "\n";
    if (!olderForm) out << "size: " << _page.width << "," << _page.height << "\n";
    out << "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (const Part& part : _parts) {
        out << part.name << "\n  rotate: false\n  xy: " << part.x << ", " << part.y
            << "\n  size: " << part.trimmed.width << ", " << part.trimmed.height << "\n  orig: " << part.originalWidth
            << ", " << part.originalHeight << "\n  offset: " << part.offsetX << ", " << part.offsetY
            << "\n  index: -1\n";
    }
    return out.str();
}

}  // namespace skelgen

// The part pictures of one skeleton: SVG files rasterised, trimmed of transparent margins, packed onto one page
// and described in the text atlas format. Reads only the part files given; writes nothing itself.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "assetgen/Image.h"

namespace skelgen {

struct Part {
    std::string name;  // region name: path under parts/ without ".svg"
    std::string file;
    double width = 0, height = 0;  // SVG units, the size the attachment is drawn at
    assetgen::Image trimmed;
    int originalWidth = 0, originalHeight = 0;  // pixels before trimming
    int offsetX = 0, offsetY = 0;               // trimmed margin, left and bottom
    int x = 0, y = 0;                           // place on the page
};

class PartSheet {
public:
    // Pixels per SVG unit on the page.
    explicit PartSheet(float resolution) : _resolution(resolution) {}

    bool addPart(const std::string& name, const std::string& file, std::string& error);
    const Part* find(const std::string& name) const;
    // Packs every part onto one page; false when they do not fit on 2048 x 2048.
    bool pack(std::string& error);
    const assetgen::Image& page() const { return _page; }
    // The older form leaves the page size out (readers take it from the picture).
    std::string atlasText(const std::string& pageName, bool olderForm = false) const;

private:
    float _resolution;
    std::vector<Part> _parts;
    assetgen::Image _page;
};

}  // namespace skelgen

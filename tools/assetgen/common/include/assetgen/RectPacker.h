// Rectangle packer (max-rects, best short side fit) for sprite sheets and atlases.
// Pure computation, no I/O. Any thread.
#pragma once

#include <vector>

namespace assetgen {

struct PackOptions {
    int maxWidth = 2048;
    int maxHeight = 2048;
    int padding = 2;  // empty pixels between two neighbours' extruded borders
    int extrude = 0;  // edge pixels repeated around each image (see blit)
    bool powerOfTwo = true;
};

// Where one input rectangle went: `x`, `y` is the image itself, inside its extrusion.
struct PackedRect {
    int page = -1;  // -1: larger than a page can ever hold
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PackedPage {
    int width = 0;
    int height = 0;
};

struct PackResult {
    std::vector<PackedRect> rects;  // in input order
    std::vector<PackedPage> pages;
    bool ok = true;  // false when some rectangle could not be placed at all
};

// Packs every (width, height) into as few pages as possible, each page the smallest
// size (power of two if asked) that holds what it got. Zero-sized inputs take no room.
PackResult packRects(const std::vector<std::pair<int, int>>& sizes, const PackOptions& options);

}  // namespace assetgen

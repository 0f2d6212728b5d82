// Image: an 8-bit RGBA picture with straight (not premultiplied) alpha, rows top to bottom.
// Plain data plus copy helpers; touches no files. Any thread, one image per thread at a time.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Copies src into dst with its top-left corner at (x, y) and repeats its outermost
// pixels `extrude` times around it, so filtered sampling at the edges never picks up
// a neighbour. Pixels that would fall outside dst are dropped.
void blit(Image& dst, const Image& src, int x, int y, int extrude = 0);

// Cuts the rectangle (x, y, w, h) out of src; parts outside src come out transparent.
Image crop(const Image& src, int x, int y, int w, int h);

// Box-filtered scale-down by an integer factor (contact sheets, previews).
Image shrink(const Image& src, int factor);

// The smallest rectangle holding every pixel whose alpha exceeds `threshold`;
// false for a fully transparent image.
bool opaqueBounds(const Image& img, int& x, int& y, int& w, int& h, std::uint8_t threshold = 0);

}  // namespace assetgen

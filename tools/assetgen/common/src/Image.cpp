/*
 * Copies, cuts, averages down and measures pictures of four bytes a pixel, alpha last. The
 * functions share no state and reach pixels through pixel(x, y), after checking or clamping the
 * coordinates themselves. A sheet builder can chain them: opaqueBounds finds the box worth
 * keeping, crop cuts it out and blit places it on a page.
 */
#include "assetgen/Image.h"

#include <algorithm>
#include <cstring>

namespace assetgen {

// With extrude above zero the border pixels of src are repeated outwards, because the source
// position is clamped while the target position runs on. A source 4 wide with extrude 1 reads
// columns 0, 0, 1, 2, 3, 3. Pixels replace what was there, alpha included; nothing is blended.
void blit(Image& dst, const Image& src, int x, int y, int extrude) {
    if (src.empty() || dst.empty()) return;
    for (int dy = -extrude; dy < src.height + extrude; ++dy) {
        int ty = y + dy;
        if (ty < 0 || ty >= dst.height) continue;
        int sy = std::clamp(dy, 0, src.height - 1);
        for (int dx = -extrude; dx < src.width + extrude; ++dx) {
            int tx = x + dx;
            if (tx < 0 || tx >= dst.width) continue;
            int sx = std::clamp(dx, 0, src.width - 1);
            std::memcpy(dst.pixel(tx, ty), src.pixel(sx, sy), 4);
        }
    }
}

Image crop(const Image& src, int x, int y, int w, int h) {
    // A negative size becomes zero, so the loops do not run. The box may reach outside src; those
    // pixels are skipped and stay as the constructor left them.
    Image out(std::max(w, 0), std::max(h, 0));
    for (int row = 0; row < out.height; ++row) {
        int sy = y + row;
        if (sy < 0 || sy >= src.height) continue;
        for (int col = 0; col < out.width; ++col) {
            int sx = x + col;
            if (sx < 0 || sx >= src.width) continue;
            std::memcpy(out.pixel(col, row), src.pixel(sx, sy), 4);
        }
    }
    return out;
}

Image shrink(const Image& src, int factor) {
    if (factor <= 1) return src;
    // Rounds up so that a remainder still gets a pixel: width 5 with factor 2 gives 3, the last
    // one covering a single column.
    Image out((src.width + factor - 1) / factor, (src.height + factor - 1) / factor);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Average in premultiplied form so transparent pixels do not darken edges.
            double r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int sy = y * factor; sy < std::min(src.height, (y + 1) * factor); ++sy) {
                for (int sx = x * factor; sx < std::min(src.width, (x + 1) * factor); ++sx) {
                    const std::uint8_t* p = src.pixel(sx, sy);
                    double pa = p[3] / 255.0;
                    r += p[0] * pa;
                    g += p[1] * pa;
                    b += p[2] * pa;
                    a += pa;
                    ++n;
                }
            }
            std::uint8_t* q = out.pixel(x, y);
            if (a > 0) {
                q[0] = static_cast<std::uint8_t>(std::min(255.0, r / a + 0.5));
                q[1] = static_cast<std::uint8_t>(std::min(255.0, g / a + 0.5));
                q[2] = static_cast<std::uint8_t>(std::min(255.0, b / a + 0.5));
            }
            // n counts just the pixels inside src, so a cut-off block at the edge does not lose
            // alpha. One opaque pixel in a block of four gives a = 1 and n = 4, stored as 64,
            // while its colour stays at full strength.
            q[3] = static_cast<std::uint8_t>(std::min(255.0, a / n * 255.0 + 0.5));
        }
    }
    return out;
}

bool opaqueBounds(const Image& img, int& x, int& y, int& w, int& h, std::uint8_t threshold) {
    int minX = img.width, minY = img.height, maxX = -1, maxY = -1;
    for (int row = 0; row < img.height; ++row) {
        for (int col = 0; col < img.width; ++col) {
            if (img.pixel(col, row)[3] > threshold) {
                minX = std::min(minX, col);
                maxX = std::max(maxX, col);
                minY = std::min(minY, row);
                maxY = std::max(maxY, row);
            }
        }
    }
    // Without a pixel above the threshold the four outputs keep the caller's values.
    if (maxX < 0) return false;
    x = minX;
    y = minY;
    w = maxX - minX + 1;
    h = maxY - minY + 1;
    return true;
}

}  // namespace assetgen

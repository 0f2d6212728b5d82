// Pictures of the game compared by a stated metric: a frame is scaled down by area averaging to one small size
// (135 pixels wide, the height following its shape), then compared channel by channel with a reference of that
// size. Reading and writing PNG through the engine's codec. Main thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/ImageCodec.h"

namespace brktest {

// The small size every frame is scaled to before it is compared.
constexpr int kPictureWidth = 135;
inline int pictureHeight(int width, int height) {
    return static_cast<int>(std::lround(static_cast<double>(kPictureWidth) * height / width));
}

// Opaque RGB, row 0 at the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Premultiplied RGBA (as the offscreen backend holds it) over black, scaled to w x h: every small pixel is the
// mean of the frame's area it covers, partial pixels at its edges weighted by the share they cover, kept at
// 5 bits a channel (the middle of its step) so that the references stay small.
inline Picture scaleDown(const std::vector<uint8_t>& rgba, int width, int height, int w, int h) {
    Picture out{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
    const double sx = static_cast<double>(width) / w, sy = static_cast<double>(height) / h;
    for (int y = 0; y < h; ++y) {
        const double y0 = y * sy, y1 = y0 + sy;
        for (int x = 0; x < w; ++x) {
            const double x0 = x * sx, x1 = x0 + sx;
            double sum[3] = {0, 0, 0}, area = 0;
            for (int py = static_cast<int>(y0); py < std::min<double>(height, std::ceil(y1)); ++py) {
                const double wy = std::min<double>(py + 1, y1) - std::max<double>(py, y0);
                for (int px = static_cast<int>(x0); px < std::min<double>(width, std::ceil(x1)); ++px) {
                    const double weight = wy * (std::min<double>(px + 1, x1) - std::max<double>(px, x0));
                    const uint8_t* p = &rgba[(static_cast<size_t>(py) * width + px) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += weight * p[c];
                    area += weight;
                }
            }
            uint8_t* q = &out.rgb[(static_cast<size_t>(y) * w + x) * 3];
            for (int c = 0; c < 3; ++c) {
                const long mean = area > 0 ? std::lround(sum[c] / area) : 0;
                q[c] = static_cast<uint8_t>((mean & ~7L) | 4);
            }
        }
    }
    return out;
}

inline Picture scaleDown(const std::vector<uint8_t>& rgba, int width, int height) {
    return scaleDown(rgba, width, height, kPictureWidth, pictureHeight(width, height));
}

inline bool savePicture(const Picture& picture, const std::string& path) {
    eng::Image image{picture.width, picture.height, {}};
    image.rgba.reserve(picture.rgb.size() / 3 * 4);
    for (size_t i = 0; i < picture.rgb.size(); i += 3)
        image.rgba.insert(image.rgba.end(), {picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2], 255});
    return eng::imagecodec::encodeFile(path, image);
}

// False when the file is missing or not a picture.
inline bool loadPicture(const std::string& path, Picture& out) {
    eng::Image image;
    if (!eng::imagecodec::decodeFile(path, image)) return false;
    out = {image.width, image.height, {}};
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        out.rgb.insert(out.rgb.end(), {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]});
    return true;
}

// The metric: the mean absolute difference of the colour channels (0-255), and the share of pixels where some
// channel differs by more than kFarOff. Pictures of different sizes are as far apart as can be. A picture passes
// against another when the mean stays within kMaxMean and at most kMaxFarOff of its pixels are far off.
struct PictureDifference {
    static constexpr int kFarOff = 48;
    static constexpr double kMaxMean = 5.0;
    static constexpr double kMaxFarOff = 0.015;
    double mean = 255;
    double farOff = 1;
    bool passes() const { return mean <= kMaxMean && farOff <= kMaxFarOff; }
};

inline PictureDifference compare(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return {};
    double total = 0;
    size_t far = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int d = std::abs(a.rgb[i + c] - b.rgb[i + c]);
            total += d;
            worst = std::max(worst, d);
        }
        if (worst > PictureDifference::kFarOff) ++far;
    }
    const double pixels = static_cast<double>(a.rgb.size() / 3);
    return {total / (pixels * 3), static_cast<double>(far) / pixels};
}

// A frame whose game work landed a frame apart differs from the last run's in a few pixels: pictures within
// `noise` of each other and with no pixel far off count as the same when the references are rewritten.
inline bool looksTheSame(const Picture& a, const Picture& b, double noise) {
    const PictureDifference d = compare(a, b);
    return d.mean <= noise && d.farOff == 0;
}

// Writes `picture` unless the file already holds one that looks the same, so that a rewrite changes files only
// where what players see changed.
inline bool rewrite(const Picture& picture, const std::string& path) {
    Picture kept;
    if (loadPicture(path, kept) && looksTheSame(picture, kept, 0.05)) return true;
    return savePicture(picture, path);
}

}  // namespace brktest

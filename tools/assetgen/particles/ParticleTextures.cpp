/*
 * Computes white pictures whose alpha follows a formula. Each shape is a function of u and v
 * handed to paint, which visits the pixels, clamps the result and stores it. pictureByName maps a
 * name to its shape.
 */
#include "ParticleTextures.h"

#include <algorithm>
#include <cmath>

namespace particletex {

namespace {

// The buffer starts at 255 throughout, so only alpha needs writing. Shapes may return values
// outside 0 to 1.
template <typename Alpha>
Picture paint(int size, Alpha alpha) {
    Picture picture{size, std::vector<uint8_t>(size_t(size) * size * 4, 255)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pixel centres in [-1, 1] across the picture.
            const double u = (x + 0.5) / size * 2.0 - 1.0, v = (y + 0.5) / size * 2.0 - 1.0;
            const double a = std::clamp(alpha(u, v), 0.0, 1.0);
            picture.rgba[(size_t(y) * size + x) * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255.0));
        }
    }
    return picture;
}

// Smooth step from 1 at the centre to 0 at r = 1 and beyond, passing 0.5 at r = 0.5.
double smoothFall(double r) {
    const double t = std::clamp(1.0 - r, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace

Picture softDot(int size) {
    return paint(size, [](double u, double v) { return std::pow(smoothFall(std::hypot(u, v)), 1.5); });
}

Picture starGlint(int size) {
    return paint(size, [](double u, double v) {
        const double r = std::hypot(u, v);
        const double core = std::exp(-r * r * 60.0);
        const double halo = 0.35 * smoothFall(r * 1.6);
        // Each ray is a thin band across one axis times a fade along the other.
        const double rays = (std::exp(-std::fabs(v) * 40.0) * std::pow(smoothFall(std::fabs(u)), 2.0) +
                             std::exp(-std::fabs(u) * 40.0) * std::pow(smoothFall(std::fabs(v)), 2.0));
        // The last factor brings the glint to zero at the rim. At the centre the sum is 3.35,
        // which paint clamps to 1.
        return (core + halo + rays) * smoothFall(r);
    });
}

bool pictureByName(const std::string& name, int size, Picture& picture) {
    if (name == "dot") {
        picture = softDot(size);
    } else if (name == "star") {
        picture = starGlint(size);
    } else {
        return false;
    }
    return true;
}

}  // namespace particletex

// Procedural particle textures: white RGBA pictures whose alpha carries the shape, so the particle
// colours tint them. Pure computation; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace particletex {

struct Picture {
    int size = 0;               // square, size x size pixels
    std::vector<uint8_t> rgba;  // row by row, top row first
};

// A soft round dot fading smoothly to nothing at its rim (dust, embers).
Picture softDot(int size);
// A four-pointed glint: a bright core with thin rays along both axes (sparkles).
Picture starGlint(int size);

// Returns false for an unknown name.
bool pictureByName(const std::string& name, int size, Picture& picture);

}  // namespace particletex

// Encodes an 8-bit RGB picture as a PNG file in memory (zlib for the compressed data). Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devserver {

// rgb holds width * height * 3 bytes, rows top to bottom; "" when the sizes do not match.
std::string encodePng(int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace devserver

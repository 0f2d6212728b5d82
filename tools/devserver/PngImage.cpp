/*
 * Builds a PNG by putting a filter byte before each pixel row, compressing the rows as one zlib
 * stream and wrapping header, data and end marker in checksummed chunks.
 */
#include "PngImage.h"

#include <zlib.h>

namespace devserver {

namespace {

void putBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xff);
}

// The type must have four characters. The length counts the data alone, while the checksum covers
// type and data.
void putChunk(std::string& out, const char* type, const std::string& data) {
    putBigEndian(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    putBigEndian(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

std::string encodePng(int width, int height, const std::vector<uint8_t>& rgb) {
    // Multiplying as size_t keeps large dimensions from overflowing int. The check also guarantees
    // that the row copies below stay inside rgb.
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) return std::string();
    std::string header;
    putBigEndian(header, uint32_t(width));
    putBigEndian(header, uint32_t(height));
    header += char(8);               // bit depth
    header += char(2);               // colour type: RGB
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace

    std::string raw;
    size_t row = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // filter: none
        raw.append(reinterpret_cast<const char*>(rgb.data()) + y * row, row);
    }
    // compressBound gives the worst-case size; compress2 then replaces packedSize with the real
    // one, and the resize drops the unused tail.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return std::string();
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", std::string());
    return png;
}

}  // namespace devserver

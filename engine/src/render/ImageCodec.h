// Decoding (PNG and JPEG through SDL_image, WebP through libwebp, TIFF through libtiff) and encoding of picture files,
// as premultiplied RGBA bytes.
// Pure functions on their arguments: safe on any thread (the texture cache decodes on a worker).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // row 0 is the top row; premultiplied by alpha
};

namespace imagecodec {

// The only formats decoded, recognised by their first bytes (never by a file name).
enum class Format { None, Png, Jpeg, Webp, Tiff };
Format formatOf(const void* data, size_t size);

// False for bytes in none of those formats or that do not decode, for a header that claims more than 4096
// pixels on a side (or 16 Mi pixels in all), and for a PNG chunk longer than the bytes present: those are refused
// before the decoder allocates or reads anything.
// Files are read through FileUtils, so only regular files are decoded.
bool decodeFile(const std::string& path, Image& out);
bool decodeMemory(const void* data, size_t size, Image& out);
// The size a picture file's header gives, without decoding it; false for other files and sizes refused above.
bool fileSize(const std::string& path, int& width, int& height);
// Writes PNG, or JPEG when the name ends in .jpg/.jpeg (quality 90). Un-premultiplies on the way out.
bool encodeFile(const std::string& path, const Image& image);
// RGBA bytes with straight alpha become premultiplied in place, and back.
void premultiply(std::vector<uint8_t>& rgba);
void unpremultiply(std::vector<uint8_t>& rgba);

}  // namespace imagecodec
}  // namespace eng

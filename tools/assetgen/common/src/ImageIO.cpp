/*
 * Encodes images to bytes, puts them on disk and loads images back. PNG data is built in memory:
 * rows are filtered, compressed as one zlib stream and wrapped in chunks. JPEG data is produced by
 * SDL_image in a temporary file and read back. Both then go through writeFileIfChanged, which
 * compares them with the file already there, so the same bytes do not cause a rewrite.
 */
#include "assetgen/ImageIO.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace assetgen {
namespace {

// Most significant byte first, as PNG requires: 258 is written as 0, 0, 1, 2.
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

// The length counts the data only, while the CRC covers type and data; that is why `start` is
// taken after the length was written. Empty data is valid and gives a chunk of 12 bytes, as for
// IEND.
void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

// Picks whichever of left (a), above (b) and upper left (c) is closest to a + b - c. For a = 10, b
// = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and b wins. Ties must go to a,
// then b, then c, because decoders repeat the same choice.
int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Filters one row with each of the five PNG filters and keeps the one with the
// smallest sum of absolute values (the usual heuristic).
void filterRow(const unsigned char* row, const unsigned char* prev, int bytes, int bpp,
               std::vector<unsigned char>& out) {
    std::vector<unsigned char> best, trial(bytes);
    long bestScore = -1;
    for (int f = 0; f < 5; ++f) {
        long score = 0;
        for (int i = 0; i < bytes; ++i) {
            // Neighbours outside the picture count as 0. Stepping back by bpp compares each
            // channel with the same channel of the pixel to the left.
            int a = i >= bpp ? row[i - bpp] : 0, b = prev ? prev[i] : 0, c = (prev && i >= bpp) ? prev[i - bpp] : 0;
            int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : paeth(a, b, c);
            // The difference wraps modulo 256 and the decoder's addition wraps back. A byte of 5
            // predicted as 10 is stored as 251 and scores 5, its distance from zero.
            trial[i] = static_cast<unsigned char>(row[i] - pred);
            score += trial[i] < 128 ? trial[i] : 256 - trial[i];
        }
        // The strict comparison keeps the lower filter number on a tie. The type byte goes in
        // front after the copy, so `best` is bytes + 1 long, the layout PNG expects for a row.
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = trial;
            best.insert(best.begin(), static_cast<unsigned char>(f));
        }
    }
    out.insert(out.end(), best.begin(), best.end());
}

}  // namespace

bool encodePng(const Image& img, std::vector<unsigned char>& out) {
    out.clear();
    // Rejects a pixel buffer that does not match the dimensions, which the row loops below would
    // otherwise read past. `out` has already been cleared by then.
    if (img.empty() || img.rgba.size() != static_cast<std::size_t>(img.width) * img.height * 4) return false;
    bool opaque = true;
    // Stops at the first pixel that is not fully opaque; one is enough to need the alpha channel.
    for (std::size_t i = 3; i < img.rgba.size() && opaque; i += 4) opaque = img.rgba[i] == 255;
    const int bpp = opaque ? 3 : 4, rowBytes = img.width * bpp;
    std::vector<unsigned char> raw, prev, cur(rowBytes);
    raw.reserve(static_cast<std::size_t>(rowBytes + 1) * img.height);
    for (int y = 0; y < img.height; ++y) {
        const std::uint8_t* src = img.pixel(0, y);
        for (int x = 0; x < img.width; ++x)
            for (int c = 0; c < bpp; ++c) cur[x * bpp + c] = src[x * 4 + c];
        filterRow(cur.data(), prev.empty() ? nullptr : prev.data(), rowBytes, bpp, raw);
        // Prediction works on unfiltered bytes, so the raw row is kept, not what filterRow
        // appended.
        prev = cur;
    }
    // compressBound gives the worst-case size. compress2 then overwrites packedSize with the real
    // length, and the resize below cuts off the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
    packed.resize(packedSize);

    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(signature, signature + 8);
    std::vector<unsigned char> header;
    put32(header, static_cast<std::uint32_t>(img.width));
    put32(header, static_cast<std::uint32_t>(img.height));
    header.push_back(8);                     // bit depth
    header.push_back(opaque ? 2 : 6);        // colour type: RGB or RGBA
    header.insert(header.end(), {0, 0, 0});  // deflate, adaptive filtering, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return true;
}

bool writeFileIfChanged(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    {
        // A missing or unreadable old file simply leads to a write. The enclosing block closes
        // this stream before the rename further down.
        std::ifstream old(path, std::ios::binary);
        if (old) {
            std::vector<unsigned char> existing((std::istreambuf_iterator<char>(old)),
                                                std::istreambuf_iterator<char>());
            if (existing == bytes) {
                // Same bytes: keep the file but mark it fresh so build steps see it as up to date.
                std::error_code ec;
                // A failure to update the time is ignored, because the content is already right.
                std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
                return true;
            }
        }
    }
    // The temporary file sits beside the target, so the rename stays within one folder and the
    // target is replaced only once all bytes are written.
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        // Flushing inside the condition reports errors of buffered data, such as a full disk,
        // which the destructor would swallow.
        if (!f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
            !f.flush()) {
            error = "cannot write " + tmp;
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path;
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool writePng(const Image& img, const std::string& path, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!encodePng(img, bytes)) {
        error = "cannot encode an empty or malformed image as PNG";
        return false;
    }
    return writeFileIfChanged(path, bytes, error);
}

// Blends the picture onto the background, lets SDL_image encode it and clamps quality to 1-100.
// The encoder writes to a file, so the result is read back to compare it with the existing output.
bool writeJpeg(const Image& img, const std::string& path, int quality, std::string& error, unsigned background) {
    if (img.empty()) {
        error = "cannot encode an empty image as JPEG";
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, img.width, img.height, 24, SDL_PIXELFORMAT_RGB24);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    const int bg[3] = {static_cast<int>(background >> 16 & 0xFF), static_cast<int>(background >> 8 & 0xFF),
                       static_cast<int>(background & 0xFF)};
    for (int y = 0; y < img.height; ++y) {
        unsigned char* row =
            static_cast<unsigned char*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch;
        for (int x = 0; x < img.width; ++x) {
            const std::uint8_t* p = img.pixel(x, y);
            // Weighted mean of colour and background; adding 127 rounds to nearest. Colour 200 at
            // alpha 128 over black gives (25600 + 127) / 255 = 100.
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = static_cast<unsigned char>((p[c] * p[3] + bg[c] * (255 - p[3]) + 127) / 255);
        }
    }
    std::string tmp = path + ".tmp";
    int rc = IMG_SaveJPG(surface, tmp.c_str(), quality < 1 ? 1 : quality > 100 ? 100 : quality);
    SDL_FreeSurface(surface);
    if (rc != 0) {
        error = std::string("JPEG encoding failed: ") + IMG_GetError();
        std::remove(tmp.c_str());
        return false;
    }
    std::ifstream f(tmp, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    f.close();
    // writeFileIfChanged uses the same temporary name, so this file is closed and removed before
    // the call.
    std::remove(tmp.c_str());
    return writeFileIfChanged(path, bytes, error);
}

// `out` is reset first and assigned only at the end, so a failed load leaves it empty.
bool readImage(const std::string& path, Image& out, std::string& error) {
    out = Image();
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = path + ": " + IMG_GetError();
        return false;
    }
    // RGBA32 means the byte order R, G, B, A on any endianness, which is the layout Image uses.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = path + ": " + SDL_GetError();
        return false;
    }
    Image img(rgba->w, rgba->h);
    // Copied row by row because the surface's pitch may be larger than width * 4.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(img.pixel(0, y),
                    static_cast<unsigned char*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    out = std::move(img);
    return true;
}

}  // namespace assetgen

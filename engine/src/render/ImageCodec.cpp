/*
 * Turns picture bytes into premultiplied RGBA and writes such pictures back to files. decodeMemory
 * recognises the format by its first bytes, takes the size from the header and checks it against
 * the limits before a decoder is asked for pixels. PNG and JPEG then go through an SDL surface,
 * WebP and TIFF through decodeOwn, which refuses both when BRK_WEBP_TIFF is off. Each route ends
 * with row 0 on top and colours premultiplied; encodeFile undoes the premultiplying on a copy.
 */
#include "render/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#if BRK_WEBP_TIFF
#include <tiffio.h>
#include <webp/decode.h>
#endif

#include <algorithm>
#include <cstring>

#include "eng/base/FileUtils.h"

namespace eng::imagecodec {

namespace {

// A header may claim any size, and the decoder would allocate it before finding the data short; no picture of
// this game comes near these.
constexpr uint32_t kMaxSide = 4096;
// Exactly 4096 x 4096, so a picture at the limit on both sides still passes.
constexpr uint64_t kMaxPixels = uint64_t{16} << 20;

uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
// Put together byte by byte, so neither the alignment of the data nor the machine's byte order
// matters: 00 00 01 2C gives 300.
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }

bool isFrameHeader(uint8_t marker) {
    // SOF0..SOF15 less DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments from just after SOI up to the frame header.
bool jpegSize(const uint8_t* data, size_t size, uint32_t& w, uint32_t& h) {
    size_t at = 2;
    for (;;) {
        // Each round must find a marker here and then moves on by at least one byte, so the walk
        // ends at the frame header or at the end of the data.
        if (at + 2 > size || data[at] != 0xFF) return false;
        uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            at += 1;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length follows
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // image ended or data began without a frame header
        if (at + 4 > size) return false;
        uint32_t length = be16(data + at + 2);
        // The length counts its own two bytes, so less than 2 is malformed. A segment of length 16
        // at offset 2 puts the next marker at 2 + 2 + 16 = 20.
        if (length < 2) return false;
        if (isFrameHeader(marker)) {
            // Marker, length and precision take five bytes, then come the height and the width,
            // two bytes each and in that order.
            if (at + 9 > size) return false;
            h = be16(data + at + 5);
            w = be16(data + at + 7);
            return true;
        }
        at += 2 + length;
    }
}

// Every chunk's length, from the signature to IEND (or to the last byte), within the bytes present: the decoder
// would otherwise go on reading a chunk that claims gigabytes, one short read after another.
bool pngChunksFit(const uint8_t* data, size_t size) {
    // Length, type, data, checksum; a length is at most 2^31 - 1.
    for (size_t at = 8; at < size;) {
        // The 12 bytes are the chunk's length, type and checksum. Once they are known to be there,
        // size - at - 12 cannot wrap below zero, so the next test compares without overflow.
        if (size - at < 12) return false;
        const uint32_t length = be32(data + at);
        if (length > 0x7FFFFFFFu || length > size - at - 12) return false;
        // Bytes after IEND are not looked at.
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        // The first chunk, IHDR with 13 bytes of data, takes the walk from 8 to 33.
        at += 12 + static_cast<size_t>(length);
    }
    return true;
}
#if BRK_WEBP_TIFF
// A TIFF read from memory; libtiff's messages are dropped, since a bad file is an outcome, not news.
class TiffReader {
public:
    // The bytes are borrowed and must outlive the reader. When opening fails _tiff stays null, and
    // size and decode then return false.
    TiffReader(const uint8_t* data, size_t size) : _data(data), _size(size) {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options) return;
        // Caps any single allocation of libtiff at 64 MiB, the RGBA size of the largest picture
        // accepted.
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxPixels * 4));
        TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
        // "m": read through the procedures below, never a mapping.
        _tiff = TIFFClientOpenExt("picture", "rm", this, read, write, seek, close, size_, map, unmap, options);
        TIFFOpenOptionsFree(options);
    }
    ~TiffReader() {
        if (_tiff) TIFFClose(_tiff);
    }
    // libtiff holds this object's address as its handle, and the destructor closes the file, so
    // there must be no second copy.
    TiffReader(const TiffReader&) = delete;
    TiffReader& operator=(const TiffReader&) = delete;

    bool size(uint32_t& w, uint32_t& h) const {
        return _tiff && TIFFGetField(_tiff, TIFFTAG_IMAGEWIDTH, &w) == 1 &&
               TIFFGetField(_tiff, TIFFTAG_IMAGELENGTH, &h) == 1;
    }
    // The first picture of the file, premultiplied (libtiff's RGBA reading premultiplies straight alpha).
    bool decode(uint32_t w, uint32_t h, Image& out) const {
        // The caller has checked w and h against the limits, since this is allocated before
        // anything is read.
        std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
        // The final 0 lets libtiff carry on after a read error instead of stopping at the first.
        if (!_tiff || TIFFReadRGBAImageOriented(_tiff, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) != 1) return false;
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);
        out.rgba.resize(raster.size() * 4);
        for (size_t i = 0; i < raster.size(); ++i) {
            // The macros take each channel out of the packed pixel, so the byte order written is
            // R, G, B, A on any machine.
            out.rgba[i * 4] = static_cast<uint8_t>(TIFFGetR(raster[i]));
            out.rgba[i * 4 + 1] = static_cast<uint8_t>(TIFFGetG(raster[i]));
            out.rgba[i * 4 + 2] = static_cast<uint8_t>(TIFFGetB(raster[i]));
            out.rgba[i * 4 + 3] = static_cast<uint8_t>(TIFFGetA(raster[i]));
        }
        return true;
    }

private:
    static TiffReader& self(thandle_t handle) { return *static_cast<TiffReader*>(handle); }
    // Returning 1 tells libtiff that the message is dealt with, so its global handlers are not
    // called as well.
    static int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }
    static tmsize_t read(thandle_t handle, void* out, tmsize_t n) {
        TiffReader& r = self(handle);
        if (n <= 0 || r._at >= r._size) return 0;
        // A read that runs past the end is cut short, and the count returned tells libtiff so.
        size_t count = std::min(static_cast<size_t>(n), r._size - r._at);
        std::memcpy(out, r._data + r._at, count);
        r._at += count;
        return static_cast<tmsize_t>(count);
    }
    static tmsize_t write(thandle_t, void*, tmsize_t) { return -1; }
    static toff_t seek(thandle_t handle, toff_t offset, int whence) {
        TiffReader& r = self(handle);
        uint64_t base = whence == SEEK_CUR ? r._at : whence == SEEK_END ? r._size : 0;
        uint64_t to =
            base + offset;  // unsigned: a step back wraps round to its place, one before the start past the end
        // The end itself is a valid position. A refused seek leaves _at where it was: from 4, a
        // step of -8 wraps to a huge number and is refused; from 100 it gives 92.
        if (to > r._size) return static_cast<toff_t>(-1);
        r._at = static_cast<size_t>(to);
        return to;
    }
    static int close(thandle_t) { return 0; }
    static toff_t size_(thandle_t handle) { return self(handle)._size; }
    // 0 means that no mapping is available.
    static int map(thandle_t, void**, toff_t*) { return 0; }
    static void unmap(thandle_t, void*, toff_t) {}

    const uint8_t* _data;
    size_t _size;
    // Stays within 0 to _size, so that read can subtract it from _size.
    size_t _at = 0;
    TIFF* _tiff = nullptr;
};
#endif

// The dimensions the header claims; false for a header that says nothing.
bool headerSize(Format format, const uint8_t* data, size_t size, uint32_t& w, uint32_t& h) {
    if (format == Format::Png) {
        // Signature 8, chunk length 4, "IHDR" 4, then width at 16 and height at 20: 24 bytes in
        // all.
        if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
        w = be32(data + 16);
        h = be32(data + 20);
        return true;
    }
    if (format == Format::Jpeg) return jpegSize(data, size, w, h);
#if BRK_WEBP_TIFF
    int width = 0, height = 0;
    if (format == Format::Webp && WebPGetInfo(data, size, &width, &height)) {
        w = static_cast<uint32_t>(width);
        h = static_cast<uint32_t>(height);
        return true;
    }
    if (format == Format::Tiff) return TiffReader(data, size).size(w, h);
#endif
    return false;
}

// Formats that SDL_image does not read here; the size is already checked.
bool decodeOwn(Format format, const uint8_t* data, size_t size, uint32_t w, uint32_t h, Image& out) {
#if BRK_WEBP_TIFF
    if (format == Format::Tiff) return TiffReader(data, size).decode(w, h, out);
    int width = 0, height = 0;
    uint8_t* rgba = format == Format::Webp ? WebPDecodeRGBA(data, size, &width, &height) : nullptr;
    if (!rgba) return false;
    // The limits were checked against w and h, so a decoded picture of another size is refused.
    bool sized = static_cast<uint32_t>(width) == w && static_cast<uint32_t>(height) == h;
    if (sized) {
        out.width = width;
        out.height = height;
        out.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
        premultiply(out.rgba);
    }
    // The buffer belongs to libwebp and is released whether or not the picture was taken.
    WebPFree(rgba);
    return sized;
#else
    (void)format, (void)data, (void)size, (void)w, (void)h, (void)out;
    return false;
#endif
}

// Takes over the loaded surface and frees it on every path; a null one, from a failed load, gives
// false.
bool fromSurface(SDL_Surface* loaded, Image& out) {
    if (!loaded) return false;
    // RGBA32 names the order of the bytes in memory, R first, whatever the machine's byte order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Row by row, because the surface's pitch may be wider than its width times 4, while Image has
    // no padding.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.rgba.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    premultiply(out.rgba);
    return out.width > 0 && out.height > 0;
}

}  // namespace

// Each size test comes before its comparison, so short data is never read past its end.
Format formatOf(const void* data, size_t size) {
    const auto* b = static_cast<const uint8_t*>(data);
    if (!b) return Format::None;
    if (size >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return Format::Png;
    if (size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Format::Jpeg;
    if (size >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0) return Format::Webp;
    // Either byte order of classic TIFF; a BigTIFF file has 43 where these have 42 ('*') and gives
    // None.
    if (size >= 4 && (std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0)) return Format::Tiff;
    return Format::None;
}

bool decodeFile(const std::string& path, Image& out) {
    if (path.empty()) return false;
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(path);
    return decodeMemory(bytes.data(), bytes.size(), out);
}

bool decodeMemory(const void* data, size_t size, Image& out) {
    Format format = formatOf(data, size);
    // SDL_RWFromConstMem below takes the size as an int.
    if (format == Format::None || size > static_cast<size_t>(INT32_MAX)) return false;
    uint32_t w = 0, h = 0;
    if (!headerSize(format, static_cast<const uint8_t*>(data), size, w, h) || w == 0 || h == 0 || w > kMaxSide ||
        h > kMaxSide || static_cast<uint64_t>(w) * h > kMaxPixels)
        return false;
    if (format == Format::Png && !pngChunksFit(static_cast<const uint8_t*>(data), size)) return false;
    if (format == Format::Webp || format == Format::Tiff)
        return decodeOwn(format, static_cast<const uint8_t*>(data), size, w, h, out);
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    SDL_Surface* loaded = format == Format::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    // The surface has its own pixels, so the reader over the caller's bytes can go now.
    SDL_RWclose(rw);
    // The decoder's own size, whatever the header said.
    if (loaded && (static_cast<uint32_t>(loaded->w) > kMaxSide || static_cast<uint32_t>(loaded->h) > kMaxSide)) {
        SDL_FreeSurface(loaded);
        return false;
    }
    return fromSurface(loaded, out);
}

// Reads the whole file but looks only at its header. The total needs no test of its own, since two
// sides within 4096 cannot exceed 16 Mi pixels. width and height are left alone on failure.
bool fileSize(const std::string& path, int& width, int& height) {
    if (path.empty()) return false;
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(path);
    uint32_t w = 0, h = 0;
    if (!headerSize(formatOf(bytes.data(), bytes.size()), bytes.data(), bytes.size(), w, h) || w == 0 || h == 0 ||
        w > kMaxSide || h > kMaxSide)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Works on its own lower-cased copy, so "A.JPG" matches ".jpg"; the suffix must be given in lower
// case.
static bool endsWith(std::string s, const char* suffix) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool encodeFile(const std::string& path, const Image& image) {
    // The byte count must match the sides, because SDL reads height rows of width * 4 bytes from
    // the buffer.
    if (path.empty() || image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        return false;
    std::vector<uint8_t> straight = image.rgba;
    unpremultiply(straight);
    // The surface only points at straight's bytes, so that vector must live until the surface is
    // freed.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(straight.data(), image.width, image.height, 32, image.width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    int rc;
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg"))
        rc = IMG_SaveJPG(s, path.c_str(), 90);
    else
        rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return rc == 0;
}

void premultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        if (a == 255) continue;
        // Adding 127 rounds to the nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        for (int k = 0; k < 3; ++k) rgba[i + k] = static_cast<uint8_t>((rgba[i + k] * a + 127) / 255);
    }
}

// Not an exact inverse: 100 at alpha 128 gives (25500 + 64) / 128 = 199, where premultiply may
// have started from 200. At alpha 0 the colour is gone and becomes 0. The cap at 255 is for
// colours above their alpha: 130 at alpha 128 would give 259.
void unpremultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k)
            rgba[i + k] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (rgba[i + k] * 255 + a / 2) / a));
    }
}

}  // namespace eng::imagecodec

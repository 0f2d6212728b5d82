#include "render/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

namespace eng::imagecodec {

static bool fromSurface(SDL_Surface* loaded, Image& out) {
    if (!loaded) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.rgba.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    premultiply(out.rgba);
    return out.width > 0 && out.height > 0;
}

bool decodeFile(const std::string& path, Image& out) {
    if (path.empty()) return false;
    return fromSurface(IMG_Load(path.c_str()), out);
}

bool decodeMemory(const void* data, size_t size, Image& out) {
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    return fromSurface(IMG_Load_RW(rw, 1), out);
}

static bool endsWith(std::string s, const char* suffix) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool encodeFile(const std::string& path, const Image& image) {
    if (path.empty() || image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        return false;
    std::vector<uint8_t> straight = image.rgba;
    unpremultiply(straight);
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
        for (int k = 0; k < 3; ++k) rgba[i + k] = static_cast<uint8_t>((rgba[i + k] * a + 127) / 255);
    }
}

void unpremultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k)
            rgba[i + k] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (rgba[i + k] * 255 + a / 2) / a));
    }
}

}  // namespace eng::imagecodec

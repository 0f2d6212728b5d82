#include "render/TextRasterizer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>

namespace eng::textraster {

namespace {

// The largest texture side, and the most pixels one label's picture may take (64 MiB of RGBA).
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{16} << 20;

// Open fonts at most: each holds its file open and its glyph caches; labels use a handful of files and sizes.
constexpr size_t kMaxOpenFonts = 24;

struct OpenFont {
    TTF_Font* font;
    uint64_t lastUse;
};

std::map<std::pair<std::string, int>, OpenFont>& fonts() {
    static std::map<std::pair<std::string, int>, OpenFont> cache;
    return cache;
}

TTF_Font* openFont(const TextStyle& style) {
    static uint64_t uses = 0;
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) return nullptr;
        // Registered after the cache exists, so it runs before the cache is destroyed.
        static const bool closedAtExit = (fonts(), std::atexit(closeFonts) == 0);
        (void)closedAtExit;
    }
    int size = std::clamp(style.pixelSize, 1, 512);
    auto key = std::make_pair(style.fontFile, size);
    auto& cache = fonts();
    auto it = cache.find(key);
    if (it != cache.end()) {
        it->second.lastUse = ++uses;
        return it->second.font;
    }
    TTF_Font* font = TTF_OpenFont(style.fontFile.c_str(), size);
    if (!font) return nullptr;  // failures are not cached: a missing file may appear later
    if (cache.size() >= kMaxOpenFonts) {
        auto oldest = std::min_element(cache.begin(), cache.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        TTF_CloseFont(oldest->second.font);
        cache.erase(oldest);
    }
    cache[key] = {font, ++uses};
    return font;
}

void applyStyle(TTF_Font* font, const TextStyle& style) {
    int flags = TTF_STYLE_NORMAL;
    if (style.bold) flags |= TTF_STYLE_BOLD;
    if (style.italics) flags |= TTF_STYLE_ITALIC;
    if (style.underline) flags |= TTF_STYLE_UNDERLINE;
    if (style.strikethrough) flags |= TTF_STYLE_STRIKETHROUGH;
    if (TTF_GetFontStyle(font) != flags) TTF_SetFontStyle(font, flags);
}

int widthOf(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

size_t utf8Next(const std::string& s, size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// The bytes of `s` from `at` that can matter for one line of `maxWidth` pixels: a glyph is at least a pixel
// wide, and a UTF-8 character at most four bytes. Measuring only this window keeps long texts linear.
std::string window(const std::string& s, size_t at, float maxWidth) {
    size_t bytes = static_cast<size_t>(std::min(maxWidth, static_cast<float>(kMaxSide))) * 4 + 8;
    size_t end = at + std::min(bytes, s.size() - at);
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
    return s.substr(at, end - at);
}

// The bytes of `s` that fit in `maxWidth` pixels, whole characters only.
size_t fittingBytes(TTF_Font* font, const std::string& s, float maxWidth) {
    int extent = 0, count = 0;  // count: characters of the longest prefix that fits
    TTF_MeasureUTF8(font, s.c_str(), static_cast<int>(maxWidth), &extent, &count);
    size_t fit = 0;
    for (int c = 0; c < count && fit < s.size(); ++c) fit = utf8Next(s, fit);
    return fit;
}

// The longest prefix of `line` no wider than `maxWidth` pixels, found by halving: the font library and this file
// may count the characters of damaged UTF-8 differently, so the width itself decides.
size_t clipBytes(TTF_Font* font, const std::string& line, int maxWidth) {
    size_t low = 0, high = line.size();
    while (low < high) {
        size_t middle = (low + high + 1) / 2;
        if (widthOf(font, line.substr(0, middle)) <= maxWidth)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// Greedy wrapping of one paragraph: break after the last space that fits, or inside a word too long alone.
// Stops once `out` holds maxLines lines.
void wrapParagraph(TTF_Font* font, const std::string& para, float maxWidth, size_t maxLines,
                   std::vector<std::string>& out) {
    size_t at = 0;
    while (at < para.size() && out.size() < maxLines) {
        std::string rest = window(para, at, maxWidth);
        size_t fit = fittingBytes(font, rest, maxWidth);
        if (fit == rest.size() && at + rest.size() == para.size()) {
            out.push_back(rest);
            return;
        }
        size_t cut = fit;
        size_t space = rest.rfind(' ', fit);
        if (space != std::string::npos && space > 0) cut = space;
        if (cut == 0) cut = utf8Next(rest, 0);  // not even one character fits: place it anyway
        out.push_back(rest.substr(0, cut));
        at += cut;
        while (at < para.size() && para[at] == ' ') ++at;
    }
}

std::vector<std::string> layout(TTF_Font* font, const std::string& text, const TextStyle& style, size_t maxLines) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (lines.size() < maxLines) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (style.maxLineWidth > 0 && !para.empty())
            wrapParagraph(font, para, style.maxLineWidth, maxLines, lines);
        else
            lines.push_back(para);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Lays the coverage (alpha) of one rendered line of 32-bit pixels into `out` with its top left corner at (x0, y0),
// the stronger coverage kept where lines overlap; what falls outside the picture is left out. Out of line, so that
// the fuzzing build can leave this per-pixel loop without coverage callbacks.
[[gnu::noinline]] void blendLine(const SDL_Surface& line, int x0, int y0, Image& out) {
    const int left = std::max(0, -x0), right = std::min(line.w, out.width - x0);
    const int rows = std::min(line.h, out.height - y0);
    // The byte of a pixel in memory that holds its alpha.
    const int alphaByte = SDL_BYTEORDER == SDL_LIL_ENDIAN ? line.format->Ashift / 8 : 3 - line.format->Ashift / 8;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* src = static_cast<const uint8_t*>(line.pixels) + static_cast<size_t>(y) * line.pitch;
        uint8_t* dst = &out.rgba[static_cast<size_t>(y0 + y) * out.width * 4];
        for (int x = left; x < right; ++x) {
            uint8_t* d = dst + static_cast<size_t>(x0 + x) * 4;
            const uint8_t alpha = src[static_cast<size_t>(x) * 4 + alphaByte];
            d[0] = d[1] = d[2] = d[3] = alpha > d[3] ? alpha : d[3];
        }
    }
}

}  // namespace

int lineWidth(const std::string& text, const TextStyle& style) {
    TTF_Font* font = openFont(style);
    if (!font) return 0;
    applyStyle(font, style);
    return widthOf(font, text);
}

int lineHeight(const TextStyle& style) {
    TTF_Font* font = openFont(style);
    return font ? TTF_FontLineSkip(font) : 0;
}

bool render(const std::string& text, const TextStyle& style, Image& out, int* lineCount) {
    out = Image();
    if (lineCount) *lineCount = 0;
    if (text.empty()) return false;
    TTF_Font* font = openFont(style);
    if (!font) return false;
    applyStyle(font, style);
    int skip = TTF_FontLineSkip(font), height = TTF_FontHeight(font);
    if (skip <= 0 || height <= 0) return false;
    // Text past the largest picture is clipped: lines below it are never laid out, a line is cut at its width,
    // and the lines stop where the picture would pass its pixel budget.
    float wrap = std::min(style.maxLineWidth, static_cast<float>(kMaxSide));
    int maxWidth = wrap > 0 ? static_cast<int>(wrap) : kMaxSide;
    size_t maxLines = static_cast<size_t>(std::max(1, (kMaxSide - height) / skip + 1));
    std::vector<std::string> lines = layout(font, text, style, maxLines);
    std::vector<SDL_Surface*> rendered;
    int width = wrap > 0 ? static_cast<int>(wrap) : 0;
    for (std::string& line : lines) {
        if (line.size() > static_cast<size_t>(maxWidth) * 4 + 8) line = window(line, 0, static_cast<float>(maxWidth));
        if (widthOf(font, line) > maxWidth) line.resize(clipBytes(font, line, maxWidth));
        SDL_Surface* s =
            line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
        // The font library draws 32-bit pixels with alpha, whose coverage is read from them as they are.
        if (s && (s->format->BytesPerPixel != 4 || s->format->Amask == 0)) {
            SDL_FreeSurface(s);
            s = nullptr;
        }
        int wider = std::min(kMaxSide, std::max(width, s ? s->w : 0));
        int64_t taller = int64_t{skip} * static_cast<int64_t>(rendered.size()) + height;
        if (!rendered.empty() && int64_t{wider} * taller > kMaxPixels) {
            SDL_FreeSurface(s);
            break;
        }
        rendered.push_back(s);
        width = wider;
    }
    lines.resize(rendered.size());
    if (lineCount) *lineCount = static_cast<int>(lines.size());
    int total = skip * static_cast<int>(lines.size() - 1) + height;
    if (width <= 0 || total <= 0) {
        for (SDL_Surface* s : rendered) SDL_FreeSurface(s);
        return false;
    }
    out.width = width;
    out.height = total;
    out.rgba.assign(static_cast<size_t>(width) * total * 4, 0);
    for (size_t i = 0; i < rendered.size(); ++i) {
        SDL_Surface* s = rendered[i];
        if (!s) continue;
        int x0 = style.hAlign == 1 ? (width - s->w) / 2 : style.hAlign == 2 ? width - s->w : 0;
        SDL_LockSurface(s);
        blendLine(*s, x0, static_cast<int>(i) * skip, out);
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    return true;
}

void closeFonts() {
    for (auto& entry : fonts()) TTF_CloseFont(entry.second.font);
    fonts().clear();
    if (TTF_WasInit()) TTF_Quit();
}

size_t openFontCount() { return fonts().size(); }

}  // namespace eng::textraster

#include "render/TextRasterizer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <map>

namespace eng::textraster {

namespace {

std::map<std::pair<std::string, int>, TTF_Font*>& fonts() {
    static std::map<std::pair<std::string, int>, TTF_Font*> cache;
    return cache;
}

TTF_Font* openFont(const TextStyle& style) {
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    int size = std::clamp(style.pixelSize, 1, 512);
    auto key = std::make_pair(style.fontFile, size);
    auto& cache = fonts();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(style.fontFile.c_str(), size);
    if (font) cache[key] = font;  // failures are not cached: a missing file may appear later
    if (!font) return nullptr;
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

// Greedy wrapping of one paragraph: break after the last space that fits, or inside a word too long alone.
void wrapParagraph(TTF_Font* font, const std::string& para, float maxWidth, std::vector<std::string>& out) {
    std::string rest = para;
    while (!rest.empty()) {
        if (widthOf(font, rest) <= maxWidth) {
            out.push_back(rest);
            return;
        }
        int extent = 0, count = 0;  // count: characters of the longest prefix that fits
        TTF_MeasureUTF8(font, rest.c_str(), static_cast<int>(maxWidth), &extent, &count);
        size_t fit = 0;
        for (int c = 0; c < count && fit < rest.size(); ++c) fit = utf8Next(rest, fit);
        size_t cut = fit;
        size_t space = rest.rfind(' ', fit);
        if (space != std::string::npos && space > 0 && fit < rest.size()) cut = space;
        if (cut == 0) cut = utf8Next(rest, 0);  // not even one character fits: place it anyway
        out.push_back(rest.substr(0, cut));
        size_t next = cut;
        while (next < rest.size() && rest[next] == ' ') ++next;
        rest = rest.substr(next);
    }
}

}  // namespace

std::vector<std::string> layoutLines(const std::string& text, const TextStyle& style) {
    std::vector<std::string> lines;
    TTF_Font* font = openFont(style);
    if (!font) return lines;
    applyStyle(font, style);
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (style.maxLineWidth > 0 && !para.empty())
            wrapParagraph(font, para, style.maxLineWidth, lines);
        else
            lines.push_back(para);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

int lineHeight(const TextStyle& style) {
    TTF_Font* font = openFont(style);
    return font ? TTF_FontLineSkip(font) : 0;
}

bool render(const std::string& text, const TextStyle& style, Image& out) {
    out = Image();
    if (text.empty()) return false;
    TTF_Font* font = openFont(style);
    if (!font) return false;
    std::vector<std::string> lines = layoutLines(text, style);
    applyStyle(font, style);
    int skip = TTF_FontLineSkip(font), height = TTF_FontHeight(font);
    std::vector<SDL_Surface*> rendered;
    int width = 0;
    for (const auto& line : lines) {
        SDL_Surface* s =
            line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
        SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (s) SDL_FreeSurface(s);
        rendered.push_back(argb);
        if (argb) width = std::max(width, argb->w);
    }
    if (style.maxLineWidth > 0) width = std::max(width, static_cast<int>(style.maxLineWidth));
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
        int y0 = static_cast<int>(i) * skip;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h && y0 + y < total; ++y) {
            const uint8_t* src = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                int dx = x0 + x;
                if (dx < 0 || dx >= width) continue;
                uint8_t a = src[x * 4 + 3];
                uint8_t* d = &out.rgba[(static_cast<size_t>(y0 + y) * width + dx) * 4];
                uint8_t v = std::max(d[3], a);
                d[0] = d[1] = d[2] = d[3] = v;
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    return true;
}

void closeFonts() {
    for (auto& entry : fonts()) TTF_CloseFont(entry.second);
    fonts().clear();
}

}  // namespace eng::textraster

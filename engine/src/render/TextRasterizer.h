// Lays out and rasterises text with SDL_ttf: wrapping to a width, horizontal alignment, bold, italics,
// underline and strikethrough. Produces white glyphs (premultiplied), tinted later by the label's colours.
// Fonts are opened once per file and size and kept open, the most recently used 24 of them; the rest close at
// exit. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "render/ImageCodec.h"

namespace eng {

struct TextStyle {
    std::string fontFile;
    int pixelSize = 12;
    bool bold = false, italics = false, underline = false, strikethrough = false;
    float maxLineWidth = 0;  // pixels; 0 = no wrapping
    int hAlign = 0;          // 0 left, 1 centre, 2 right
};

namespace textraster {

// The width in pixels of `text` as one line; 0 when the font cannot be opened.
int lineWidth(const std::string& text, const TextStyle& style);
// Renders the lines one under the other; the picture is as wide as the widest line (or maxLineWidth when
// set). A text larger than a texture may be (16,384 pixels a side, 16 Mi pixels in all) is clipped: lines
// past the bottom are left out and lines are cut at the right. `lineCount` receives the lines drawn.
// False (and an empty image) for empty text or when the font cannot be opened.
bool render(const std::string& text, const TextStyle& style, Image& out, int* lineCount = nullptr);
int lineHeight(const TextStyle& style);
// Closes the cached fonts and the font library (at exit; the next text opens them again).
void closeFonts();
size_t openFontCount();

}  // namespace textraster
}  // namespace eng

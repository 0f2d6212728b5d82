// Fuzzes plain labels with arbitrary text (UTF-8 or not, new lines, very long lines): a label of every kind
// lays out, its picture fits a texture, and it draws.
#include "eng/scene/Label.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "eng/base/AutoreleasePool.h"
#include "eng/scene/Sprite.h"
#include "eng/scene/Texture2D.h"
#include "render/TextRasterizer.h"

// The fonts stay open for the process; closed before their cache goes at exit, they are no leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::textraster::closeFonts();
    std::atexit(eng::textraster::closeFonts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    // The first byte picks the wrapping width and the size; the rest is the text.
    const float widths[] = {0.f, 1.f, 120.f, 600.f};
    float width = widths[data[0] & 3];
    float fontSize = 4.f + static_cast<float>((data[0] >> 2) & 63);
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    eng::Label* ttf = eng::Label::createWithTTF(eng::TTFConfig("no-such-font.ttf", fontSize), text,
                                                eng::TextHAlignment::CENTER, width);
    eng::Label* system = eng::Label::createWithSystemFont(text, "Arial", fontSize, eng::Size(width, 0));
    for (eng::Label* label : {ttf, system}) {
        if (!label) std::abort();
        if (eng::Sprite* sprite = label->getTextSprite()) {
            eng::Texture2D* texture = sprite->getTexture();
            if (!texture || texture->getPixelsWide() > 16384 || texture->getPixelsHigh() > 16384 ||
                int64_t{texture->getPixelsWide()} * texture->getPixelsHigh() > (int64_t{16} << 20))
                std::abort();
        }
        label->measureLine(text);
    }
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}

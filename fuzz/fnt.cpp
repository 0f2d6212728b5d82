// Fuzzes the bitmap-font reader: any .fnt text gives null or a font whose glyphs all lie inside their page.
// The one page file that exists is "digits.png" (64 x 16) in a folder of its own.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/entry.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/scene/TextureCache.h"
#include "scene/BitmapFont.h"

namespace {

constexpr int kWidth = 64, kHeight = 16;

// The page image on disk (so the name resolves) and in the texture cache (so nothing decodes it).
std::string makeFolder() {
    std::string folder = "/dev/shm/brk-fuzz-fnt-" + std::to_string(getpid()) + "/";
    entry::createFolder(folder);
    entry::writeFile(folder + "digits.png", "", 0);
    std::vector<uint8_t> pixels(kWidth * kHeight * 4, 0xff);
    eng::TextureCache::getInstance()->addImage(eng::Texture2D::createWithPixels(pixels.data(), kWidth, kHeight, true),
                                               folder + "digits.png");
    eng::AutoreleasePool::getInstance()->clear();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    static const std::string folder = makeFolder();
    auto font = eng::BitmapFont::parse(std::string(reinterpret_cast<const char*>(data), size), folder);
    if (!font) return 0;
    if (!font->getPage(0)) std::abort();
    for (uint32_t codepoint = 0; codepoint < 0x180; ++codepoint) {
        const eng::BitmapGlyph* glyph = font->glyph(codepoint);
        if (!glyph) continue;
        eng::Texture2D* page = font->getPage(glyph->page);
        if (!page || glyph->rect.origin.x < 0 || glyph->rect.origin.y < 0 ||
            glyph->rect.getMaxX() > page->getPixelsWide() || glyph->rect.getMaxY() > page->getPixelsHigh())
            std::abort();
        font->kerning(codepoint, '1');
    }
    return 0;
}

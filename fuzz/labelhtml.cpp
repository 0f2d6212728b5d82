// Fuzzes the rich-text markup of server texts: any text parses to span elements or to none, and lays out into
// rows within a narrow line, word and character wrapping both.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "eng/base/AutoreleasePool.h"
#include "render/TextRasterizer.h"
#include "widgets/NvLabelHtml.h"

// The fonts stay open for the process; closed before their cache goes at exit, they are no leak. (The cache
// is made first, so that it outlives the handler.)
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::textraster::closeFonts();
    std::atexit(eng::textraster::closeFonts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Server texts are short; long ones only cost layout time.
    if (size > 4096) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (int mode : {NvLabelHtml::WrapWord, NvLabelHtml::WrapChar}) {
        NvLabelHtml* label = NvLabelHtml::create("", "Arial", 20, "#FFFFFF", {120, 0}, {0.5f, 0.5f}, true);
        label->retain();
        label->setWrapMode(mode);
        label->setText(text);
        size_t runs = 0;
        for (const auto& row : label->getRows()) runs += row.size();
        if (runs != static_cast<size_t>(label->getItemCount())) std::abort();
        label->release();
    }
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}

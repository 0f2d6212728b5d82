/*
 * Gives the address of the page the web build runs in, without its fragment, and an empty string
 * on other platforms.
 */
#include "eng/platform/PageAddress.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

#ifdef __EMSCRIPTEN__
std::string pageAddress() {
    const int length = EM_ASM_INT({ return lengthBytesUTF8(location.href.split('#')[0]); });
    // One byte more for the terminator stringToUTF8 writes; the resize below drops it.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    EM_ASM({ stringToUTF8(location.href.split('#')[0], $0, $1); }, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}
#else
std::string pageAddress() { return std::string(); }
#endif

}  // namespace eng

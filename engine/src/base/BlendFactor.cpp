/*
 * Turns OpenGL blend factor numbers into BlendFactor values: 0 and 1 directly, 0x300 to 0x307 by
 * table position, so 0x302 gives SrcAlpha. Other codes return false and leave out untouched.
 */
#include "eng/base/Types.h"

namespace eng {

bool blendFactorFromGl(int code, BlendFactor& out) {
    static const BlendFactor fromZeroThreeHundred[] = {
        BlendFactor::SrcColor, BlendFactor::OneMinusSrcColor, BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha,
        BlendFactor::DstAlpha, BlendFactor::OneMinusDstAlpha, BlendFactor::DstColor, BlendFactor::OneMinusDstColor,
    };
    if (code == 0 || code == 1) {
        out = code == 0 ? BlendFactor::Zero : BlendFactor::One;
        return true;
    }
    if (code < 0x300 || code > 0x307) return false;
    out = fromZeroThreeHundred[code - 0x300];
    return true;
}

}  // namespace eng

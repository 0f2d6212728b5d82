// What SDL's OpenGL renderer computes for a blend pair as the engine hands it over: the fixed mode the pair maps to
// when it is exact, else the pair as a custom mode (colour with SrcAlpha in place of One, since the engine's One
// means premultiplied colour and SDL shades straight colour). Written from the GL blend equation, apart from the
// code under test.
#pragma once

#include <algorithm>
#include <vector>

#include "backend/sdl/SdlGeometry.h"

namespace blendref {

struct Factors {
    eng::BlendFactor colourSrc, colourDst, alphaSrc, alphaDst;
};

inline Factors factorsFor(const eng::BlendFunc& pair) {
    using F = eng::BlendFactor;
    eng::SdlGeometry::Mode mode = eng::SdlGeometry::closestMode(pair);
    if (mode.exact) {
        switch (mode.mode) {
            case SDL_BLENDMODE_BLEND:
                return {F::SrcAlpha, F::OneMinusSrcAlpha, F::One, F::OneMinusSrcAlpha};
            case SDL_BLENDMODE_ADD:
                return {F::SrcAlpha, F::One, F::Zero, F::One};
            case SDL_BLENDMODE_MOD:
                return {F::Zero, F::SrcColor, F::Zero, F::One};
            case SDL_BLENDMODE_MUL:
                return {F::DstColor, F::OneMinusSrcAlpha, F::Zero, F::One};
            default:
                return {F::One, F::Zero, F::One, F::Zero};
        }
    }
    return {pair.src == F::One ? F::SrcAlpha : pair.src, pair.dst, pair.src, pair.dst};
}

// `s` the straight fragment, `d` the target, `c` the channel (3: alpha), all 0..1.
inline float factor(eng::BlendFactor f, const float* s, const float* d, int c) {
    using F = eng::BlendFactor;
    switch (f) {
        case F::Zero:
            return 0.f;
        case F::One:
            return 1.f;
        case F::SrcAlpha:
            return s[3];
        case F::OneMinusSrcAlpha:
            return 1.f - s[3];
        case F::DstColor:
            return d[c];
        case F::OneMinusSrcColor:
            return 1.f - s[c];
        case F::SrcColor:
            return s[c];
        case F::DstAlpha:
            return d[3];
        case F::OneMinusDstAlpha:
            return 1.f - d[3];
        case F::OneMinusDstColor:
            return 1.f - d[c];
    }
    return 1.f;
}

inline eng::Color4B blend(const eng::BlendFunc& pair, eng::Color4B fragment, eng::Color4B target) {
    const Factors f = factorsFor(pair);
    const float s[4] = {fragment.r / 255.f, fragment.g / 255.f, fragment.b / 255.f, fragment.a / 255.f};
    const float d[4] = {target.r / 255.f, target.g / 255.f, target.b / 255.f, target.a / 255.f};
    float out[4];
    for (int c = 0; c < 4; ++c) {
        float fs = factor(c < 3 ? f.colourSrc : f.alphaSrc, s, d, c);
        float fd = factor(c < 3 ? f.colourDst : f.alphaDst, s, d, c);
        out[c] = std::clamp(s[c] * fs + d[c] * fd, 0.f, 1.f) * 255.f + 0.5f;
    }
    return {static_cast<uint8_t>(out[0]), static_cast<uint8_t>(out[1]), static_cast<uint8_t>(out[2]),
            static_cast<uint8_t>(out[3])};
}

// The pairs the particle and skeleton formats can name: every GL source and destination factor.
inline std::vector<eng::BlendFunc> everyPair() {
    std::vector<eng::BlendFunc> pairs;
    for (int src : {0, 1, 0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x307})
        for (int dst : {0, 1, 0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x307}) {
            eng::BlendFunc pair;
            eng::blendFactorFromGl(src, pair.src);
            eng::blendFactorFromGl(dst, pair.dst);
            pairs.push_back(pair);
        }
    return pairs;
}

}  // namespace blendref

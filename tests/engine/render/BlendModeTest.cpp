// Which SDL mode each GL blend pair is drawn with where the renderer takes no custom modes, and which pairs are
// exact (the others are tried as custom modes first).
#include <gtest/gtest.h>

#include "backend/sdl/SdlGeometry.h"

using namespace eng;
using F = BlendFactor;

TEST(BlendModeTest, EveryPairHasAClosestFixedModeAndOnlyTrueMatchesAreExact) {
    struct Case {
        F src, dst;
        SDL_BlendMode mode;
        bool exact;
    };
    const Case cases[] = {
        {F::One, F::OneMinusSrcAlpha, SDL_BLENDMODE_BLEND, true},
        {F::SrcAlpha, F::OneMinusSrcAlpha, SDL_BLENDMODE_BLEND, true},
        {F::SrcAlpha, F::One, SDL_BLENDMODE_ADD, true},
        {F::One, F::One, SDL_BLENDMODE_ADD, true},
        {F::DstColor, F::Zero, SDL_BLENDMODE_MOD, true},
        {F::Zero, F::SrcColor, SDL_BLENDMODE_MOD, true},
        {F::DstColor, F::OneMinusSrcAlpha, SDL_BLENDMODE_MUL, true},
        {F::One, F::Zero, SDL_BLENDMODE_NONE, true},
        {F::One, F::OneMinusSrcColor, SDL_BLENDMODE_ADD, false},  // screen brightens
        {F::OneMinusDstColor, F::One, SDL_BLENDMODE_ADD, false},
        {F::DstColor, F::SrcColor, SDL_BLENDMODE_MOD, false},
        {F::SrcAlpha, F::Zero, SDL_BLENDMODE_NONE, false},
        {F::Zero, F::One, SDL_BLENDMODE_ADD, false},  // draws nothing in GL: never nothing here
        {F::Zero, F::Zero, SDL_BLENDMODE_BLEND, false},
        {F::DstAlpha, F::OneMinusDstAlpha, SDL_BLENDMODE_BLEND, false},
    };
    for (const Case& c : cases) {
        SdlGeometry::Mode mode = SdlGeometry::closestMode({c.src, c.dst});
        EXPECT_EQ(mode.mode, c.mode) << int(c.src) << " " << int(c.dst);
        EXPECT_EQ(mode.exact, c.exact) << int(c.src) << " " << int(c.dst);
    }
    for (int code : {0, 1, 0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x307}) {
        BlendFactor factor;
        EXPECT_TRUE(blendFactorFromGl(code, factor)) << code;
    }
    BlendFactor factor;
    EXPECT_FALSE(blendFactorFromGl(2, factor));
    EXPECT_FALSE(blendFactorFromGl(0x308, factor));
}

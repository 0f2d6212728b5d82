/*
 * Checks how a float colour channel becomes a byte, alone through toByte and four at once through
 * toColor4B.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "eng/base/Types.h"

namespace {

TEST(ColorBytes, ChannelsAreClampedAndRoundedAndNaNReadsAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float in;
        int out;
    } cases[] = {{0.f, 0},
                 {1.f, 255},
                 {0.5f, 128},
                 {0.499f, 127},
                 {-3.f, 0},
                 {7.f, 255},
                 {nan, 0},
                 {std::numeric_limits<float>::infinity(), 255},
                 {-std::numeric_limits<float>::infinity(), 0}};
    for (const auto& c : cases) EXPECT_EQ(eng::toByte(c.in), c.out) << c.in;
    // 0.25 scales to 63.75 and rounds up to 64, while 2 is clamped to 255 as in the single-channel
    // cases.
    EXPECT_EQ(eng::toColor4B(eng::Color4F(1.f, 0.f, 0.25f, 2.f)), eng::Color4B(255, 0, 64, 255));
}

}  // namespace

/*
 * Checks the UTF-8 encoder against the decoder, then feeds the decoder malformed input, where it
 * must return false and leave the index where it was.
 */
#include <gtest/gtest.h>

#include "eng/base/Utf8.h"

namespace {

TEST(Utf8, RoundTripsEveryLengthOfSequence) {
    // The samples take 1, 2, 3, 4 and 4 bytes, the last being the highest code point.
    for (char32_t cp : {U'A', U'\u00e9', U'\u20ac', U'\U0001F600', U'\U0010FFFF'}) {
        std::string text;
        eng::utf8::append(text, cp);
        size_t i = 0;
        char32_t back = 0;
        ASSERT_TRUE(eng::utf8::decodeNext(text, i, back));
        EXPECT_EQ(back, cp);
        EXPECT_EQ(i, text.size());
    }
}

TEST(Utf8, MalformedSequencesAreRefusedWithoutMoving) {
    const std::string cases[] = {
        "\x80",              // lone continuation byte
        "\xC3",              // cut short
        "\xE2\x82",          // cut short
        "\xC0\xAF",          // overlong '/'
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xC3\x28",          // bad continuation
        "\xFF",
    };
    for (const std::string& text : cases) {
        size_t i = 0;
        char32_t cp = 0;
        EXPECT_FALSE(eng::utf8::decodeNext(text, i, cp)) << testing::PrintToString(text);
        EXPECT_EQ(i, 0u);
    }
    // An index equal to the length, here 3 for "abc", means nothing is left to decode.
    size_t end = 3;
    char32_t cp = 0;
    EXPECT_FALSE(eng::utf8::decodeNext("abc", end, cp));
}

}  // namespace

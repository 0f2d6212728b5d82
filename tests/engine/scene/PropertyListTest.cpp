/*
 * Parses property lists held in string literals and checks typed reads, then runs Base64 and zlib
 * data through the inflate helper. Text goes through PlistValue::parse into one value, which is
 * read by chained lookups. Scalar reads take an optional fallback, so the tests pass fallbacks
 * that differ from the stored value to tell a real read from a miss.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "scene/Base64.h"
#include "scene/PropertyList.h"

using namespace eng;

namespace {

TEST(PropertyList, ReadsTheValueKindsOfSheetsAndParticleFiles) {
    PlistValue v;
    ASSERT_TRUE(PlistValue::parse(
        "<?xml version=\"1.0\"?><!DOCTYPE plist><plist version=\"1.0\"><dict>"
        "<key>n</key><integer>-7</integer><key>r</key><real>2.5</real><key>t</key><true/>"
        "<key>s</key><string>{{1,2},{3,4}}</string><key>a</key><array><integer>1</integer><false/></array>"
        "<key>d</key><data>aGVs\nbG8=</data><key>e</key><string/></dict></plist>",
        v));
    EXPECT_EQ(v["n"].asInt(), -7);
    EXPECT_DOUBLE_EQ(v["r"].asDouble(), 2.5);
    EXPECT_TRUE(v["t"].asBool());
    EXPECT_EQ(v["s"].asString(), "{{1,2},{3,4}}");
    ASSERT_EQ(v["a"].array().size(), 2u);
    // The fallback is true, so false can only have come from the stored element.
    EXPECT_FALSE(v["a"].array()[1].asBool(true));
    // The line break inside the Base64 text is skipped: "aGVs" gives "hel" and "bG8=" gives "lo".
    EXPECT_EQ(v["d"].asString(), "hello");
    EXPECT_EQ(v["e"].asString(), "");
    EXPECT_EQ(v["missing"].type(), PlistValue::Type::None);
    // A lookup on a None value gives None again, so a chain needs no check per step and ends at
    // the fallback 42.
    EXPECT_EQ(v["missing"]["deeper"].asInt(42), 42);
}

TEST(PropertyList, DamagedInputIsRefusedOrFallsBack) {
    PlistValue v;
    for (const char* bad : {"", "<plist><dict><key>a</key>", "not xml at all", "<plist></plist>"})
        EXPECT_FALSE(PlistValue::parse(bad, v)) << bad;
    // The tags are balanced, so depth alone is the reason for refusal.
    std::string deep = "<plist>";
    for (int i = 0; i < 200; ++i) deep += "<array>";
    for (int i = 0; i < 200; ++i) deep += "</array>";
    deep += "</plist>";
    EXPECT_FALSE(PlistValue::parse(deep, v)) << "nesting is bounded";
    ASSERT_TRUE(
        PlistValue::parse("<plist><dict><key>big</key><integer>99999999999</integer>"
                          "<key>word</key><string>abc</string></dict></plist>",
                          v));
    // 99999999999 does not fit in a 32-bit int, whose maximum is 2147483647, so the fallback comes
    // back rather than a wrapped number.
    EXPECT_EQ(v["big"].asInt(3), 3) << "out of range";
    EXPECT_EQ(v["word"].asInt(5), 5);
}

TEST(Base64, InflateRefusesTruncatedAndOversizedStreams) {
    std::string out;
    EXPECT_FALSE(base64::inflate("", out));
    EXPECT_FALSE(base64::inflate(base64::decode("H4sIAAAAAAAA"), out)) << "a gzip header with no body";
    std::string zeros(100000, '\0');
    std::string packed(compressBound(zeros.size()), '\0');
    // Holds the buffer's capacity going in and the bytes written coming out. The string must then
    // be shrunk to it, or unused zeros would trail the stream.
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(zeros.data()),
                        zeros.size(), 9),
              Z_OK);
    packed.resize(packedSize);
    // The stream would expand to 100000 bytes against a limit of 1000, and a refusal leaves no
    // partial output behind.
    EXPECT_FALSE(base64::inflate(packed, out, 1000)) << "more than the limit";
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(base64::inflate(packed, out));
    EXPECT_EQ(out.size(), zeros.size());
    EXPECT_FALSE(base64::inflate(packed.substr(0, packed.size() / 2), out)) << "cut short";
    EXPECT_EQ(base64::decode("aGk=junk!"), "hi") << "stops at the padding";
}

}  // namespace

/*
 * Checks the helpers in entry one group at a time: screen scaling, clocks, the xor scrambling,
 * base64, money and text formatting, and files. Most are plain functions, tested with tables of
 * inputs and expected results, including the refused ones. The file tests build on the earlier
 * groups: encryptAndSave() writes an object in its byte form, scrambled by the xor chain with a
 * key stored in front, and openAndDecrypt() reverses that. The scale, the screen size and the
 * current time are shared values that tests set directly, so a test must set what it depends on.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/time.h>

#include <cstring>
#include <string>
#include <vector>

#include "ObjTree.h"
#include "TempWritableFolder.h"
#include "data/NvBuffer.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"

namespace {

using Bytes = std::vector<unsigned char>;

TEST(Entry, ScaleScreenAndColour) {
    // scalef() divides by this shared scale and unscalef() multiplies by it. It is put back to 1
    // below, and that is what later code in the same process finds.
    entry::_scale = 2.f;
    EXPECT_FLOAT_EQ(entry::scalef(10.f), 5.f);
    EXPECT_EQ(entry::scalef(10.f, 4.f), eng::Size(5.f, 2.f));
    EXPECT_EQ(entry::scalef(2.f, 4.f, 6.f, 8.f), eng::Rect(1.f, 2.f, 3.f, 4.f));
    // 2.6 * 2 = 5.2, and the fraction is dropped to give a whole number.
    EXPECT_EQ(entry::unscalef(2.6f), 5);
    entry::_scale = 1.f;
    EXPECT_EQ(entry::unscalef(10.7f), 10);
    // The cut goes towards zero: rounding down would give -11.
    EXPECT_EQ(entry::unscalef(-10.7f), -10);

    // ScreenSize() and ScreenHeight() return references, so assigning to the call changes the
    // stored size that the other functions read.
    entry::ScreenSize() = eng::Size(720.f, 1280.f);
    EXPECT_FLOAT_EQ(entry::ScreenWidth(), 720.f);
    entry::ScreenHeight() = 1300.f;
    EXPECT_FLOAT_EQ(entry::_screenSize.height, 1300.f);
    // The number is read as red, green and blue from the highest byte down.
    EXPECT_EQ(entry::color(0x26BEE4), eng::Color3B(0x26, 0xBE, 0xE4));
}

TEST(Entry, Clocks) {
    // currentTime() hands back this stored value and does not read a clock, unlike realTime()
    // below, which gives wall time in milliseconds.
    entry::_currentTime = 3.5f;
    EXPECT_FLOAT_EQ(entry::currentTime(), 3.5f);
    timeval now;
    gettimeofday(&now, nullptr);
    long long wall = now.tv_sec * 1000LL + now.tv_usec / 1000;
    // The two clocks are read one after the other, so up to a second of difference is allowed.
    EXPECT_NEAR(static_cast<double>(entry::realTime()), static_cast<double>(wall), 1000.0);
}

TEST(Entry, XorChain) {
    unsigned char zeros[3] = {0, 0, 0};
    entry::xorEncrypt(zeros, 3, "K");
    // Each result is the input byte, the key byte and the previous result xored together. Over
    // zeros that gives 'K', then 'K' ^ 'K' = 0, then 'K' ^ 0 = 'K'.
    EXPECT_EQ(Bytes(zeros, zeros + 3), (Bytes{'K', 0, 'K'}));

    Bytes plain;
    for (int i = 0; i < 1000; ++i) plain.push_back(static_cast<unsigned char>(i * 37));
    Bytes data = plain;
    entry::xorEncrypt(data.data(), static_cast<int>(data.size()), "a longer key!");
    EXPECT_NE(data, plain);
    Bytes tampered = data;
    tampered[10] ^= 1;
    entry::xorDecrypt(data.data(), static_cast<int>(data.size()), "a longer key!");
    EXPECT_EQ(data, plain);
    entry::xorEncrypt(plain.data(), 20, "");  // an empty key changes nothing
    EXPECT_EQ(data, plain);
}

// The chain taken a word at a time gives the bytes of the rule taken a byte at a time, for keys shorter and
// longer than a word and for every tail length.
TEST(Entry, XorChainMatchesTheByteRuleForAnyKeyAndLength) {
    // The keys of 7, 8 and 9 bytes sit around the size of an eight-byte word, where key and word
    // boundaries drift apart in different ways.
    for (const std::string key : {"K", "ab", "seven77", "eight888", "nine99999", "a key of twenty-three", "k"}) {
        for (int length = 0; length <= 70; ++length) {
            SCOPED_TRACE(key + " " + std::to_string(length));
            Bytes plain, expected;
            for (int i = 0; i < length; ++i) plain.push_back(static_cast<unsigned char>(i * 91 + 7));
            // The last scrambled byte feeds the next one. It starts at 0, so the first byte
            // depends on the key alone.
            unsigned char previous = 0;
            for (int i = 0; i < length; ++i) {
                previous = static_cast<unsigned char>(plain[i] ^ key[i % key.size()] ^ previous);
                expected.push_back(previous);
            }
            Bytes data = plain;
            entry::xorEncrypt(data.data(), length, key);
            EXPECT_EQ(data, expected);
            entry::xorDecrypt(data.data(), length, key);
            EXPECT_EQ(data, plain);
        }
    }
}

TEST(Entry, Base64) {
    // The inputs leave one, two or no bytes over after groups of three, which decides the padding.
    // The string with a zero byte needs its length given, or it would end before its first byte;
    // its bits 00 ff 10 split into 0, 15, 60 and 16, which are A, P, 8 and Q.
    const std::pair<std::string, std::string> table[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {std::string("\0\xff\x10", 3), "AP8Q"},
                                                         {"any carnal pleas", "YW55IGNhcm5hbCBwbGVhcw=="}};
    for (const auto& [plain, coded] : table) {
        EXPECT_EQ(entry::encodeBase64(plain), coded);
        EXPECT_EQ(entry::decodeBase64(coded), plain);
    }
    // These are, in turn, a short group, a character outside the alphabet, data after padding, too
    // much padding, padding in front and a second group after a padded one. A refusal gives an
    // empty string, just as decoding "" does, so a caller cannot tell the two apart from the
    // result.
    for (const char* bad : {"Zm9", "Zm9*", "Zg=a", "Z===", "=m9v", "Zg==Zm8="})
        EXPECT_EQ(entry::decodeBase64(bad), "") << bad;

    int length = -1;
    // This form returns a buffer that the caller must free. Three characters make no full group
    // and come back as a plain copy, where the string form refuses such input.
    char* copy = entry::decodeBase64("abc", 3, length);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::string(copy, 3), "abc");
    free(copy);
    // The 99 shows which failures touch the length: empty input gives null and leaves it alone,
    // while a bad character gives null and sets it to 0.
    length = 99;
    EXPECT_EQ(entry::decodeBase64("", 0, length), nullptr);
    EXPECT_EQ(length, 99);
    char* decoded = entry::decodeBase64("Zm8=", 4, length);
    EXPECT_EQ(std::string(decoded, length), "fo");
    free(decoded);
    EXPECT_EQ(entry::decodeBase64("Zm*=", 4, length), nullptr);
    EXPECT_EQ(length, 0);
}

// base64url: no padding out, padding taken or not in; anything an encoder never gives is refused and leaves the
// bytes as they were.
TEST(Entry, Base64Url) {
    const std::pair<std::string, std::string> table[] = {
        {"", ""},        {"f", "Zg"},        {"fo", "Zm8"},
        {"foo", "Zm9v"}, {"BRKR", "QlJLUg"}, {std::string("\xfb\xff\xbf\x00", 4), "-_-_AA"}};
    for (const auto& [plain, coded] : table) {
        EXPECT_EQ(entry::encodeBase64Url(plain), coded);
        // The old text must be gone after a success, even when the decoded result is empty.
        std::string bytes = "old";
        EXPECT_TRUE(entry::decodeBase64Url(coded, &bytes)) << coded;
        EXPECT_EQ(bytes, plain);
    }
    std::string bytes;
    EXPECT_TRUE(entry::decodeBase64Url("QlJLUg==", &bytes));
    EXPECT_EQ(bytes, "BRKR");
    // '+' and '/' belong to the other alphabet. "QlJLU" leaves a lone character, whose six bits
    // are too few for a byte. "Zh" carries a set bit among the four spare ones, where an encoder
    // would write "Zg".
    for (const char* bad : {"Ql+L", "Ql/L", "QlJLU", "QlJLUg=", "QlJLUg===", "Zh", "Zm9=v", "Zm 9v", "Zm9v\n"}) {
        bytes = "kept";
        EXPECT_FALSE(entry::decodeBase64Url(bad, &bytes)) << bad;
        EXPECT_EQ(bytes, "kept") << bad;
    }
}

TEST(Entry, FormatMoney) {
    // The second value limits how many digits are shown before thousands are cut off. With 7,
    // 12345678 is too long, so it is divided to 12345 and shown as "12.345K"; 999999999999 takes
    // two such steps to reach M. The rest is dropped, not rounded, and a negative amount is left
    // ungrouped. The last two rows pin the exact limit for 12, which lies below the largest
    // twelve-digit number.
    const std::tuple<long long, int, const char*> table[] = {{123, 7, "123"},
                                                             {1000, 7, "1.000"},
                                                             {1234567, 7, "1.234.567"},
                                                             {12345678, 7, "12.345K"},
                                                             {10000000, 7, "10.000K"},
                                                             {999999999999, 7, "999.999M"},
                                                             {-5000, 7, "-5000"},
                                                             {999999999999999, 7, "999.999B"},
                                                             {999999995903, 12, "999.999.995.903"},
                                                             {999999995904, 12, "999.999.995K"}};
    for (const auto& [value, power, text] : table) EXPECT_EQ(entry::formatMoney(value, power), text) << value;
}

TEST(Entry, FormatMoney2) {
    // The comma is the decimal mark here. With true, up to three decimals are kept and trailing
    // zeros dropped: 1250 gives "1,25K". With false, one decimal is kept without rounding, and
    // dropped if it is zero: 1250 gives "1,2K" and 1050 gives "1K".
    const std::tuple<long long, bool, const char*> table[] = {
        {1250, true, "1,25K"}, {1250, false, "1,2K"},     {1050, true, "1,05K"},    {1050, false, "1K"},
        {2000000, true, "2M"}, {1234567, true, "1,234M"}, {1234567, false, "1,2M"}, {999, true, "999"},
        {1000, true, "1K"},    {1001, false, "1K"},       {1001, true, "1,001K"},   {-20, true, "-20"}};
    for (const auto& [value, full, text] : table) EXPECT_EQ(entry::formatMoney2(value, full), text) << value;
}

TEST(Entry, FillText) {
    using List = std::vector<std::string>;
    // Arguments fill the %s marks from left to right, and marks without an argument stay. Other
    // percent signs are plain text, so nothing here acts as a printf format. Inserted text is not
    // searched again: "%s%" filled with "%s" stays "%s%".
    const std::tuple<const char*, List, const char*> table[] = {
        {"You received %s gold!", {"1.000"}, "You received 1.000 gold!"},
        {"%s beat %s", {"Ann", "Bob"}, "Ann beat Bob"},
        {"%s and %s", {"x"}, "x and %s"},
        {"no placeholder", {"x"}, "no placeholder"},
        {"%d %n 100% %", {"x"}, "%d %n 100% %"},
        {"%s%", {"%s"}, "%s%"},
        {"", {"x"}, ""}};
    for (const auto& [format, arguments, text] : table) EXPECT_EQ(entry::fillText(format, arguments), text) << format;
}

TEST(Entry, Split) {
    using List = std::vector<std::string>;
    // An empty piece between separators is kept, but nothing is added after a final separator. So
    // "," gives one empty piece and not two.
    EXPECT_EQ(entry::split("a,,b,", ','), (List{"a", "", "b"}));
    EXPECT_EQ(entry::split("", ','), List{});
    EXPECT_EQ(entry::split("abc", ','), List{"abc"});
    EXPECT_EQ(entry::split(",", ','), List{""});
    List out{"kept"};
    // The form with an output list appends to it and leaves what was there.
    entry::split("x y", ' ', out);
    EXPECT_EQ(out, (List{"kept", "x", "y"}));
}

class EntryFiles : public TempWritableFolder {
protected:
    // The caller owns the returned object and must call release() on it. The text mixes numbers,
    // arrays, escaped quotes and a nested list, so a round trip covers more than one kind of
    // value.
    Obj* sample() {
        Obj* value = new Obj();
        const char json[] = R"({"version":1,"order":["en","fr"],"text":["{\"a\":1}","http://x"],"en":["Hi %s"]})";
        // sizeof counts the closing zero of the literal, which is not part of the JSON.
        value->loadFrom(json, sizeof json - 1);
        return value;
    }
};

TEST_F(EntryFiles, FileHelpers) {
    std::string path = folder + "f.bin";
    ASSERT_TRUE(entry::writeFile(path, "a\0b", 3));
    char* bytes = nullptr;
    ASSERT_EQ(entry::readFile(path, bytes), 3);
    EXPECT_EQ(std::string(bytes, 3), std::string("a\0b", 3));
    // readFile() allocates the buffer and leaves freeing it to the caller.
    free(bytes);
    EXPECT_EQ(entry::getFileSize(path), 3);
    // A missing file has size 1 here, not 0, so this value cannot serve as a test for existence.
    // readFile() does report 0, and it sets the pointer to null, which matters because it still
    // held the freed buffer.
    EXPECT_EQ(entry::getFileSize(folder + "missing"), 1);
    EXPECT_EQ(entry::readFile(folder + "missing", bytes), 0);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_FALSE(entry::writeFile(path, nullptr, 4));
    // Both levels are made in one call, and removing p takes the folder inside it along.
    EXPECT_TRUE(entry::createFolder(folder + "p/q"));
    EXPECT_TRUE(entry::removeFolder(folder + "p"));
    EXPECT_FALSE(eng::FileUtils::getInstance()->isDirectoryExist(folder + "p"));
}

TEST_F(EntryFiles, ScrambledFileLayoutAndRoundTrip) {
    Obj* value = sample();
    std::string path = folder + "BRKDATA";
    ASSERT_TRUE(entry::encryptAndSave(value, path, 12));
    std::string raw = eng::FileUtils::getInstance()->getStringFromFile(path);
    // The file starts with the key length in two bytes, lowest first, then the key in printable
    // characters, then the scrambled body. With a key of 12 the body starts at byte 2 + 12 = 14.
    ASSERT_GT(raw.size(), 14u);
    EXPECT_EQ(raw[0], 12);
    EXPECT_EQ(raw[1], 0);
    for (int i = 2; i < 14; ++i) EXPECT_TRUE(raw[i] >= 0x20 && raw[i] <= 0x7E);
    EXPECT_EQ(raw.find("order"), std::string::npos);

    // Unscrambling by hand gives the plain byte form.
    Bytes body(raw.begin() + 14, raw.end());
    entry::xorDecrypt(body.data(), static_cast<int>(body.size()), raw.substr(2, 12));
    NvBuffer plain(body.data(), static_cast<int>(body.size()), true);
    Obj manual;
    plain.readObj(&manual);
    EXPECT_TRUE(sameTree(value, &manual));

    Obj loaded;
    EXPECT_TRUE(entry::openAndDecrypt(&loaded, path));
    EXPECT_TRUE(sameTree(value, &loaded));
    value->release();
}

TEST_F(EntryFiles, DamagedScrambledFilesNeverCrashAndMissingOnesChangeNothing) {
    Obj* value = sample();
    std::string path = folder + "BRKDATA";
    ASSERT_TRUE(entry::encryptAndSave(value, path, 8));
    std::string raw = eng::FileUtils::getInstance()->getStringFromFile(path);

    Obj untouched;
    // A marker entry: if a failed load cleared or added to the object, the checks below would
    // notice.
    untouched.add("keep", 1);
    EXPECT_FALSE(entry::openAndDecrypt(&untouched, folder + "missing"));
    EXPECT_EQ(untouched.getInt("keep", 0), 1);
    // A key length of zero with no body, a length of 0x8000 with no key behind it, and a file too
    // short to hold a length. The first two contain zero bytes, so their sizes are given
    // explicitly.
    for (const std::string& header : {std::string("\x00\x00", 2), std::string("\x00\x80", 2), std::string("\x09")}) {
        entry::writeFile(path, header.data(), static_cast<int>(header.size()));
        EXPECT_FALSE(entry::openAndDecrypt(&untouched, path));
        EXPECT_EQ(untouched.size(), 1);
    }
    // Tries each proper prefix, so the cut falls in the length, in the key and at each byte of the
    // body. A cut file may leave some entries in the object, so a caller must go by the returned
    // false and not by what was filled in.
    for (size_t cut = 1; cut < raw.size(); ++cut) {
        entry::writeFile(path, raw.data(), static_cast<int>(cut));
        Obj partial;
        EXPECT_FALSE(entry::openAndDecrypt(&partial, path)) << cut;
        EXPECT_LE(partial.size(), value->size());
    }
    // An empty key scrambles nothing: the plain byte form after it is read as it is.
    NvBuffer unkeyed(256);
    unkeyed.putBuff(nullptr, 0);
    unkeyed.writeObj(value);
    entry::writeFile(path, reinterpret_cast<const char*>(unkeyed.getData()), unkeyed.getPosition());
    Obj plain;
    EXPECT_TRUE(entry::openAndDecrypt(&plain, path));
    EXPECT_TRUE(sameTree(value, &plain));
    std::string flipped = raw;
    // Byte 5 is key byte 3, after the two length bytes. Unscrambling xors each byte with the
    // stored byte before it, not with the decoded one, so the damage hits body bytes 3, 11, 19 and
    // so on without spreading.
    flipped[5] ^= 0x5A;  // a damaged key byte garbles every eighth byte
    entry::writeFile(path, flipped.data(), static_cast<int>(flipped.size()));
    Obj garbled;
    // The returned value is left unchecked, because garbled bytes may still happen to read as some
    // object; what counts is that it differs and nothing crashes.
    entry::openAndDecrypt(&garbled, path);
    EXPECT_FALSE(sameTree(value, &garbled));
    value->release();
}

TEST_F(EntryFiles, JsonBytes) {
    rapidjson::Document document;
    document.SetObject();
    // Empty input is refused before the document is touched, so it is still the object set up
    // above.
    EXPECT_FALSE(entry::byteToJson(document, "", 0));
    EXPECT_TRUE(document.IsObject());
    // The length of 5 ends the input after "[1,2]", so the trailing text is not parsed.
    EXPECT_TRUE(entry::byteToJson(document, "[1,2] trailing", 5));
    EXPECT_TRUE(document.IsArray());
    EXPECT_FALSE(entry::byteToJson(document, "[1,", 3));
    char* out = nullptr;
    int length = 0;
    rapidjson::Document list;
    list.Parse("[1, \"a\" ,{ }]");
    // The output is compact whatever the spacing of the source. Its length comes back separately,
    // and the caller frees the buffer.
    entry::jsonToByte(list, out, length);
    EXPECT_EQ(std::string(out, length), "[1,\"a\",{}]");
    free(out);
}

}  // namespace

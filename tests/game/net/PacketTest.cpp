/*
 * Checks the network frame that Packet reads and writes: a 16-byte header, whose last four bytes
 * give the payload length, followed by the payload, normally JSON. isPacket finds where a frame
 * ends, readJson undoes compression and scrambling and parses the text, and writeJson goes the
 * other way. In the flag, 1 marks a scrambled payload, 2 a compressed one and 3 both.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Frame.h"
#include "SocketTestSupport.h"
#include "net/Packet.h"

namespace {

// Takes the length unsigned so that a test can pass the bits of a negative one: 0xfffffffb becomes
// -5.
std::string header(uint32_t dataLength) {
    devserver::Frame frame;
    return devserver::encodeHeader(frame, int32_t(dataLength));
}

TEST(PacketTest, IsPacketNeedsTheWholeFrame) {
    // A frame of 16 + 10 = 26 bytes. The result 0 means that more is needed, as with 15 bytes (not
    // even a header) and 25 (one short); bytes after the frame are not counted.
    std::string tenBytes = header(10) + std::string(10, 'x');
    struct Case {
        std::string bytes;
        int expected;
    } cases[] = {
        {tenBytes.substr(0, 15), 0},
        {tenBytes.substr(0, 25), 0},
        {tenBytes, 26},
        {tenBytes + "next", 26},
        {header(0), 16},
        {header(0xfffffffb), -1},  // a negative data length
    };
    for (const Case& c : cases)
        EXPECT_EQ(Packet::isPacket(c.bytes.data(), int(c.bytes.size())), c.expected) << c.bytes.size();
    // The header alone is enough to tell the full size.
    EXPECT_EQ(Packet::announcedSize(tenBytes.data(), 16), 26);
}

TEST(PacketTest, WritesTheHeaderLittleEndianBeforeTheJson) {
    Packet packet;
    packet.setType(7);
    packet.setRequestID(1);
    std::vector<char> out;
    ASSERT_EQ(packet.writeJson(out), 18);
    // In order: the flag, the type in two bytes, the sRID (0x80 when not set), then request id,
    // time and length in four bytes each. An empty packet still writes {}, hence the length 2 and
    // 18 bytes in all.
    const unsigned char expected[] = {0, 7, 0, 0x80, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, '{', '}'};
    ASSERT_EQ(out.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(out.data(), expected, sizeof(expected)), 0);
    EXPECT_EQ(packet.getSize(), 18);
    std::vector<char> fixed(size_t(packet.getSize()));
    EXPECT_EQ(packet.writeJson(fixed.data()), 18);
    EXPECT_EQ(fixed, out);
}

TEST(PacketTest, RawDataIsWrittenAsItStands) {
    Packet packet;
    // Cipher and key are set to show that raw data is not scrambled even then.
    packet.setCipher(true);
    packet.setKey("k");
    packet.setData(const_cast<char*>("[1,2]"), 5, true);
    std::vector<char> out;
    packet.writeJson(out);
    EXPECT_EQ(std::string(out.data() + 16, 5), "[1,2]");
    packet.freeData();
    // Without the raw data the payload is the empty object again, {} with 2 bytes.
    EXPECT_EQ(packet.getDataLength(), 2);
}

// The development server's codec writes the frames: the reader is checked against a second implementation.
TEST(PacketTest, ReadsPlainScrambledAndCompressedPayloads) {
    const std::string json = "{\"name\":\"rampart\",\"gold\":1250,\"list\":[1,2,3]}";
    const std::string key = "session-7";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"plain", sockettest::frameBytes(3, json)},
        {"scrambled", sockettest::frameBytes(3, json, 1, key)},
        {"compressed", sockettest::frameBytes(3, json, 2, key)},
        {"scrambled and compressed", sockettest::frameBytes(3, json, 3, key)},
    };
    for (Case& c : cases) {
        Packet packet;
        int size = packet.readJson(&c.bytes[0], int(c.bytes.size()), key);
        EXPECT_EQ(size, int(c.bytes.size())) << c.what;
        EXPECT_TRUE(packet.isValid()) << c.what;
        EXPECT_EQ(packet.getType(), 3) << c.what;
        EXPECT_EQ(packet.getString("name", ""), "rampart") << c.what;
        EXPECT_EQ(packet.getInt("gold", 0), 1250) << c.what;
    }

    devserver::Frame gzip;
    gzip.flag = 2;
    // A gzip stream travels under the same flag, 2, so the reader has to accept either wrapping
    // without being told which it is.
    std::string payload = devserver::deflateBytes(json, true);
    std::string bytes = devserver::encodeHeader(gzip, int32_t(payload.size())) + payload;
    Packet packet;
    packet.readJson(&bytes[0], int(bytes.size()), "");
    EXPECT_TRUE(packet.isValid());
    EXPECT_EQ(packet.getString("name", ""), "rampart");
}

TEST(PacketTest, WrittenFramesDecodeElsewhere) {
    Packet packet;
    packet.setType(300);
    packet.setSRid(5);
    // Four different bytes, so a wrong byte order would show; the type 300 likewise needs both of
    // its bytes.
    packet.setRequestID(0x01020304);
    packet.setTime(99);
    packet.setKey("write-key");
    packet.setCipher(true);
    packet.add("text", std::string("héllo"));
    std::vector<char> out;
    packet.writeJson(out);
    devserver::Frame frame;
    bool decoded = false;
    std::string bytes(out.begin(), out.end());
    ASSERT_EQ(devserver::decodeFrame(bytes, "write-key", frame, decoded), long(bytes.size()));
    EXPECT_TRUE(decoded);
    EXPECT_EQ(frame.flag, 1);
    EXPECT_EQ(frame.type, 300);
    EXPECT_EQ(frame.sRID, 5);
    EXPECT_EQ(frame.requestId, 0x01020304u);
    EXPECT_EQ(frame.time, 99u);
    EXPECT_EQ(frame.payload, "{\"text\":\"héllo\"}");
}

// A bad payload is consumed whole and leaves an invalid, empty packet.
TEST(PacketTest, BadPayloadsAreConsumedAndInvalid) {
    std::string big = "[\"" + std::string(5000, 'a') + "\"]";
    std::string damaged = sockettest::frameBytes(1, "{\"a\":1}", 2);
    // Offset 20 is the fifth byte of the payload, so the header stays intact and only the stream
    // is damaged.
    damaged[20] = char(damaged[20] ^ 0x55);
    std::string cut = devserver::deflateBytes("{\"a\":1}");
    devserver::Frame frame;
    frame.flag = 2;
    // The header announces the shortened length: the frame is complete while its stream is not.
    std::string truncated = devserver::encodeHeader(frame, int32_t(cut.size() - 3)) + cut.substr(0, cut.size() - 3);
    struct Case {
        const char* what;
        std::string bytes;
        bool overLimit;
    } cases[] = {
        {"inflates past the limit", sockettest::frameBytes(1, big, 2), true},
        {"damaged stream", damaged, false},
        {"stream cut short", truncated, false},
        {"not json", sockettest::frameBytes(1, "{\"a\":"), false},
        {"scrambled under another key", sockettest::frameBytes(1, "{\"a\":1}", 1, "other"), false},
        {"a byte-order mark before the text", sockettest::frameBytes(1, "\xEF\xBB\xBF{\"a\":1}"), false},
        {"nested 600 deep", sockettest::frameBytes(1, std::string(600, '[') + std::string(600, ']')), false},
    };
    for (Case& c : cases) {
        Packet packet;
        // The limit of 4096 is below the 5004 bytes that big inflates to. Returning the full size
        // even on failure lets a caller go on with the next frame.
        EXPECT_EQ(packet.readJson(&c.bytes[0], int(c.bytes.size()), "mine", 4096), int(c.bytes.size())) << c.what;
        EXPECT_FALSE(packet.isValid()) << c.what;
        EXPECT_EQ(packet.isOverLimit(), c.overLimit) << c.what;
        EXPECT_EQ(packet.size(), 0) << c.what;
    }
}

// About 16 KB of compressed frame that would inflate to 16 MiB, and a frame within the inflate cap that repeats
// one small value, each cost at most their budget: refused, with no value built.
TEST(PacketTest, AReplyCannotCostMoreThanItsBudget) {
    std::string zeros = "[" + std::string(16 << 20, ' ') + "]";
    std::string manyValues = "[0";
    for (int i = 0; i < Obj::kMaxValues; ++i) manyValues += ",0";
    manyValues += "]";
    // The list itself uses up one value: kMaxValues - 1 zeros and the array around them make
    // exactly kMaxValues.
    std::string justEnough = "[0";
    for (int i = 1; i < Obj::kMaxValues - 1; ++i) justEnough += ",0";
    justEnough += "]";
    struct Case {
        const char* what;
        std::string bytes;
        bool valid, overLimit;
    } cases[] = {
        {"16 MiB from a small stream", sockettest::frameBytes(1, zeros, 2), false, true},
        {"one value past the budget", sockettest::frameBytes(1, manyValues, 2), false, false},
        {"the budget itself", sockettest::frameBytes(1, justEnough, 2), true, false},
    };
    // Makes sure the first case is what it claims, a small frame that stands for 16 MiB of text.
    EXPECT_LT(cases[0].bytes.size(), 20000u);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Packet packet;
        EXPECT_EQ(packet.readJson(&c.bytes[0], int(c.bytes.size()), "mine"), int(c.bytes.size()));
        EXPECT_EQ(packet.isValid(), c.valid);
        EXPECT_EQ(packet.isOverLimit(), c.overLimit);
        EXPECT_EQ(packet.size(), c.valid ? Obj::kMaxValues - 1 : 0);
    }
}

TEST(PacketTest, TheDumpShowsTheHeaderAndComesInPieces) {
    Packet packet;
    packet.setType(9);
    // 130 is 128 + 2; the dump shows the top bit and the other seven apart, as 1|2.
    packet.setSRid(130);
    packet.add("long", std::string(12000, 'z'));
    std::vector<std::string> pieces = packet.dump("IN");
    // The JSON alone has 12011 characters, more than two pieces of 5120 can hold.
    ASSERT_EQ(pieces.size(), 3u);
    const std::string start = "IN\nFLAG(0)______TYPE(9)______sRID(1|2)\n____________REQUESTID(0)";
    EXPECT_EQ(pieces[0].substr(0, start.size()), start);
    for (const std::string& piece : pieces) EXPECT_LE(piece.size(), 5120u);
    // With this flag set the dump yields no pieces at all.
    packet.setFlag(Packet::kFlagQuiet);
    EXPECT_TRUE(packet.dump("IN").empty());
}

}  // namespace

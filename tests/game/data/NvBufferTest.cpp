/*
 * Pins down the binary form that NvBuffer gives to numbers, strings, blocks and Obj trees, and
 * what reading makes of cut or malformed bytes. The helpers write a value into a small buffer,
 * copy out the bytes before the position, and read them through a second buffer laid over that
 * copy. Writing and reading share one position, so a test that reads from the buffer it wrote must
 * first set the position back to 0. Running out of bytes shows in isOverrun(), not in an
 * exception.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ObjTree.h"
#include "data/NvBuffer.h"
#include "data/Obj.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes written(NvBuffer& buffer) { return Bytes(buffer.getData(), buffer.getData() + buffer.getPosition()); }

// Borrows the value, so a stack Obj may be passed. A value that writeObj refuses gives an empty
// vector, because a refused write leaves the position where it was.
Bytes byteForm(Obj* value) {
    NvBuffer buffer(16);
    buffer.writeObj(value);
    return written(buffer);
}

// The vector keeps its memory, so the buffer is made with true; the truncation test passes false
// for a malloc block that it never frees itself. The caller must release the returned value.
Obj* readBack(const Bytes& bytes, bool* overrun = nullptr) {
    NvBuffer buffer(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), true);
    Obj* value = new Obj();
    buffer.readObj(value);
    if (overrun) *overrun = buffer.isOverrun();
    return value;
}

Obj* sampleTree() {
    Obj* root = new Obj();
    Obj* list = new Obj(Obj::Array);
    // The length 4 is given because the text holds a zero byte: two bytes of UTF-8 for the
    // accented letter, the zero, then x. Without it the string would end at the zero.
    list->add(-5)->add(1LL << 40)->add(-0.125)->add(std::string("é\0x", 4));
    Obj* inner = new Obj();
    // 300 needs both bytes of the length field. The minimum is written as a subtraction because
    // 2147483648 does not fit an int, so negating that literal would give a wider type.
    inner->add("deep", std::string(300, 'z'))->add("min", -2147483647 - 1);
    list->add(inner);
    // The parent took its own reference in add, so the creator's is given up here and the tree is
    // freed by releasing the root alone.
    inner->minusOne();
    root->add("list", list)->add("name", std::string("Brick"))->add("empty", std::string());
    list->minusOne();
    Obj* none = new Obj(Obj::Map);
    root->add("nothing", none);
    none->minusOne();
    return root;
}

TEST(NvBuffer, FixedWidthNumbersAreLittleEndian) {
    NvBuffer buffer(1);
    buffer.putShort(0x1234);
    buffer.putInt(1);
    buffer.putInt64(-2);
    buffer.putDouble(1.0);
    buffer.putChar(static_cast<char>(0xF0));
    // The 23 bytes are 2 + 4 + 8 + 8 + 1. -2 becomes FE and seven FF, and 1.0, whose bits are
    // 0x3FF0000000000000, ends in F0 3F.
    EXPECT_EQ(written(buffer), (Bytes{0x34, 0x12, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0, 0, 0, 0, 0,    0,    0xF0, 0x3F, 0xF0}));
    buffer.setPosition(0);
    EXPECT_EQ(buffer.getShort(), 0x1234);
    EXPECT_EQ(buffer.getInt(), 1);
    EXPECT_EQ(buffer.getInt64(), -2);
    EXPECT_EQ(buffer.getDouble(), 1.0);
    EXPECT_EQ(buffer.getChar(), static_cast<char>(0xF0));
    EXPECT_FALSE(buffer.isOverrun());
}

TEST(NvBuffer, GrowthFollowsTheQuarterRule) {
    NvBuffer buffer(4);
    buffer.putInt(0x01020304);
    buffer.putChar(5);
    // One byte more than the full 4 needs 5, which is also 4 plus a quarter. The next 8 bytes need
    // 13, more than 5 plus a quarter, so the length becomes exactly 13.
    EXPECT_EQ(buffer.bufferLength(), 5);
    buffer.putInt64(6);
    EXPECT_EQ(buffer.bufferLength(), 13);
    EXPECT_EQ(written(buffer), (Bytes{4, 3, 2, 1, 5, 6, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(NvBuffer, ByteFormOfSmallValues) {
    Obj map;
    map.add("a", 5);
    // Tag 2 for a map, the count 1 in two bytes, the key's length and its one byte, then tag 4 and
    // the int in four bytes.
    EXPECT_EQ(byteForm(&map), (Bytes{0x02, 0x01, 0x00, 0x01, 0x00, 0x61, 0x04, 0x05, 0x00, 0x00, 0x00}));

    Obj list(Obj::Array);
    Obj* null = new Obj(Obj::Null);
    list.add(std::string("x"))->add(null);
    null->minusOne();
    Bytes listBytes = byteForm(&list);
    EXPECT_EQ(listBytes, (Bytes{0x01, 0x02, 0x00, 0x03, 0x01, 0x00, 0x78, 0x00}));
    Obj* back = readBack(listBytes);
    EXPECT_TRUE(back->is(Obj::Array));
    // The null was counted and written as a lone 0 tag, but reading does not add it, so two
    // written values come back as one.
    ASSERT_EQ(back->size(), 1);
    EXPECT_EQ(back->getString(0), "x");
    back->release();

    Obj text(std::string("root"));
    // A text at the root loses its content: only the tag and a zero length are written, and
    // reading them gives an empty list.
    EXPECT_EQ(byteForm(&text), (Bytes{0x03, 0x00, 0x00}));
    back = readBack(byteForm(&text));
    EXPECT_TRUE(back->is(Obj::Array));
    EXPECT_EQ(back->size(), 0);
    back->release();
}

TEST(NvBuffer, TreesRoundTripWithTheirKinds) {
    Obj* tree = sampleTree();
    bool overrun = true;
    Obj* back = readBack(byteForm(tree), &overrun);
    EXPECT_FALSE(overrun);
    EXPECT_TRUE(sameTree(tree, back));
    EXPECT_EQ(back->at("list")->at(0)->getObjType(), Obj::Int);
    EXPECT_EQ(back->at("list")->getStringRef(3), std::string("é\0x", 4));
    back->release();
    tree->release();
}

// The form's size is worked out first, so the buffer grows once, to exactly what the tree takes.
TEST(NvBuffer, WritingATreeSizesTheBufferOnce) {
    Obj* tree = sampleTree();
    NvBuffer buffer(16);
    // Moves the start off 0, so sizing must add the tree's bytes to the current position.
    buffer.putChar(7);
    buffer.writeObj(tree);
    EXPECT_EQ(NvBuffer::byteSize(tree), buffer.getPosition() - 1);
    EXPECT_EQ(buffer.bufferLength(), buffer.getPosition());
    Obj text(std::string("root"));
    EXPECT_EQ(NvBuffer::byteSize(&text), 3);
    tree->release();
}

TEST(NvBuffer, StringsOfMoreThan32767BytesCannotBeReadBack) {
    NvBuffer buffer(8);
    buffer.putString(std::string(40000, 'q'));
    // 40000 is 0x9C40, low byte first. putString writes it, but the reader takes the two bytes as
    // signed, giving -25536, and treats that as an overrun.
    EXPECT_EQ(buffer.getData()[0], 0x40);
    EXPECT_EQ(buffer.getData()[1], 0x9C);
    EXPECT_EQ(buffer.getPosition(), 40002);
    buffer.setPosition(0);
    EXPECT_EQ(buffer.getString(), "");
    EXPECT_TRUE(buffer.isOverrun());
}

// Counts and lengths past what 2 bytes hold are refused when written, never wrapped into another count.
TEST(NvBuffer, ValuesTheFormCannotHoldAreRefusedWhenWritten) {
    auto listOf = [](int n) {
        Obj* list = new Obj(Obj::Array);
        for (int i = 0; i < n; ++i) list->add(i);
        return list;
    };
    struct Case {
        const char* what;
        Obj* value;
        bool written;
    };
    Obj* bigKey = new Obj(Obj::Map);
    bigKey->add(std::string(40000, 'k'), 1);
    Obj* bigText = new Obj(Obj::Map);
    bigText->add("t", std::string(32768, 'x'));
    Obj* nested = new Obj(Obj::Map);
    // Cut to two bytes, 70000 would become 4464, a believable count. The refusal has to come from
    // the inner list before the outer map writes anything.
    Obj* inner = listOf(70000);
    nested->add("inner", inner);
    inner->release();
    Obj* wideMap = new Obj(Obj::Map);
    for (int i = 0; i < 40000; ++i) wideMap->add(std::to_string(i), i);
    const Case cases[] = {
        {"32,767 values", listOf(32767), true},      {"40,000 values", listOf(40000), false},
        {"a map of 40,000 entries", wideMap, false}, {"a key of 40,000 bytes", bigKey, false},
        {"a text of 32,768 bytes", bigText, false},  {"70,000 values one level down", nested, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NvBuffer buffer(16);
        buffer.putChar(7);
        EXPECT_EQ(buffer.writeObj(c.value), c.written);
        EXPECT_EQ(NvBuffer::byteSize(c.value) >= 0, c.written);
        if (c.written) {
            Obj back;
            NvBuffer reading(buffer.getData() + 1, buffer.getPosition() - 1, true);
            reading.readObj(&back);
            EXPECT_FALSE(reading.isOverrun());
            EXPECT_EQ(back.size(), c.value->size());
        } else {
            EXPECT_EQ(buffer.getPosition(), 1) << "nothing written";
        }
        c.value->release();
    }
}

TEST(NvBuffer, EveryTruncationReadsAPartialValueWithoutPassingTheEnd) {
    Obj* tree = sampleTree();
    Bytes full = byteForm(tree);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        // Exactly `cut` bytes on the heap, so a read past them would be caught by the sanitizers.
        auto* bytes = static_cast<unsigned char*>(malloc(cut > 0 ? cut : 1));
        memcpy(bytes, full.data(), cut);
        NvBuffer buffer(bytes, static_cast<int>(cut), false);
        Obj value;
        buffer.readObj(&value);
        // Even a cut of one byte leaves the last value incomplete, so each prefix, the empty one
        // included, must report an overrun.
        EXPECT_TRUE(buffer.isOverrun()) << cut;
        EXPECT_LE(buffer.getPosition(), static_cast<int>(cut));
        EXPECT_LE(value.size(), tree->size());
    }
    tree->release();
}

TEST(NvBuffer, HostileCountsTagsAndLengthsGiveDefinedResults) {
    struct Case {
        const char* what;
        Bytes bytes;
        int size;
        bool overrun;
    };
    // Counts and lengths are signed: FF 7F is 32767, 00 80 is -32768 and 40 9C is -25536. The
    // stray tag 9 uses up one of the two counted values, so only "x" is added. In the last case
    // the first int is whole, and the second, with one byte of four, is dropped.
    const Case cases[] = {
        {"huge count, no children", {0x01, 0xFF, 0x7F}, 0, true},
        {"negative count", {0x01, 0x00, 0x80}, 0, true},
        {"count of 40,000 as it was once written", {0x01, 0x40, 0x9C}, 0, true},
        {"stray tag skips only itself", {0x01, 0x02, 0x00, 0x09, 0x03, 0x01, 0x00, 0x78}, 1, false},
        {"map with a cut key", {0x02, 0x01, 0x00, 0x05, 0x00, 0x61}, 0, true},
        {"negative string length", {0x01, 0x01, 0x00, 0x03, 0x00, 0x80, 0x41}, 0, true},
        {"int cut short", {0x01, 0x02, 0x00, 0x04, 0x01, 0x00, 0x00, 0x00, 0x04, 0x01}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool overrun = false;
        Obj* value = readBack(c.bytes, &overrun);
        EXPECT_EQ(value->size(), c.size);
        EXPECT_EQ(overrun, c.overrun);
        value->release();
    }
}

TEST(NvBuffer, DeepNestingStopsAtTheDepthLimit) {
    Bytes bytes;
    // Each three bytes open a list of one value, so this asks for 300,000 levels in 900,000 bytes.
    for (int i = 0; i < 300000; ++i) bytes.insert(bytes.end(), {0x01, 0x01, 0x00});
    bool overrun = false;
    Obj* value = readBack(bytes, &overrun);
    EXPECT_TRUE(overrun);
    int levels = 0;
    for (Obj* at = value; at && at->is(Obj::Array); at = at->at(0)) ++levels;
    EXPECT_LE(levels, Obj::kMaxDepth + 1);
    value->release();
}

TEST(NvBuffer, BlocksComeFromInsideTheBuffer) {
    NvBuffer buffer(0);
    const unsigned char key[] = {'k', 'e', 'y'};
    buffer.putBuff(key, 3);
    buffer.putBuff(nullptr, 0);
    buffer.setPosition(0);
    int length = -1;
    unsigned char* at = buffer.getBuff(length);
    EXPECT_EQ(length, 3);
    // A block is a two-byte length and then its bytes. The first takes offsets 0 to 4, so the
    // empty one has its length at 5 and its data at 7, the very end. That still gives a pointer;
    // nullptr is kept for a failed read.
    EXPECT_EQ(at, buffer.getData() + 2);
    EXPECT_EQ(buffer.getBuff(length), buffer.getData() + 7);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer.getBuff(length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(buffer.isOverrun());
}

}  // namespace

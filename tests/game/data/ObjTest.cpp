/*
 * Exercises Obj through its JSON text, typed getters, child ownership, copying, files and size
 * limits. Most tests parse a literal, look at children through at() or the getters, and release
 * the root, which gives up the children it holds. Ownership tests put a counting subclass into a
 * container to see when its last reference goes. Number tests also send the same text through a
 * rapidjson document and expect the same kinds and values from both ways.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "ObjTree.h"
#include "TempWritableFolder.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/base/FileUtils.h"

namespace {

// The caller owns the result and must release it. Damaged text raises no error here: the value
// stays an empty map, so tests recognise a refusal by size 0.
Obj* parse(const std::string& json) {
    Obj* value = new Obj();
    value->loadFrom(json.data(), static_cast<int>(json.size()));
    return value;
}

// Counts its own destruction in an int that belongs to the test. That int must outlive the probe,
// including any time the probe spends in the autorelease pool.
struct Probe : Obj {
    explicit Probe(int* deaths) : Obj(Obj::Int), deaths(deaths) {}
    ~Probe() override { ++*deaths; }
    int* deaths;
};

TEST(Obj, JsonKindsAndWhatWritingLeavesOut) {
    Obj* v = parse(R"({"a":1,"b":1.0,"c":"x","d":null,"e":true,"f":[1e3,-2],"g":18446744073709551615})");
    // JSON whole numbers come back as Int64, not Int, and true is read as Null just like null. The
    // value of g, 2^64 - 1, is past the signed range but still gets the whole-number kind.
    EXPECT_EQ(v->at("a")->getObjType(), Obj::Int64);
    EXPECT_EQ(v->at("b")->getObjType(), Obj::Double);
    EXPECT_EQ(v->at("c")->getObjType(), Obj::String);
    EXPECT_EQ(v->at("d")->getObjType(), Obj::Null);
    EXPECT_EQ(v->at("e")->getObjType(), Obj::Null);
    EXPECT_EQ(v->at("f")->at(0)->getObjType(), Obj::Double);
    EXPECT_EQ(v->at("g")->getObjType(), Obj::Int64);
    EXPECT_EQ(v->at("f")->getInt(1), -2);

    Obj* back = parse(v->toString());
    // Of the seven keys, d and e are Null and are not written, which leaves five. 1.0 keeps its
    // fraction in the text, or it would return as Int64.
    EXPECT_EQ(back->size(), 5);
    EXPECT_FALSE(back->contain("d"));
    EXPECT_FALSE(back->contain("e"));
    EXPECT_EQ(back->at("b")->getObjType(), Obj::Double);
    EXPECT_EQ(back->getString("c", "?"), "x");
    back->release();
    v->release();
}

TEST(Obj, JsonDuplicateKeysKeepTheLastAndTextsStopAtAZeroByte) {
    Obj* v = parse(R"({"k":1,"k":[1,{"k":"inner"}],"t":"ab\u0000cd","e":[],"m":{}})");
    EXPECT_EQ(v->size(), 4);
    ASSERT_EQ(v->at("k")->getObjType(), Obj::Array);
    EXPECT_EQ(v->at("k")->size(), 2);
    // The inner k belongs to another object, so it neither replaces the outer one nor is replaced
    // by it.
    EXPECT_EQ(v->at("k")->at(1)->getString("k", "?"), "inner");
    EXPECT_EQ(v->getString("t", "?"), "ab");
    EXPECT_EQ(v->at("e")->size(), 0);
    EXPECT_EQ(v->at("m")->getObjType(), Obj::Map);
    v->release();

    // The same in an object large enough for its hash index.
    std::string wide = "{";
    for (int i = 0; i < 12; ++i) wide += "\"a" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    v = parse(wide + "\"a3\":\"x\"}");
    EXPECT_EQ(v->size(), 12);
    EXPECT_EQ(v->getString("a3", "?"), "x");
    EXPECT_EQ(v->getInt("a11", 0), 11);
    v->release();
}

TEST(Obj, RootsAndNonFiniteNumbersStillWriteValidJson) {
    EXPECT_EQ(Obj().toString(), "{}");
    EXPECT_EQ(Obj(Obj::Array).toString(), "[]");
    // A root that is neither map nor list has no text form of its own and is written as an empty
    // list.
    EXPECT_EQ(Obj(std::string("text")).toString(), "[]");
    Obj list(Obj::Array);
    Obj* null = new Obj(Obj::Null);
    list.add(1)->add(std::nan(""))->add(null)->add(2.5);
    null->minusOne();
    // NaN has no JSON form and is left out along with the null, so later elements move up: 2.5
    // goes from index 3 to index 1.
    EXPECT_EQ(list.toString(), "[1,2.5]");
    int length = 0;
    // The block is the caller's and is given back with free, not delete. Its size comes only
    // through length.
    char* bytes = list.toByteArray(length);
    EXPECT_EQ(std::string(bytes, length), "[1,2.5]");
    free(bytes);
}

TEST(Obj, GuardedGettersGiveTheFallback) {
    Obj* v = parse(R"({"text":"12","flag":true,"n":3,"big":1e20,"map":{}})");
    // The getter checks the kind and does not parse, so the text "12" gives the fallback instead
    // of 12.
    EXPECT_EQ(v->getInt("text", 7), 7);
    EXPECT_EQ(v->getInt("flag", 7), 7);
    EXPECT_EQ(v->getInt("missing", 7), 7);
    EXPECT_EQ(v->getInt("n", 7), 3);
    EXPECT_EQ(v->getInt64("big", 0), 9223372036854775807LL);  // saturates
    EXPECT_EQ(v->getInt("big", 0), 2147483647);
    // The fallback is for a missing key. A map is present but has no text, so the result is empty.
    EXPECT_EQ(v->getString("map", "fb"), "");
    EXPECT_EQ(v->getString("n", "fb"), "3");
    EXPECT_EQ(v->getString("missing", "fb"), "fb");
    const char* fallback = "fb";
    // Compares pointers on purpose: for a value that is not a text, getChar hands back the
    // caller's own fallback, while getString formats the number.
    EXPECT_EQ(v->getChar("n", fallback), fallback);
    EXPECT_STREQ(v->getChar("text", fallback), "12");
    EXPECT_EQ(v->at("missing"), nullptr);
    v->release();
}

TEST(Obj, ScalarsAsText) {
    EXPECT_EQ(Obj(5).getString(), "5");
    EXPECT_EQ(Obj(-7LL).getString(), "-7");
    EXPECT_EQ(Obj(0.5).getString(), "0.500000");
    EXPECT_EQ(Obj().getString(), "");
    EXPECT_STREQ(Obj(5).getChar(), "");
    EXPECT_EQ(Obj(5).getInt64(), 5);
    EXPECT_EQ(Obj(std::string("9")).getInt(), 0);
    // Conversion cuts toward zero, so 2.9 gives 2 and -2.9 gives -2, not -3.
    EXPECT_EQ(Obj(2.9).getInt(), 2);
    EXPECT_EQ(Obj(-2.9).getInt(), -2);
}

TEST(Obj, ArrayIndexesOutOfRangeAreHarmless) {
    Obj list(Obj::Array);
    list.add(std::string("a"))->add(2)->add(3LL);
    EXPECT_EQ(list.getString(5), "");
    EXPECT_EQ(list.getString(-1), "");
    EXPECT_EQ(list.getStringRef(5), "");
    EXPECT_EQ(list.at(3), nullptr);
    EXPECT_EQ(list.getInt(9), 0);
    EXPECT_EQ(list.remove(5), nullptr);
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(list.getString(1), "2");
    EXPECT_EQ(list.at(2)->getObjType(), Obj::Int64);
}

TEST(Obj, IndexReadsOfAMapFindNoElements) {
    // A map's size counts its keys; index reads must still see no list elements.
    Obj map(Obj::Map);
    map.add("a", 1)->add("b", std::string("x"));
    // Indexes 0 and 1 are below the map's size of 2, so a bounds check alone would let them
    // through; the kind has to be checked too.
    EXPECT_EQ(map.getString(0), "");
    EXPECT_EQ(map.getStringRef(1), "");
    EXPECT_EQ(map.remove(0), nullptr);
    EXPECT_EQ(map.size(), 2);
}

TEST(Obj, ReplacingAKeyReleasesTheOldChild) {
    int deaths = 0;
    Obj map;
    Probe* probe = new Probe(&deaths);
    map.add("k", probe);
    probe->minusOne();
    EXPECT_EQ(deaths, 0);
    map.add("k", std::string("text"));
    // Replacing frees the old child at once, since the map held its last reference. A pointer
    // taken from at("k") before the add would now dangle, unlike one returned by remove.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(map.size(), 1);
    EXPECT_EQ(map.at("k")->getObjType(), Obj::String);
}

TEST(Obj, RemovedChildrenLiveUntilTheEndOfTheFrame) {
    int deaths = 0;
    Obj list(Obj::Array);
    Obj map;
    Probe* inList = new Probe(&deaths);
    list.add(inList)->add(1);
    inList->minusOne();
    Probe* inMap = new Probe(&deaths);
    map.add("p", inMap);
    inMap->minusOne();

    // remove hands the container's reference to the autorelease pool, so the returned pointer
    // stays usable until the pool is cleared. A caller that wants it longer must retain it.
    Obj* fromList = list.remove(0);
    Obj* fromMap = map.remove("p");
    EXPECT_EQ(fromList, inList);
    EXPECT_NE(fromMap, nullptr);
    EXPECT_EQ(map.remove("p"), nullptr);
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(deaths, 0);
    // Plays the end of the frame. It must run before the test returns, because the probes write to
    // the local counter when they die.
    eng::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(deaths, 2);
}

TEST(Obj, CopyIsDeepAndAppendsWhileMergeShares) {
    Obj* source = parse(R"({"list":[1,"two",{"x":3}],"s":"t"})");
    Obj copy(source);
    // Changes the source after the copy was made; the copy still reading 3 shows that nested maps
    // were duplicated, not shared.
    source->at("list")->at(2)->add("x", 99);
    EXPECT_EQ(copy.at("list")->at(2)->getInt("x", 0), 3);

    Obj target(Obj::Array);
    target.add(0);
    source->at("list")->copyTo(target);
    // copyTo appends to what is there: 0, then 1, "two" and the map, which puts "two" at index 2.
    EXPECT_EQ(target.size(), 4);
    EXPECT_EQ(target.getString(2), "two");

    Obj shared;
    shared.merge(source);
    EXPECT_EQ(shared.at("list"), source->at("list"));
    Obj* list = source->at("list");
    // Merging a list into itself must stop at the original three elements, or it would chase its
    // own growing end. Elements 3 to 5 are the same objects as 0 to 2, each held twice.
    list->merge(list);
    EXPECT_EQ(list->size(), 6);
    EXPECT_EQ(list->at(0), list->at(3));
    source->release();
}

TEST(Obj, ValidThrowsTheTypeText) {
    Obj list(Obj::Array);
    EXPECT_EQ(list.valid(Obj::Array), &list);
    try {
        list.valid(Obj::Map);
        FAIL() << "no throw";
    } catch (const std::string& text) {
        // The wanted kind comes first and the actual one in brackets: 2 for Map, 1 for Array. What
        // is thrown is a std::string, so a handler for std::exception would not catch it.
        EXPECT_EQ(text, "Type need 2[1]");
    }
}

TEST(Obj, Description) {
    Obj map;
    Obj* b = new Obj(Obj::Array);
    b->add(2);
    map.add("a", 1)->add("b", b);
    b->minusOne();
    std::string aFirst = "\n {\n  a: 1\n  b: \n   [\n    2\n   ]\n }\n";
    std::string bFirst = "\n {\n  b: \n   [\n    2\n   ]\n  a: 1\n }\n";
    std::string text = map.getDescription("", "");
    // The order of a map's entries is not part of the contract, so either order passes.
    EXPECT_TRUE(text == aFirst || text == bFirst) << text;
    EXPECT_EQ(Obj(42LL).getDescription("", ""), "42\n");
    EXPECT_EQ(Obj(Obj::Null).getDescription("", ""), "Null\n");
    EXPECT_EQ(Obj(std::string("x")).getDescription("> ", ""), "> \"x\"\n");
}

using ObjFiles = TempWritableFolder;

TEST_F(ObjFiles, SaveAndLoadPlainAndScrambledInTheWritableFolder) {
    Obj* value = parse(R"({"en":["a","b"],"n":5,"d":0.25})");
    for (const char* key : {"", "k3y"}) {
        SCOPED_TRACE(key);
        value->saveTo("saved.json", key);
        ASSERT_TRUE(eng::FileUtils::getInstance()->isFileExist(folder + "saved.json"));
        std::string raw = eng::FileUtils::getInstance()->getStringFromFile(folder + "saved.json");
        // The round trip below would pass even if the key were ignored, so the raw file is
        // searched for a name that must be readable in only one of the two forms.
        EXPECT_EQ(raw.find("\"en\"") != std::string::npos, std::string(key).empty());
        // Starts as a filled list, so loading has to drop the old content and also change the kind
        // to match the file.
        Obj loaded(Obj::Array);
        loaded.add(1);
        loaded.loadFrom("saved.json", key);
        EXPECT_TRUE(sameTree(value, &loaded));
    }
    value->release();
}

TEST_F(ObjFiles, MissingOrDamagedFilesLeaveAnEmptyValueOfTheSameKind) {
    Obj list(Obj::Array);
    list.add(1);
    list.loadFrom("missing.json", "");
    EXPECT_TRUE(list.is(Obj::Array));
    EXPECT_EQ(list.size(), 0);

    // The text ends inside the inner list. Nothing of what was read up to there may remain, so
    // neither "a" nor "old" is in the map afterwards.
    eng::FileUtils::getInstance()->writeStringToFile("{\"a\": [1, 2", folder + "damaged.json");
    Obj map;
    map.add("old", 1);
    map.loadFrom("damaged.json", "");
    EXPECT_EQ(map.size(), 0);
    map.add("old", 1);
    map.loadFrom("", 0);
    EXPECT_EQ(map.size(), 0);
}

// What the game writes it reads back bit for bit, through a value's text and through the JSON documents packets
// take.
TEST(Obj, DoublesReadBackExactly) {
    // A fixed seed, so a failing run can be repeated with the same numbers.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Obj list(Obj::Array);
    // Scales by 2^-100 to 2^99. The remainder is cast to int before 100 is taken off, because the
    // unsigned subtraction would wrap for remainders below 100.
    for (int i = 0; i < 2000; ++i) list.add(std::ldexp(unit(random), static_cast<int>(random() % 200) - 100));
    // Includes the smallest subnormal, the smallest normal double, and a sum that needs 17 digits
    // to be told from 0.3.
    for (double edge : {0.1, 1e300, 5e-324, 2.2250738585072014e-308, 0.30000000000000004}) list.add(edge);
    const std::string text = list.toString();
    Obj back;
    back.loadFrom(text.data(), static_cast<int>(text.size()));
    rapidjson::Document document;
    ASSERT_TRUE(entry::byteToJson(document, text.data(), static_cast<int>(text.size())));
    Obj fromDocument(document);
    ASSERT_EQ(back.size(), list.size());
    ASSERT_EQ(fromDocument.size(), list.size());
    int differ = 0;
    for (int i = 0; i < list.size(); ++i)
        differ += back.getDouble(i) != list.getDouble(i) || fromDocument.getDouble(i) != list.getDouble(i);
    EXPECT_EQ(differ, 0);
}

// Whole numbers that fit 64 bits stay whole, the rest are the nearest double; a literal past the double range is
// damaged text, and a long literal (hundreds of digits) is read like any other.
TEST(Obj, NumberLiteralsKeepTheirKindAndValue) {
    // 4 with 300 zeros is 4e300, the fraction's 400 zeros add nothing, and the exponent -464
    // brings it to 4e-164. Dropping digits without counting their places would give another power
    // of ten.
    const std::string longLiteral = "4" + std::string(300, '0') + "." + std::string(400, '0') + "e-464";
    struct Case {
        std::string literal;
        Obj::ObjType kind;
        double value;
    };
    // 2^64 - 1 is still whole and must read as about 1.8e19, not as -1; one more no longer fits 64
    // bits and becomes a Double.
    const Case cases[] = {
        {"12", Obj::Int64, 12},
        {"-9223372036854775808", Obj::Int64, -9223372036854775808.0},
        {"18446744073709551615", Obj::Int64, 18446744073709551615.0},
        {"18446744073709551616", Obj::Double, 18446744073709551616.0},
        {"1.0", Obj::Double, 1.0},
        {"2.5e-3", Obj::Double, 0.0025},
        {longLiteral, Obj::Double, 4e-164},
        {"999999999999999999", Obj::Int64, 999999999999999999.0},
        {"-999999999999999999", Obj::Int64, -999999999999999999.0},
        {"1234567890123456789", Obj::Int64, 1234567890123456789.0},
        {"-0", Obj::Int64, 0},
        {"-0.5E+1", Obj::Double, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal.substr(0, 40));
        const std::string text = "[" + c.literal + "]";
        Obj* value = parse(text);
        ASSERT_EQ(value->size(), 1);
        EXPECT_EQ(value->at(0)->getObjType(), c.kind);
        EXPECT_EQ(value->getDouble(0), c.value);
        value->release();
        rapidjson::Document document;
        ASSERT_TRUE(entry::byteToJson(document, text.data(), static_cast<int>(text.size())));
        Obj fromDocument(document);
        EXPECT_EQ(fromDocument.at(0)->getObjType(), c.kind);
        EXPECT_EQ(fromDocument.getDouble(0), c.value);
    }
    for (const char* tooBig : {"[1e400]", "[-1e309]"}) {
        Obj* value = parse(tooBig);
        // The largest double is about 1.8e308. The whole text is refused, so the list does not
        // come back with an infinity or a zero in it.
        EXPECT_EQ(value->size(), 0) << tooBig;
        value->release();
    }
}

// A fraction is read again from its literal wherever it stands: the root, after a key with escapes, beside
// spaces and other numbers.
TEST(Obj, FractionsReadFromTheirLiteralWhereverTheyStand) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"0.1", 0.1},
        {"-2.5e-3", -0.0025},
        {"{\"a\\n\\u0041\":0.3}", 0.3},
        {"[ 7 ,\t1.1e1 ]", 11},
        {"[7,-0.30000000000000004]", -0.30000000000000004},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Obj value;
        value.loadFrom(c.text, static_cast<int>(std::strlen(c.text)));
        const Obj* number = &value;
        // A bare literal makes the root itself the number. For the map, the lookup uses the
        // decoded key, where the escapes have become a newline and an A; for a list, the number
        // wanted is the last element.
        if (value.is(Obj::Map)) number = value.at("a\nA");
        if (value.is(Obj::Array)) number = value.at(value.size() - 1);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getObjType(), Obj::Double);
        EXPECT_EQ(number->getDouble(), c.value);
    }
}

TEST(Obj, JsonPastTheValueBudgetIsRefused) {
    auto zeros = [](int n) {
        std::string text = "[0";
        for (int i = 1; i < n; ++i) text += ",0";
        return text + "]";
    };
    Obj* most = parse(zeros(Obj::kMaxValues - 1));
    // The list itself counts toward the budget, so one fewer than kMaxValues zeros is the most
    // that fits. One more zero loses the whole text, not just the last element.
    EXPECT_EQ(most->size(), Obj::kMaxValues - 1);
    most->release();
    Obj* over = parse(zeros(Obj::kMaxValues));
    EXPECT_EQ(over->size(), 0);
    over->release();
}

TEST(Obj, JsonNestedPastTheDepthLimitIsRefusedLikeDamagedText) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    Obj* deepest = parse(nested(Obj::kMaxDepth));
    int levels = 0;
    for (Obj* at = deepest; at && at->is(Obj::Array); at = at->at(0)) ++levels;
    // Here the limit is exact, while the byte form's test allows one level more.
    EXPECT_EQ(levels, Obj::kMaxDepth);
    deepest->release();

    for (const std::string& hostile : {nested(Obj::kMaxDepth + 1), nested(200000), std::string(200000, '{'),
                                       "[\"" + std::string(2000, '[') + "\"]"}) {
        Obj* v = parse(hostile);
        // The last text holds its 2000 brackets inside a string, where they are characters and not
        // nesting, so it parses to a list of one. The others are refused whole.
        EXPECT_EQ(v->size(), hostile[1] == '"' ? 1 : 0);
        v->release();
    }
}

}  // namespace

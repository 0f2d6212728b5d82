/*
 * Checks that skeleton JSON text becomes the right bones, slots, skins, events and animations, and
 * that bad text is refused with an error message. The fixtures in skeltest supply one good
 * skeleton and its atlas; the tests read it as it stands, at two scales, with both skin layouts,
 * or after editing its text. A reader is bound to an atlas and a scale, and gives back either data
 * the caller must release or null. The last test also plays whatever loads from randomly damaged
 * text, so reader and player are tried together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "TestSkeleton.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/skeleton/AnimationState.h"
#include "eng/skeleton/RegionAttachment.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "eng/skeleton/SkeletonJson.h"

using namespace eng;

// ASSERT is used where later lines index or dereference the value, so a wrong count or a null ends
// the test there instead of crashing it; EXPECT lets the remaining checks run.
TEST(SkeletonJsonTest, ReadsBonesSlotsSkinsEventsAndAnimations) {
    RefPtr<SkeletonData> data = skeltest::makeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->hash, "t");
    EXPECT_FLOAT_EQ(data->width, 40.f);
    ASSERT_EQ(data->bones.size(), 3u);
    EXPECT_EQ(data->bones[2].name, "arm");
    // A parent is stored as an index into bones, so 1 means the second bone in the list.
    EXPECT_EQ(data->bones[2].parent, 1);
    EXPECT_FLOAT_EQ(data->bones[2].rotation, 90.f);
    ASSERT_EQ(data->slots.size(), 2u);
    EXPECT_EQ(data->slots[1].attachmentName, "arm");
    ASSERT_EQ(data->skins.size(), 2u);
    ASSERT_NE(data->defaultSkin, nullptr);
    ASSERT_NE(data->findSkin("red"), nullptr);
    // The name looked up in a skin and the atlas region behind it are separate: slot 0 of "red"
    // answers to "body" but draws "red/body".
    EXPECT_EQ(data->findSkin("red")->getAttachment(0, "body")->getRegion()->name, "red/body");
    const EventData* fire = data->findEvent("fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->intValue, 3);
    EXPECT_EQ(fire->stringValue, "shot");
    ASSERT_EQ(data->animations.size(), 2u);
    EXPECT_EQ(data->animations[0]->getName(), "walk");  // file order
    EXPECT_FLOAT_EQ(data->findAnimation("walk")->getDuration(), 1.f);
    EXPECT_FLOAT_EQ(data->findAnimation("attack")->getDuration(), 0.6f);
    ASSERT_EQ(data->findAnimation("attack")->getEvents().size(), 1u);
    // The key carries its own int, 7, in place of the event's 3, while its string equals the
    // event's "shot".
    EXPECT_EQ(data->findAnimation("attack")->getEvents()[0].intValue, 7);
    EXPECT_EQ(data->findAnimation("attack")->getEvents()[0].stringValue, "shot");
}

TEST(SkeletonJsonTest, ArrayAndObjectSkinFormsAgree) {
    RefPtr<SkeletonData> objectForm = skeltest::makeData(1.f, false);
    RefPtr<SkeletonData> arrayForm = skeltest::makeData(1.f, true);
    ASSERT_TRUE(objectForm);
    ASSERT_TRUE(arrayForm);
    ASSERT_EQ(arrayForm->skins.size(), objectForm->skins.size());
    for (const char* skin : {"default", "red"})
        for (int slot = 0; slot < 2; ++slot)
            for (const char* name : {"body", "arm"}) {
                auto* a = static_cast<const RegionAttachment*>(objectForm->findSkin(skin)->getAttachment(slot, name));
                auto* b = static_cast<const RegionAttachment*>(arrayForm->findSkin(skin)->getAttachment(slot, name));
                // A name absent from a slot in both forms counts as agreement. Stopping when only
                // one is null is what lets the block below dereference b after testing a alone.
                ASSERT_EQ(a == nullptr, b == nullptr) << skin << " " << name;
                if (a) {
                    EXPECT_EQ(a->getRegion()->name, b->getRegion()->name);
                    EXPECT_FLOAT_EQ(a->getOffsets()[2].x, b->getOffsets()[2].x);
                }
            }
}

// The arm is trimmed (8 of 10 pixels wide, 1 cut on the left), stored turned, placed at x 12 and turned -90.
TEST(SkeletonJsonTest, RegionAttachmentCornersFollowTrimRotationAndScale) {
    for (float scale : {1.f, 2.f}) {
        RefPtr<SkeletonData> data = skeltest::makeData(scale);
        ASSERT_TRUE(data);
        EXPECT_FLOAT_EQ(data->bones[2].x, 5.f * scale);
        EXPECT_FLOAT_EQ(data->bones[2].length, 24.f * scale);
        auto* arm = static_cast<const RegionAttachment*>(data->defaultSkin->getAttachment(1, "arm"));
        ASSERT_NE(arm, nullptr);
        // Corners run bottom-left, bottom-right, top-right, top-left of the picture. One pixel is
        // cut from each side, so the 8 wide part stays centred. Bottom-left starts at (-4, -12);
        // turning by -90 maps (x, y) to (y, -x), giving (-12, 4), and adding x 12 gives (0, 4).
        // Top-right (4, 12) becomes (12, -4) and then (24, -4).
        const Vec2 expected[4] = {{0, 4}, {0, -4}, {24, -4}, {24, 4}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(arm->getOffsets()[i].x, expected[i].x * scale, 1e-4f) << i;
            EXPECT_NEAR(arm->getOffsets()[i].y, expected[i].y * scale, 1e-4f) << i;
        }
        // Stored turned: the picture's bottom-left corner sits at the page rectangle's bottom-right.
        const AtlasRegion* region = arm->getRegion();
        // Texture coordinates are compared without the scale factor: scaling changes the corners,
        // not the place on the page.
        EXPECT_FLOAT_EQ(arm->getUVs()[0].x, region->u2);
        EXPECT_FLOAT_EQ(arm->getUVs()[0].y, region->v2);
        EXPECT_FLOAT_EQ(arm->getUVs()[2].x, region->u);
        EXPECT_FLOAT_EQ(arm->getUVs()[2].y, region->v);
    }
}

TEST(SkeletonJsonTest, IllFormedFilesGiveNoData) {
    const std::string good = skeltest::skeletonJson();
    // Swaps the first match only. A pattern that no longer occurs in the fixture is reported here,
    // since the unedited text would otherwise load and hide why the case failed. EXPECT is needed
    // because ASSERT cannot be used in a function that returns a value.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    struct Case {
        const char* why;
        std::string text;
    };
    // Each edit aims to break one rule and leave the rest valid. For "skins not a container" the
    // old object moves under "x" so the braces still balance; 1e300 is a legal JSON number but
    // beyond the float range; "parent after child" names a bone that exists but is listed later.
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", "{ bones: "},
        {"cut short", good.substr(0, good.size() / 2)},
        {"root is an array", "[1, 2]"},
        {"no bones", "{\"slots\": []}"},
        {"bones not an array", "{\"bones\": {}}"},
        {"bone without a name", replaced("{ \"name\": \"root\" }", "{ \"x\": 1 }")},
        {"unknown parent", replaced("\"parent\": \"root\"", "\"parent\": \"nobody\"")},
        {"parent after child", replaced("\"parent\": \"root\"", "\"parent\": \"arm\"")},
        {"duplicate bone", replaced("\"name\": \"arm\", \"parent\"", "\"name\": \"body\", \"parent\"")},
        {"number as text", replaced("\"y\": 10", "\"y\": \"10\"")},
        {"number out of range", replaced("\"y\": 10", "\"y\": 1e300")},
        {"slot on unknown bone", replaced("\"bone\": \"arm\"", "\"bone\": \"leg\"")},
        {"bad colour", replaced("\"color\": \"ffffffff\"", "\"color\": \"fffzffff\"")},
        {"unknown blend", replaced("\"attachment\": \"arm\" }", "\"attachment\": \"arm\", \"blend\": \"xor\" }")},
        {"skin on unknown slot", replaced("\"red\": { \"body\"", "\"red\": { \"leg\"")},
        {"skins not a container", replaced("\"skins\": {", "\"skins\": 3, \"x\": {")},
        {"animated bone unknown", replaced("\"bones\": {\n        \"body\"", "\"bones\": {\n        \"leg\"")},
        {"keys out of order", replaced("{ \"time\": 1, \"angle\": 90 }", "{ \"time\": -1, \"angle\": 90 }")},
        {"timeline not an array",
         replaced("\"rotate\": [ { \"time\": 0, \"angle\": 0 }, { \"time\": 1, \"angle\": 90 } ]", "\"rotate\": 5")},
        {"unknown curve", replaced("\"curve\": \"stepped\"", "\"curve\": \"wobbly\"")},
        {"short curve", replaced("[0.25, 0, 0.75, 1]", "[0.25, 0]")},
        {"unknown event key",
         replaced("{ \"time\": 0.5, \"name\": \"fire\" }", "{ \"time\": 0.5, \"name\": \"boom\" }")},
        {"key not an object", replaced("{ \"time\": 0.5, \"name\": \"fire\" }", "7")},
        {"nested past any stack", std::string(200000, '[')},
    };
    RefPtr<Atlas> atlas(skeltest::makeAtlas());
    // The RefPtr holds its own reference, so this gives up the one that came with creation and
    // leaves the RefPtr as owner.
    atlas->release();
    for (const Case& c : cases) {
        // A fresh reader for each case, so an error left by an earlier one cannot satisfy the
        // check below.
        SkeletonJson json(atlas, 1.f);
        SkeletonData* data = json.readSkeletonData(c.text);
        EXPECT_EQ(data, nullptr) << c.why;
        EXPECT_FALSE(json.getError().empty()) << c.why;
        // Reached only when the case has already failed; it keeps the unexpected data from
        // leaking.
        if (data) data->release();
    }
    SkeletonJson noAtlas(nullptr, 1.f);
    EXPECT_EQ(noAtlas.readSkeletonData(good), nullptr);
    SkeletonJson json(atlas, 1.f);
    EXPECT_EQ(json.readSkeletonDataFile("/nonexistent/x.json"), nullptr);
    EXPECT_FALSE(json.getError().empty());
}

// Event ints from the file: clamped to the int range, fractions cut towards zero; a key without one takes
// the event's.
TEST(SkeletonJsonTest, EventIntsClampToTheIntRange) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    struct Case {
        const char *event, *key;
        int eventInt, keyInt;
    };
    // Numbers are kept as text so they enter the JSON exactly as written. 3e9 exceeds 2147483647
    // and ends at kMax, the two limits themselves must pass unchanged, and -2.9 gives -2 where
    // rounding down would give -3.
    const Case cases[] = {
        {"1e30", "-1e12", kMax, kMin}, {"-3e9", "3e9", kMin, kMax}, {"2147483647", "-2147483648", kMax, kMin},
        {"2.9", "-2.9", 2, -2},        {"-5", nullptr, -5, -5},
    };
    RefPtr<Atlas> atlas(skeltest::makeAtlas());
    atlas->release();
    for (const Case& c : cases) {
        // A null key leaves the "int" field out altogether, so the key has to fall back on the
        // event's -5.
        std::string keyInt = c.key ? std::string(",\"int\":") + c.key : "";
        std::string text = std::string(R"({"bones":[{"name":"root"}],"events":{"hit":{"int":)") + c.event +
                           R"(}},"animations":{"a":{"events":[{"time":0.5,"name":"hit")" + keyInt + "}]}}}";
        SkeletonJson json(atlas, 1.f);
        RefPtr<SkeletonData> data(json.readSkeletonData(text));
        ASSERT_TRUE(data) << text << ": " << json.getError();
        // Must follow the ASSERT, because a failed read leaves data null.
        data->release();
        EXPECT_EQ(data->findEvent("hit")->intValue, c.eventInt) << c.event;
        ASSERT_EQ(data->findAnimation("a")->getEvents().size(), 1u);
        EXPECT_EQ(data->findAnimation("a")->getEvents()[0].intValue, c.keyInt) << (c.key ? c.key : "none");
    }
}

// Damaged copies of good files (the test skeleton, and the generated rig with meshes, IK, deform and draw-order
// keys): every outcome is either no data or data that plays and measures without fault.
TEST(SkeletonJsonTest, DamagedFilesNeverBreakTheReaderOrThePlayer) {
    std::ifstream rigFile(RIG_FIXTURE_DIR "/rig.json");
    std::stringstream rigText;
    rigText << rigFile.rdbuf();
    RefPtr<Atlas> rigAtlas(Atlas::createFromFile(RIG_FIXTURE_DIR "/rig.atlas"));
    ASSERT_TRUE(rigAtlas);
    rigAtlas->release();
    RefPtr<Atlas> testAtlas(skeltest::makeAtlas());
    testAtlas->release();
    // The pairs hold plain Atlas pointers, so the two RefPtrs above must outlive the loop.
    const std::pair<std::string, Atlas*> bases[] = {{skeltest::skeletonJson(), testAtlas}, {rigText.str(), rigAtlas}};
    for (const auto& [good, atlas] : bases) {
        // Reseeding for each base makes its damage repeatable and independent of how many numbers
        // the other base used.
        srand48(7);
        int loaded = 0;
        for (int round = 0; round < 600; ++round) {
            std::string text = good;
            if (round % 3 == 0) {
                // One round in three, 200 of 600, cuts the text at a random length, possibly to
                // nothing.
                text.resize(static_cast<size_t>(drand48() * good.size()));
            } else {
                // Overwrites one to four characters; round 7 changes four. The set has 23 visible
                // or blank characters, and index 23 picks the literal's closing zero byte, so that
                // can land in the text too.
                for (int k = 0; k < 1 + round % 4; ++k)
                    text[static_cast<size_t>(drand48() * text.size())] = "0123456789-.e\"{}[],:tn "[lrand48() % 24];
            }
            SkeletonJson json(atlas, 1.f);
            RefPtr<SkeletonData> data(json.readSkeletonData(text));
            if (!data) {
                EXPECT_FALSE(json.getError().empty());
                continue;
            }
            data->release();
            ++loaded;
            SkeletonAnimation* node = SkeletonAnimation::createWithData(data);
            ASSERT_NE(node, nullptr);
            for (const auto& animation : data->animations) {
                node->setAnimation(0, animation->getName(), true);
                for (int f = 0; f < 5; ++f) {
                    // Five steps of 0.37 make 1.85 seconds, which takes a looping one second
                    // animation past its end.
                    node->update(0.37f);
                    node->getSkeletonBounds();
                }
            }
            for (const auto& skin : data->skins) node->setSkin(skin->getName());
            // Empties the pool every round, so autoreleased objects do not pile up over 600
            // rounds; data is still held here by its RefPtr.
            AutoreleasePool::getInstance()->clear();
        }
        EXPECT_GT(loaded, 0);  // some damage lands in numbers and still reads
    }
}

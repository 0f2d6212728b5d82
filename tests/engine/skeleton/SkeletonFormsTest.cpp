// Skeleton files as other tools write them: meshes (plain, weighted, linked), IK, deform and draw-order keys,
// the newer per-value curves, features that are not drawn, and damaged forms of all of these.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempWritableFolder.h"
#include "TestSkeleton.h"
#include "eng/base/FileUtils.h"
#include "eng/base/Log.h"
#include "eng/skeleton/AnimationState.h"
#include "eng/skeleton/MeshAttachment.h"
#include "eng/skeleton/Skeleton.h"
#include "eng/skeleton/SkeletonClipper.h"

using namespace eng;

namespace {

// root > a > b; "m" is a plain triangle mesh on a, "w" a quad weighted over a and b, "l" a linked copy of m with
// the red body picture; IK "k" turns a and b towards root's child t.
std::string meshJson() {
    // A weighted vertex is a bone count followed by bone, x, y and weight for each bone. In w, "2,
    // 1, 10, 1, 0.5, 2, 0, 1, 0.5" is a vertex shared by bone 1 (a) at (10, 1) and bone 2 (b) at
    // (0, 1), half each. Tests patch this text by exact pieces, so a change of spacing or order
    // here can break their edits or move them elsewhere.
    return R"({
  "bones": [ { "name": "root" }, { "name": "a", "parent": "root", "length": 10 },
             { "name": "b", "parent": "a", "x": 10, "length": 10 }, { "name": "t", "parent": "root", "x": 15 } ],
  "slots": [ { "name": "s", "bone": "a", "attachment": "m" }, { "name": "w", "bone": "a", "attachment": "w" } ],
  "ik": [ { "name": "k", "bones": [ "a", "b" ], "target": "t" } ],
  "skins": { "default": {
    "s": { "m": { "type": "mesh", "path": "body", "uvs": [ 0, 1, 1, 1, 0, 0 ], "triangles": [ 0, 1, 2 ],
                  "vertices": [ 0, 0, 16, 0, 0, 32 ], "hull": 3 },
           "l": { "type": "linkedmesh", "path": "red/body", "parent": "m" } },
    "w": { "t": { "type": "mesh", "path": "arm", "uvs": [ 0.1, 1, 0.9, 1, 0.9, 0, 0.1, 0 ], "triangles": [ 0, 1, 2 ],
                  "vertices": [ 0, 0, 1, 0, 1, 1, 0, 1 ] },
           "w": { "type": "mesh", "path": "body", "uvs": [ 0, 0, 1, 0, 1, 1, 0, 1 ], "triangles": [ 0, 1, 2, 2, 3, 0 ],
                  "vertices": [ 1, 1, 0, 1, 1, 2, 1, 10, 1, 0.5, 2, 0, 1, 0.5, 1, 2, 10, 0, 1,
                                1, 1, 0, 0, 1 ] } }
  } },
  "animations": { "go": {
    "deform": { "default": { "s": { "m": [ { "time": 0 }, { "time": 1, "offset": 2, "vertices": [ 4, 0 ] } ] } } },
    "ik": { "k": [ { "time": 0, "mix": 0.5 } ] },
    "drawOrder": [ { "time": 0, "offsets": [ { "slot": "s", "offset": 1 } ] } ]
  } }
})";
}

// Changes the first match only, so `from` must be long enough to hit the intended place. A piece
// that is not found fails the test; otherwise a damaged-form case would run on the undamaged text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

RefPtr<SkeletonData> read(const std::string& text, std::string* error = nullptr,
                          std::vector<std::string>* notDrawn = nullptr) {
    RefPtr<Atlas> atlas(skeltest::makeAtlas());
    atlas->release();
    SkeletonJson json(atlas, 1.f);
    RefPtr<SkeletonData> data(json.readSkeletonData(text));
    if (data) data->release();
    // Copied out here because the reader ends with this function. Both outputs are filled whether
    // or not reading succeeded.
    if (error) *error = json.getError();
    if (notDrawn) *notDrawn = json.getNotDrawn();
    return data;
}

// Plays the animation from its start for `time` seconds and poses the skeleton.
void play(AnimationState& state, Skeleton& skeleton, const char* animation, float time) {
    // Setting the animation again starts it from 0, so `time` is absolute and does not add to an
    // earlier call. Listeners are not dispatched.
    state.setAnimation(0, animation, false);
    state.update(time);
    state.apply(skeleton);
    skeleton.updateWorldTransform();
}

const MeshAttachment* mesh(const SkeletonData& data, int slot, const char* name) {
    // Looks in the default skin by slot index, in the order of the file's slots: s is 0 and w is
    // 1. The type is checked before the cast, so a missing attachment and one of another kind both
    // give null.
    const Attachment* a = data.defaultSkin->getAttachment(slot, name);
    return a && a->getType() == Attachment::Type::Mesh ? static_cast<const MeshAttachment*>(a) : nullptr;
}

}  // namespace

TEST(SkeletonFormsTest, ReadsPlainWeightedAndLinkedMeshes) {
    std::string error;
    RefPtr<SkeletonData> data = read(meshJson(), &error);
    ASSERT_TRUE(data) << error;
    const MeshAttachment* plain = mesh(*data, 0, "m");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isWeighted());
    // Three vertices with an x and a y each.
    EXPECT_EQ(plain->getDeformLength(), 6u);
    // Body is the page's first 16 x 32 pixels: region v 1 is the page's bottom.
    EXPECT_FLOAT_EQ(plain->getUVs()[1].x, 16.f / 64.f);
    EXPECT_FLOAT_EQ(plain->getUVs()[2].y, 0.f);

    // Over a picture stored turned and trimmed: the trimmed rectangle's corners land on the packed rectangle's,
    // turned the way a region's are (bottom-left at u2, v2).
    const MeshAttachment* turned = mesh(*data, 1, "t");
    ASSERT_NE(turned, nullptr);
    const AtlasRegion& arm = *turned->getRegion();
    // The mesh's corners run bottom-left, bottom-right, top-right, top-left. Its uvs of 0.1 and
    // 0.9 are pixels 1 and 9 of the original width of 10, exactly the trimmed picture's edges, so
    // each corner must meet a packed corner, turned a quarter.
    const Vec2 corners[4] = {{arm.u2, arm.v2}, {arm.u2, arm.v}, {arm.u, arm.v}, {arm.u, arm.v2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(turned->getUVs()[i].x, corners[i].x, 1e-6f) << i;
        EXPECT_NEAR(turned->getUVs()[i].y, corners[i].y, 1e-6f) << i;
    }

    const MeshAttachment* weighted = mesh(*data, 1, "w");
    ASSERT_NE(weighted, nullptr);
    EXPECT_TRUE(weighted->isWeighted());
    EXPECT_EQ(weighted->getVertexCount(), 4u);
    // Offsets are kept per bone influence and not per vertex: 1 + 2 + 1 + 1 = 5 influences with
    // two numbers each.
    EXPECT_EQ(weighted->getDeformLength(), 10u);  // five bone influences

    const MeshAttachment* linked = mesh(*data, 0, "l");
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->triangles, plain->triangles);
    // A linked mesh names the mesh whose deform keys it shares; the animation test below depends
    // on this.
    EXPECT_EQ(linked->getDeformSource(), plain);
    EXPECT_FLOAT_EQ(linked->getUVs()[0].x, 40.f / 64.f);  // its own picture

    // A link to a link, read before the mesh it links to.
    std::string chained =
        replaced(meshJson(), R"("l": {)", R"("l2": { "type": "linkedmesh", "path": "body", "parent": "l" }, "l": {)");
    RefPtr<SkeletonData> chain = read(chained, &error);
    ASSERT_TRUE(chain) << error;
    ASSERT_NE(mesh(*chain, 0, "l2"), nullptr);
    EXPECT_EQ(mesh(*chain, 0, "l2")->triangles, plain->triangles);
    // The source is m at the far end of the chain, not the l in between, so keys made for m also
    // reach l2.
    EXPECT_EQ(mesh(*chain, 0, "l2")->getDeformSource(), mesh(*chain, 0, "m"));

    Skeleton skeleton(data);
    // Turns the IK off, so that a and b lie straight along x with b's origin at 10. Otherwise they
    // would bend towards t at 15 and the numbers below would not hold.
    skeleton.getIkConstraints()[0].mix = 0.f;
    skeleton.updateWorldTransform();
    // Vertex 1 of w: half on a at (10, 1), half on b at (0, 1) in b's space, which is (10, 1) too.
    std::vector<Vec2> out(4);
    weighted->computeWorldVertices(skeleton, skeleton.getSlots()[1], out.data());
    EXPECT_NEAR(out[1].x, 10.f, 1e-4f);
    EXPECT_NEAR(out[1].y, 1.f, 1e-4f);
    EXPECT_NEAR(out[2].x, 20.f, 1e-4f);  // wholly on b: (10, 0) in b's space
}

TEST(SkeletonFormsTest, AnimationKeysDeformRestackAndMixIk) {
    RefPtr<SkeletonData> data = read(meshJson());
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    play(state, skeleton, "go", 0.5f);
    ASSERT_EQ(skeleton.getSlots()[0].deform.size(), 6u);
    // The first key has no offsets and the second adds 4 at index 2, the x of vertex 1; half way
    // between them is 2.
    EXPECT_FLOAT_EQ(skeleton.getSlots()[0].deform[2], 2.f);
    // The key moves s one place later, from 0 to 1, which leaves w to be drawn first.
    EXPECT_EQ(skeleton.getDrawOrder()[0]->data->name, "w");
    EXPECT_FLOAT_EQ(skeleton.getIkConstraints()[0].mix, 0.5f);
    // The linked mesh takes the same deform keys.
    skeleton.setAttachment(0, "l");
    // An update of 0 keeps the animation at 0.5 s, so the same keys are applied again, now to the
    // linked mesh.
    state.update(0.f);
    state.apply(skeleton);
    EXPECT_EQ(skeleton.getSlots()[0].deform.size(), 6u);
    // Replacing the animation puts what it keyed back.
    state.setAnimation(0, "go", false);
    state.clearTracks();
    // After this the deform offsets are gone, the slots are back in file order and the mix is 1,
    // as the file's constraint has it without a mix of its own.
    skeleton.setToSetupPose();
    EXPECT_TRUE(skeleton.getSlots()[0].deform.empty());
    EXPECT_EQ(skeleton.getDrawOrder()[0]->data->name, "s");
    EXPECT_FLOAT_EQ(skeleton.getIkConstraints()[0].mix, 1.f);
}

// Compress and stretch change the chain's length to the target's distance; without them it only points.
TEST(SkeletonFormsTest, IkStretchesAndCompressesToTheTarget) {
    struct Case {
        const char* bones;
        float target;
        const char* flags;
        float tipX;       // the last bone's tip
        float scale = 1;  // the root's, on both axes: lengths and the target's distance grow alike
    };
    const Case cases[] = {
        {R"([ "a", "b" ])", 30, "", 20},
        {R"([ "a", "b" ])", 30, R"(, "stretch": true)", 30},
        {R"([ "a" ])", 30, "", 10},
        {R"([ "a" ])", 30, R"(, "stretch": true)", 30},
        {R"([ "a" ])", 5, R"(, "stretch": true)", 10},
        {R"([ "a" ])", 5, R"(, "compress": true)", 5},
        {R"([ "a", "b" ])", 30, "", 40, 2},
        {R"([ "a", "b" ])", 30, R"(, "stretch": true)", 60, 2},
        {R"([ "a" ])", 30, R"(, "stretch": true)", 60, 2},
        {R"([ "a", "b" ])", 30, R"(, "stretch": true, "uniform": true)", 30},
        {R"([ "a", "b" ])", 30, R"(, "stretch": true, "uniform": true)", 60, 2},
    };
    for (const Case& c : cases) {
        std::string text = replaced(meshJson(), R"("x": 15 })", R"("x": )" + std::to_string(c.target) + " }");
        text = replaced(text, R"({ "name": "root" })",
                        R"({ "name": "root", "scaleX": )" + std::to_string(c.scale) + R"(, "scaleY": )" +
                            std::to_string(c.scale) + " }");
        text = replaced(text, R"("bones": [ "a", "b" ], "target": "t")",
                        std::string(R"("bones": )") + c.bones + R"(, "target": "t")" + c.flags);
        std::string error;
        RefPtr<SkeletonData> data = read(text, &error);
        ASSERT_TRUE(data) << error;
        Skeleton skeleton(data);
        skeleton.updateWorldTransform();
        const Bone& last = *skeleton.getBones()[std::string(c.bones).find('b') != std::string::npos ? 2 : 1];
        Vec2 tip = last.localToWorld({last.getData().length, 0.f});
        EXPECT_NEAR(tip.x, c.tipX, 1e-3f) << c.bones << c.flags << " to " << c.target << " at scale " << c.scale;
        EXPECT_NEAR(tip.y, 0.f, 1e-3f) << c.bones << c.flags << " to " << c.target << " at scale " << c.scale;
        EXPECT_FLOAT_EQ(skeleton.getBones()[1]->scaleX, 1.f);  // the local pose is left as it was
        // A uniform stretch grows the first bone across as much as along; otherwise only along.
        const Bone& first = *skeleton.getBones()[1];
        const bool uniform = std::string(c.flags).find("uniform") != std::string::npos;
        EXPECT_NEAR(first.getWorldScaleY(), uniform ? first.getWorldScaleX() : c.scale, 1e-3f)
            << c.bones << c.flags << " at scale " << c.scale;
    }
}

// Mixing the IK rotation into the bone's own turns the short way round, also across the half turn.
TEST(SkeletonFormsTest, IkMixTurnsTheShortWayBetweenRotationsMoreThanAHalfTurnApart) {
    const float pi = 3.14159265f;
    for (auto [own, towards] : {std::pair{170.f, -170.f}, std::pair{-170.f, 170.f}, std::pair{10.f, 60.f}}) {
        const float tx = 15.f * std::cos(towards * pi / 180.f), ty = 15.f * std::sin(towards * pi / 180.f);
        std::string text =
            replaced(meshJson(), R"({ "name": "a", "parent": "root", "length": 10 })",
                     R"({ "name": "a", "parent": "root", "length": 10, "rotation": )" + std::to_string(own) + " }");
        text = replaced(text, R"({ "name": "t", "parent": "root", "x": 15 })",
                        R"({ "name": "t", "parent": "root", "x": )" + std::to_string(tx) + R"(, "y": )" +
                            std::to_string(ty) + " }");
        text =
            replaced(text, R"("bones": [ "a", "b" ], "target": "t")", R"("bones": [ "a" ], "target": "t", "mix": 0.5)");
        std::string error;
        RefPtr<SkeletonData> data = read(text, &error);
        ASSERT_TRUE(data) << error;
        Skeleton skeleton(data);
        skeleton.updateWorldTransform();
        float half = own + (towards - own) / 2;
        if (std::fabs(towards - own) > 180.f) half += 180.f;
        const Bone& a = *skeleton.getBones()[1];
        const Vec2 tip = a.localToWorld({a.getData().length, 0.f});
        EXPECT_NEAR(tip.x, 10.f * std::cos(half * pi / 180.f), 1e-3f) << own << " mixed halfway to " << towards;
        EXPECT_NEAR(tip.y, 10.f * std::sin(half * pi / 180.f), 1e-3f) << own << " mixed halfway to " << towards;
    }
}

// A picture trimmed with blank rows above and below: the mesh's region UVs span the picture before trimming,
// so the trimmed rectangle's edges land on the packed rectangle's edges on the page.
TEST(SkeletonFormsTest, MeshUvsOnATrimmedRegionWithAVerticalOffset) {
    // 16 x 32 before trimming; 16 x 24 packed, 2 blank rows below (offset y) and so 6 above.
    const char* atlasText = R"(
trim.png
size: 64, 64
format: RGBA8888
filter: Linear, Linear
repeat: none
trim
  rotate: false
  xy: 8, 16
  size: 16, 24
  orig: 16, 32
  offset: 0, 2
  index: -1
)";
    RefPtr<Atlas> atlas(Atlas::create(atlasText, "pages"));
    ASSERT_TRUE(atlas);
    atlas->release();
    const std::string json = R"({
  "bones": [ { "name": "root" } ],
  "slots": [ { "name": "s", "bone": "root", "attachment": "m" } ],
  "skins": { "default": { "s": { "m": { "type": "mesh", "path": "trim",
      "uvs": [ 0, 0.1875, 1, 0.1875, 1, 0.9375, 0, 0.9375 ], "triangles": [ 0, 1, 2, 2, 3, 0 ],
      "vertices": [ 0, 0, 16, 0, 16, 24, 0, 24 ], "hull": 4 } } } }
})";
    SkeletonJson reader(atlas, 1.f);
    RefPtr<SkeletonData> data(reader.readSkeletonData(json));
    ASSERT_TRUE(data) << reader.getError();
    data->release();
    const MeshAttachment* trimmed = mesh(*data, 0, "m");
    ASSERT_NE(trimmed, nullptr);
    // Picture row 6 (v 0.1875 from the top) is the packed rectangle's top, row 30 (v 0.9375) its bottom.
    const float top = 16.f / 64.f, bottom = 40.f / 64.f, left = 8.f / 64.f, right = 24.f / 64.f;
    const Vec2 expected[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(trimmed->getUVs()[i].x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(trimmed->getUVs()[i].y, expected[i].y, 1e-6f) << i;
    }
}

// Deform keys on a weighted mesh offset each bone's influence on a vertex; a linked mesh made with "deform":
// false keeps none of its parent's keys.
TEST(SkeletonFormsTest, DeformKeysOffsetEachInfluenceAndALinkedMeshMayRefuseThem) {
    std::string text = replaced(meshJson(), R"("animations": { "go": {)",
                                R"("animations": { "flex": { "deform": { "default": { "w": { "w": [
        { "time": 0, "offset": 2, "vertices": [ 2, 0, 4, 0 ] } ] } } } }, "go": {)");
    text = replaced(text, R"("l": { "type": "linkedmesh", "path": "red/body", "parent": "m" })",
                    R"("l": { "type": "linkedmesh", "path": "red/body", "parent": "m", "deform": false })");
    std::string error;
    RefPtr<SkeletonData> data = read(text, &error);
    ASSERT_TRUE(data) << error;
    Skeleton skeleton(data);
    AnimationState state(data);
    play(state, skeleton, "flex", 0.f);
    skeleton.getIkConstraints()[0].mix = 0.f;
    skeleton.updateWorldTransform();
    // Vertex 1: half on a at (10 + 2, 1), half on b at (0 + 4, 1) in b's space, which is (14, 1).
    std::vector<Vec2> out(4);
    mesh(*data, 1, "w")->computeWorldVertices(skeleton, skeleton.getSlots()[1], out.data());
    EXPECT_NEAR(out[1].x, 13.f, 1e-4f);
    EXPECT_NEAR(out[1].y, 1.f, 1e-4f);
    EXPECT_NEAR(out[2].x, 20.f, 1e-4f) << "a vertex no key names stays";

    const MeshAttachment* refusing = mesh(*data, 0, "l");
    ASSERT_NE(refusing, nullptr);
    EXPECT_NE(refusing->getDeformSource(), mesh(*data, 0, "m"));
    skeleton.setAttachment(0, "l");
    play(state, skeleton, "go", 0.5f);
    EXPECT_TRUE(skeleton.getSlots()[0].deform.empty()) << "the parent's keys do not reach it";
    skeleton.setAttachment(0, "m");
    play(state, skeleton, "go", 0.5f);
    EXPECT_EQ(skeleton.getSlots()[0].deform.size(), 6u);
}

// A transform constraint pulls its bone's skeleton-space rotation, position and scale towards the target's by
// each mix; the bone's children follow; keys animate the mixes.
TEST(SkeletonFormsTest, TransformConstraintsPullTowardsTheTarget) {
    auto file = [](const std::string& mixes) {
        return R"({"bones":[{"name":"root"},{"name":"a","parent":"root"},{"name":"c","parent":"a","x":5},
                   {"name":"t","parent":"root","x":10,"y":4,"rotation":90,"scaleX":2}],
                   "transform":[{"name":"k","bones":["a"],"target":"t",)" +
               mixes + R"(}],"animations":{"go":{"transform":{"k":[{"time":0,"mixRotate":0,"mixX":0,
                   "mixScaleX":0,"mixShearY":0},{"time":1,"mixRotate":1,"mixX":0,"mixScaleX":0,"mixShearY":0}]}}}})";
    };
    struct Case {
        std::string mixes;
        float rotation, x, y, scaleX;
    };
    const Case cases[] = {
        {R"("rotateMix":1,"translateMix":0,"scaleMix":0,"shearMix":0)", 90, 0, 0, 1},
        {R"("mixRotate":0.5,"mixX":0,"mixScaleX":0,"mixShearY":0)", 45, 0, 0, 1},
        {R"("mixRotate":0,"mixX":1,"mixScaleX":0,"mixShearY":0)", 0, 10, 4, 1},
        {R"("mixRotate":0,"mixX":1,"mixY":0,"mixScaleX":0,"mixShearY":0)", 0, 10, 0, 1},
        {R"("rotateMix":0,"translateMix":0,"scaleMix":1,"shearMix":0,"scaleX":0.5)", 0, 0, 0, 2.5f},
        {R"("rotateMix":1,"translateMix":1,"scaleMix":0,"shearMix":0,"x":3)", 90, 10, 10, 1},  // 3 along t's doubled x
    };
    for (const Case& c : cases) {
        std::string error;
        RefPtr<SkeletonData> data = read(file(c.mixes), &error);
        ASSERT_TRUE(data) << error;
        Skeleton skeleton(data);
        skeleton.updateWorldTransform();
        const Bone& a = *skeleton.getBones()[1];
        EXPECT_NEAR(a.getWorldRotationX(), c.rotation, 1e-3f) << c.mixes;
        EXPECT_NEAR(a.getWorldX(), c.x, 1e-3f) << c.mixes;
        EXPECT_NEAR(a.getWorldY(), c.y, 1e-3f) << c.mixes;
        EXPECT_NEAR(a.getWorldScaleX(), c.scaleX, 1e-3f) << c.mixes;
        Vec2 child = a.localToWorld({5.f, 0.f});
        EXPECT_NEAR(skeleton.getBones()[2]->getWorldX(), child.x, 1e-3f) << c.mixes;
        EXPECT_NEAR(skeleton.getBones()[2]->getWorldY(), child.y, 1e-3f) << c.mixes;
    }
    RefPtr<SkeletonData> data = read(file(R"("mixRotate":1)"));
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    play(state, skeleton, "go", 0.5f);
    EXPECT_NEAR(skeleton.getBones()[1]->getWorldRotationX(), 45.f, 1e-3f);
    EXPECT_NEAR(skeleton.getBones()[1]->getWorldX(), 0.f, 1e-3f);
}

// The same pulls in the other three modes: by the target's skeleton-space values (relative), towards its local pose
// (local), and by its local pose (local and relative). The bone sits under a parent turned 90 degrees, so local and
// skeleton space differ.
TEST(SkeletonFormsTest, TransformConstraintsInEveryMode) {
    auto file = [](const std::string& keys) {
        return R"({"bones":[{"name":"root"},{"name":"p","parent":"root","rotation":90},
                   {"name":"a","parent":"p","x":2,"rotation":30,"scaleX":1.5},{"name":"c","parent":"a","x":5},
                   {"name":"t","parent":"root","x":10,"y":4,"rotation":90,"scaleX":2}],
                   "transform":[{"name":"k","bones":["a"],"target":"t",)" +
               keys + "}]}";
    };
    const char* onlyRotate = R"("mixX":0,"mixScaleX":0,"mixShearY":0)";
    const char* onlyMove = R"("mixRotate":0,"mixScaleX":0,"mixShearY":0)";
    const char* onlyScale = R"("mixRotate":0,"mixX":0,"mixShearY":0)";
    struct Case {
        std::string keys;
        float rotation, x, y, scaleX;  // the bone's, in skeleton space; unconstrained: 120, (0, 2), 1.5
    };
    const Case cases[] = {
        {std::string(onlyRotate) + R"(,"relative":true)", -150, 0, 2, 1.5f},
        {std::string(onlyMove) + R"(,"relative":true)", 120, 10, 6, 1.5f},
        {std::string(onlyScale) + R"(,"relative":true)", 120, 0, 2, 3},
        {std::string(onlyRotate) + R"(,"mixRotate":0.5,"local":true)", 150, 0, 2, 1.5f},
        {std::string(onlyMove) + R"(,"local":true)", 120, -4, 10, 1.5f},
        {std::string(onlyScale) + R"(,"local":true,"scaleX":0.5)", 120, 0, 2, 2.5f},
        {std::string(onlyRotate) + R"(,"local":true,"relative":true)", -150, 0, 2, 1.5f},
        {std::string(onlyMove) + R"(,"local":true,"relative":true)", 120, -4, 12, 1.5f},
        {std::string(onlyScale) + R"(,"local":true,"relative":true)", 120, 0, 2, 3},
    };
    for (const Case& c : cases) {
        std::string error;
        std::vector<std::string> notDrawn;
        RefPtr<SkeletonData> data = read(file(c.keys), &error, &notDrawn);
        ASSERT_TRUE(data) << error;
        EXPECT_TRUE(notDrawn.empty()) << c.keys;
        Skeleton skeleton(data);
        skeleton.updateWorldTransform();
        const Bone& a = *skeleton.getBones()[2];
        EXPECT_NEAR(a.getWorldRotationX(), c.rotation, 1e-3f) << c.keys;
        EXPECT_NEAR(a.getWorldX(), c.x, 1e-3f) << c.keys;
        EXPECT_NEAR(a.getWorldY(), c.y, 1e-3f) << c.keys;
        EXPECT_NEAR(a.getWorldScaleX(), c.scaleX, 1e-3f) << c.keys;
        Vec2 child = a.localToWorld({5.f, 0.f});
        EXPECT_NEAR(skeleton.getBones()[3]->getWorldX(), child.x, 1e-3f) << c.keys;
        EXPECT_NEAR(skeleton.getBones()[3]->getWorldY(), child.y, 1e-3f) << c.keys;
    }
}

// A child at (10, 0) of a parent turned 90 degrees and scaled 2 x 3 (or -2 x 3, reflected) takes what its mode says
// of the parent's world transform; its own child follows it whatever the mode.
TEST(SkeletonFormsTest, BonesInheritWhatTheirModeSays) {
    struct Case {
        const char* keys;  // the child's mode as the file gives it
        float parentScaleX;
        float a, b, c, d;  // the child's world matrix, worked by hand
    };
    const Case cases[] = {
        {R"("transform":"normal")", 2, 0, -3, 2, 0},
        {R"("transform":"onlyTranslation")", 2, 1, 0, 0, 1},
        {R"("inherit":"onlyTranslation")", -2, 1, 0, 0, 1},
        {R"("inheritRotation":false,"inheritScale":false)", 2, 1, 0, 0, 1},
        // The parent's scale along its own axes, which point up (2) and left (3), with no turn.
        {R"("transform":"noRotationOrReflection")", 2, 3, 0, 0, 2},
        {R"("transform":"noRotationOrReflection")", -2, 3, 0, 0, 2},
        {R"("inheritRotation":false)", 2, 3, 0, 0, 2},
        // The parent's turn without its scale; reflected too, unless reflection is dropped.
        {R"("transform":"noScale")", 2, 0, -1, 1, 0},
        {R"("transform":"noScale")", -2, 0, -1, -1, 0},
        {R"("transform":"noScaleOrReflection")", -2, 0, 1, -1, 0},
        {R"("inheritScale":false)", 2, 0, -1, 1, 0},
    };
    for (const Case& c : cases) {
        std::string text =
            std::string(R"({"bones":[{"name":"root"},{"name":"p","parent":"root","rotation":90,"scaleX":)") +
            std::to_string(c.parentScaleX) + R"(,"scaleY":3},{"name":"c","parent":"p","x":10,)" + c.keys +
            R"(},{"name":"g","parent":"c","x":5}]})";
        std::string error;
        RefPtr<SkeletonData> data = read(text, &error);
        ASSERT_TRUE(data) << error;
        Skeleton skeleton(data);
        skeleton.updateWorldTransform();
        const Bone& child = *skeleton.getBones()[2];
        std::string label = std::string(c.keys) + " under scale x " + std::to_string(c.parentScaleX);
        EXPECT_NEAR(child.getWorldX(), 0.f, 1e-4f) << label;
        EXPECT_NEAR(child.getWorldY(), 10.f * c.parentScaleX, 1e-4f) << label;
        EXPECT_NEAR(child.getA(), c.a, 1e-4f) << label;
        EXPECT_NEAR(child.getB(), c.b, 1e-4f) << label;
        EXPECT_NEAR(child.getC(), c.c, 1e-4f) << label;
        EXPECT_NEAR(child.getD(), c.d, 1e-4f) << label;
        const Bone& grandchild = *skeleton.getBones()[3];
        EXPECT_NEAR(grandchild.getWorldX(), 5.f * c.a, 1e-4f) << label;
        EXPECT_NEAR(grandchild.getWorldY(), 10.f * c.parentScaleX + 5.f * c.c, 1e-4f) << label;
    }
    std::string error;
    EXPECT_FALSE(read(R"({"bones":[{"name":"root"},{"name":"c","parent":"root","transform":"sideways"}]})", &error));
    EXPECT_NE(error.find("sideways"), std::string::npos) << error;
}

// Three bones in a row along x (10 long each) laid along a path straight up from the origin, 30 long. Its handles
// sit evenly on it, so distance and curve parameter agree; the "eased" path bunches its handles at the ends, so
// walking it by parameter (without constant speed) falls behind.
TEST(SkeletonFormsTest, PathConstraintsLayBonesAlongThePath) {
    auto file = [](const std::string& keys, const char* handles = "0,10,0,20", const char* extra = "") {
        return std::string(R"({"bones":[{"name":"root"},{"name":"b0","parent":"root","length":10},
                   {"name":"b1","parent":"b0","x":10,"length":10},{"name":"b2","parent":"b1","x":10,"length":10}],
                   "slots":[{"name":"p","bone":"root","attachment":"path"}],
                   "skins":{"default":{"p":{"path":{"type":"path","lengths":[30],"vertexCount":6,
                   "vertices":[0,-10,0,0,)") +
               handles + R"(,0,30,0,40])" + extra + R"(}}}},
                   "path":[{"name":"k","bones":["b0","b1","b2"],"target":"p",)" +
               keys +
               R"(}],"animations":{"slide":{"path":{"k":{"position":[{"time":0,"value":0},{"time":1,"value":0.5}]}}}}})";
    };
    struct Case {
        std::string keys;
        Vec2 b0, b1, b2;
        float rotation, scaleX;  // b0's, in skeleton space
        const char* handles = "0,10,0,20";
        const char* extra = "";
        float tolerance = 1e-3f;
    };
    const Case cases[] = {
        {R"("rotateMode":"tangent")", {0, 0}, {0, 10}, {0, 20}, 90, 1},
        {R"("rotateMode":"chain","spacingMode":"fixed","spacing":5,"positionMode":"fixed","position":2)",
         {0, 2},
         {0, 7},
         {0, 12},
         90,
         1},
        // Spaced a quarter of the path from a tenth of it, each bone scaled to the 7.5 to the next point.
        {R"("rotateMode":"chainScale","spacingMode":"percent","spacing":0.25,"position":0.1)",
         {0, 3},
         {0, 10.5f},
         {0, 18},
         90,
         0.75f},
        // Past the end: on along the path's last direction.
        {R"("positionMode":"fixed","position":25)", {0, 25}, {0, 35}, {0, 45}, 90, 1},
        // Half way from the row along x to the path, turned half way.
        {R"("mixRotate":0.5,"mixX":0.5)", {0, 0}, {5, 5}, {10, 10}, 45, 1},
        // Half the path shared out as the bones' lengths are: 5 apart.
        {R"("rotateMode":"chain","spacingMode":"proportional","spacing":0.5)", {0, 0}, {0, 5}, {0, 10}, 90, 1},
        {R"("positionMode":"fixed","position":7.5)", {0, 7.5f}, {0, 17.5f}, {0, 27.5f}, 90, 1, "0,0,0,30", "", 0.15f},
        // y(t) = 30 t^2 (3 - 2t) at t = 7.5 / 30, 17.5 / 30 and 27.5 / 30.
        {R"("positionMode":"fixed","position":7.5)",
         {0, 4.6875f},
         {0, 18.7153f},
         {0, 29.4097f},
         90,
         1,
         "0,0,0,30",
         R"(,"constantSpeed":false)",
         0.05f},
    };
    for (const Case& c : cases) {
        std::string error;
        std::vector<std::string> notDrawn;
        RefPtr<SkeletonData> data = read(file(c.keys, c.handles, c.extra), &error, &notDrawn);
        ASSERT_TRUE(data) << error;
        EXPECT_TRUE(notDrawn.empty()) << c.keys;
        Skeleton skeleton(data);
        skeleton.updateWorldTransform();
        const Vec2 expected[3] = {c.b0, c.b1, c.b2};
        for (int i = 0; i < 3; ++i) {
            const Bone& bone = *skeleton.getBones()[1 + i];
            EXPECT_NEAR(bone.getWorldX(), expected[i].x, c.tolerance) << c.keys << " bone " << i;
            EXPECT_NEAR(bone.getWorldY(), expected[i].y, c.tolerance) << c.keys << " bone " << i;
        }
        EXPECT_NEAR(skeleton.getBones()[1]->getWorldRotationX(), c.rotation, 1e-2f) << c.keys;
        EXPECT_NEAR(skeleton.getBones()[1]->getWorldScaleX(), c.scaleX, 1e-3f) << c.keys;
    }
    // Keys move the position: a quarter of the way at 0.5 s.
    RefPtr<SkeletonData> data = read(file(R"("rotateMode":"tangent")"));
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    play(state, skeleton, "slide", 0.5f);
    EXPECT_NEAR(skeleton.getBones()[1]->getWorldY(), 7.5f, 1e-3f);
    // Without the path shown the bones keep their pose.
    skeleton.setAttachment(0, "");
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.getBones()[2]->getWorldX(), 10.f, 1e-4f);
    EXPECT_NEAR(skeleton.getBones()[2]->getWorldY(), 0.f, 1e-4f);

    std::string error;
    EXPECT_FALSE(read(file(R"("rotateMode":"spiral")"), &error));
    EXPECT_NE(error.find("spiral"), std::string::npos) << error;
}

// The newer form gives one bezier per value in seconds and value units; the older one fractions shared by all.
TEST(SkeletonFormsTest, NewerCurvesArePerValueInTimeAndValueUnits) {
    auto file = [](const char* version, const char* curve) {
        return std::string(R"({"skeleton":{"spine":")") + version +
               R"("},"bones":[{"name":"root"}],"animations":{"a":{"bones":{"root":{"translate":[)" +
               R"({"time":0,"x":0,"y":0,"curve":)" + curve + R"(},{"time":2,"x":100,"y":10}]}}}}})";
    };
    Curve easeIn{Curve::Kind::Bezier, 0.42f, 0.f, 1.f, 1.f};
    struct Case {
        std::string text;
        float x, y;
    };
    // The keys are 2 s apart and x goes to 100, so (0.84, 0, 2, 100) is the fraction curve (0.42,
    // 0, 1, 1). The four numbers for y lie at thirds of 2 s and of 10, a straight line, hence 5
    // half way. In the older form the one curve eases y as well, and a stepped key holds its value
    // of 0.
    const Case cases[] = {
        {file("4.1.20", "[0.84, 0, 2, 100, 0.6667, 3.3333, 1.3333, 6.6667]"), 100 * easeIn.apply(0.5f), 5.f},
        {file("3.8.99", "[0.42, 0, 1, 1]"), 100 * easeIn.apply(0.5f), 10 * easeIn.apply(0.5f)},
        {file("4.0.64", "\"stepped\""), 0.f, 0.f},
    };
    for (const Case& c : cases) {
        std::string error;
        RefPtr<SkeletonData> data = read(c.text, &error);
        ASSERT_TRUE(data) << error;
        Skeleton skeleton(data);
        // Applies the animation directly, without an AnimationState; 1 s is half of the 2 s
        // between the keys, the 0.5 given to easeIn.
        data->findAnimation("a")->apply(skeleton, 1.f);
        EXPECT_NEAR(skeleton.getBones()[0]->x, c.x, 0.05f) << c.text;
        EXPECT_NEAR(skeleton.getBones()[0]->y, c.y, 0.05f) << c.text;
    }
}

TEST(SkeletonFormsTest, WhatIsNotDrawnIsNamedInOneWarningPerFile) {
    std::string text = replaced(meshJson(), R"("ik": [)", R"("physics": [ { "name": "x" } ], "ik": [)");
    text = replaced(text, R"("attachment": "w" })", R"("attachment": "w", "dark": "000000" })");
    text = replaced(text, R"("s": { "m": {)",
                    R"("s": { "p": { "type": "path", "vertices": [ 0, 0, 1, 1, 2, 2 ] }, "m": {)");  // never drawn
    std::vector<std::string> notDrawn;
    ASSERT_TRUE(read(text, nullptr, &notDrawn));
    EXPECT_EQ(notDrawn, (std::vector<std::string>{"physics constraints", "two-colour tint"}));
    // The oldest form: an additive flag on the slot, flipped bones.
    std::string oldest = replaced(meshJson(), R"("attachment": "w" })", R"("attachment": "w", "additive": true })");
    oldest = replaced(oldest, R"("x": 15 })", R"("x": 15, "flipX": true })");
    RefPtr<SkeletonData> old = read(oldest, nullptr, &notDrawn);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->slots[1].blend, SkeletonBlend::Additive);
    EXPECT_EQ(notDrawn, std::vector<std::string>{"bone flips"});
    std::vector<std::string> clean;
    ASSERT_TRUE(read(meshJson(), nullptr, &clean));
    EXPECT_TRUE(clean.empty());

    brktest::TempFolder dir("brk-forms");
    dir.write("odd.json", text);
    std::vector<std::string> warnings;
    log::Sink previous = log::setSink([&](const std::string& m) { warnings.push_back(m); });
    RefPtr<Atlas> atlas(skeltest::makeAtlas());
    atlas->release();
    SkeletonJson json(atlas, 1.f);
    RefPtr<SkeletonData> data(json.readSkeletonDataFile(dir.path() + "/odd.json"));
    log::setSink(previous);
    ASSERT_TRUE(data);
    data->release();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("odd.json"), std::string::npos);
    EXPECT_NE(warnings[0].find("physics constraints, two-colour tint"), std::string::npos);
}

// A triangle clipped by a square keeps what lies inside, texture coordinates following the positions.
TEST(SkeletonFormsTest, ClipperKeepsTheInsideWithItsTextureCoordinates) {
    SkeletonClipper clipper;
    const Vec2 square[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};  // clockwise: turned round
    clipper.begin(square, 4);
    const Color4B white(255, 255, 255, 255);
    // The long side runs along x + y = 20 and touches the square's corner at (10, 10). Texture
    // coordinates are the position divided by 10 at all three corners, so the same must hold for
    // any point the clipper adds in between.
    const Vertex triangle[] = {{{-10, -10}, white, {-1, -1}}, {{30, -10}, white, {3, -1}}, {{-10, 30}, white, {-1, 3}}};
    const uint16_t indices[] = {0, 1, 2};
    clipper.clip(triangle, indices, 3);
    ASSERT_FALSE(clipper.getIndices().empty());
    float area = 0.f;
    for (size_t t = 0; t < clipper.getIndices().size(); t += 3) {
        const Vec2 &a = clipper.getVertices()[clipper.getIndices()[t]].position,
                   &b = clipper.getVertices()[clipper.getIndices()[t + 1]].position,
                   &c = clipper.getVertices()[clipper.getIndices()[t + 2]].position;
        // Half the cross product of two sides is a triangle's area; the absolute value makes its
        // winding irrelevant. Triangles that overlap would push the sum above 100, gaps would pull
        // it below.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.f;
    }
    EXPECT_NEAR(area, 100.f, 1e-3f);  // the square lies wholly inside the triangle
    for (const Vertex& v : clipper.getVertices()) {
        EXPECT_GE(v.position.x, -1e-4f);
        EXPECT_LE(v.position.x, 10.f + 1e-4f);
        EXPECT_NEAR(v.texCoord.x, v.position.x / 10.f, 1e-4f);
        EXPECT_NEAR(v.texCoord.y, v.position.y / 10.f, 1e-4f);
    }
    // A polygon without area keeps nothing.
    const Vec2 line[] = {{0, 0}, {5, 5}, {10, 10}};
    clipper.begin(line, 3);
    clipper.clip(triangle, indices, 3);
    // The clipper is used a second time here, so the triangles from the square must be gone as
    // well.
    EXPECT_TRUE(clipper.getIndices().empty());
}

// What each triangle keeps against a convex square and a concave L (the square less its top-right quarter): whole,
// nothing, or a cut; the area kept is the overlap either way.
TEST(SkeletonFormsTest, ClipperKeepsWholeTrianglesInsideAndDropsThoseOutside) {
    const Vec2 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Vec2 ell[] = {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
    struct Case {
        const char* why;
        const Vec2* polygon;
        size_t corners;
        Vec2 a, b, c;
        enum { Whole, Nothing, Cut } kept;
        float area;
    };
    const Case cases[] = {
        {"inside the square", square, 4, {1, 1}, {4, 1}, {1, 4}, Case::Whole, 4.5f},
        {"outside its bounds", square, 4, {20, 20}, {24, 20}, {20, 24}, Case::Nothing, 0.f},
        {"across its edge", square, 4, {8, 1}, {12, 1}, {8, 5}, Case::Cut, 6.f},  // the part left of x = 10
        {"in the L's notch", ell, 6, {6, 6}, {9, 6}, {6, 9}, Case::Nothing, 0.f},
        {"inside the L", ell, 6, {1, 1}, {4, 1}, {1, 4}, Case::Cut, 4.5f},  // concave: cut along its pieces
    };
    SkeletonClipper clipper;
    const Color4B white(255, 255, 255, 255);
    for (const Case& c : cases) {
        clipper.begin(c.polygon, c.corners);
        const Vertex triangle[] = {{c.a, white, {0, 0}}, {c.b, white, {1, 0}}, {c.c, white, {0, 1}}};
        const uint16_t indices[] = {0, 1, 2};
        clipper.clip(triangle, indices, 3);
        float area = 0.f;
        const auto& kept = clipper.getVertices();
        for (size_t t = 0; t + 2 < clipper.getIndices().size(); t += 3) {
            const Vec2 &p = kept[clipper.getIndices()[t]].position, &q = kept[clipper.getIndices()[t + 1]].position,
                       &r = kept[clipper.getIndices()[t + 2]].position;
            area += std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) / 2.f;
        }
        EXPECT_NEAR(area, c.area, 1e-4f) << c.why;
        if (c.kept == Case::Whole) {
            ASSERT_EQ(kept.size(), 3u) << c.why;
            EXPECT_EQ(kept[1].position, c.b) << c.why;
            EXPECT_EQ(kept[2].texCoord, Vec2(0, 1)) << c.why;
        }
        EXPECT_EQ(kept.empty(), c.kept == Case::Nothing) << c.why;
        for (const Vertex& v : kept)  // never past the triangle's own coordinates, whatever the rounding
            EXPECT_TRUE(v.texCoord.x >= 0.f && v.texCoord.y >= 0.f && v.texCoord.x + v.texCoord.y <= 1.f + 1e-6f)
                << c.why;
        clipper.end();
    }
}

TEST(SkeletonFormsTest, IllFormedMeshesConstraintsAndKeysGiveNoData) {
    const std::string good = meshJson();
    ASSERT_TRUE(read(good));
    struct Case {
        const char* why;
        std::string text;
    };
    const Case cases[] = {
        {"triangle index past the vertices", replaced(good, "[ 0, 1, 2 ]", "[ 0, 1, 3 ]")},
        {"triangles not in threes", replaced(good, "[ 0, 1, 2 ]", "[ 0, 1 ]")},
        {"odd uvs", replaced(good, "[ 0, 1, 1, 1, 0, 0 ]", "[ 0, 1, 1, 1, 0 ]")},
        {"no triangles", replaced(good, R"("triangles": [ 0, 1, 2 ],)", "")},
        {"weighted bone past the skeleton", replaced(good, "[ 1, 1, 0, 1, 1,", "[ 1, 9, 0, 1, 1,")},
        {"weighted list cut short", replaced(good, "1, 1, 0, 0, 1 ] }", "1, 1, 0, 0 ] }")},
        {"weighted count of zero", replaced(good, "[ 1, 1, 0, 1, 1,", "[ 0, 1, 0, 1, 1,")},
        {"weighted count beyond any int", replaced(good, "[ 1, 1, 0, 1, 1,", "[ 3e23, 1, 0, 1, 1,")},
        {"linked mesh without its parent", replaced(good, R"("parent": "m")", R"("parent": "q")")},
        {"linked mesh linking to itself", replaced(good, R"("parent": "m")", R"("parent": "l")")},
        {"IK with three bones", replaced(good, R"([ "a", "b" ])", R"([ "root", "a", "b" ])")},
        {"IK bones not parent and child", replaced(good, R"([ "a", "b" ])", R"([ "a", "t" ])")},
        {"IK target unknown", replaced(good, R"("target": "t")", R"("target": "z")")},
        {"transform constraint without bones",
         replaced(good, R"("ik": [)", R"("transform": [ { "name": "x", "target": "t" } ], "ik": [)")},
        {"animated IK unknown", replaced(good, R"("k": [ { "time")", R"("z": [ { "time")")},
        {"deform past the vertices", replaced(good, R"("offset": 2,)", R"("offset": 5,)")},
        {"deform before the vertices", replaced(good, R"("offset": 2,)", R"("offset": -1,)")},
        {"deform of a region", replaced(good, R"({ "s": { "m": [)", R"({ "s": { "x": [)")},
        {"draw order past the end", replaced(good, R"("offset": 1 })", R"("offset": 2 })")},
        {"draw order slot unknown", replaced(good, R"({ "slot": "s")", R"({ "slot": "q")")},
        {"clipping with two vertices",
         replaced(good, R"("s": { "m": {)", R"("s": { "c": { "type": "clipping", "vertices": [0, 0, 1, 1] }, "m": {)")},
        {"clipping ending at no slot",
         replaced(good, R"("s": { "m": {)",
                  R"("s": { "c": { "type": "clipping", "end": "q", "vertices": [0, 0, 1, 0, 1, 1] }, "m": {)")},
        {"path without whole points",
         replaced(good, R"("s": { "m": {)", R"("s": { "p": { "type": "path", "vertices": [0, 0, 1, 1] }, "m": {)")},
        {"path constraint on no slot",
         replaced(good, R"("ik": [)", R"("path": [ { "name": "x", "bones": [ "a" ], "target": "q" } ], "ik": [)")},
        {"animated path constraint unknown",
         replaced(good, R"("ik": { "k")", R"("path": { "z": { "position": [ { "time": 0 } ] } }, "ik": { "k")")},
        {"sequence of no frames", replaced(good, R"("hull": 3 },)", R"("hull": 3, "sequence": { "count": 0 } },)")},
        {"sequence key of an unknown mode",
         replaced(
             good,
             R"("deform": { "default": { "s": { "m": [ { "time": 0 }, { "time": 1, "offset": 2, "vertices": [ 4, 0 ] } ] } } },)",
             R"("attachments": { "default": { "s": { "m": { "sequence": [ { "mode": "sideways" } ] } } } },)")},
    };
    // A short file whose empty deform keys would each hold a copy of a large mesh.
    std::string uvs, keys;
    for (int i = 0; i < 30000; ++i) uvs += i ? ",0,0" : "0,0";
    for (int i = 0; i < 600; ++i) keys += std::string(i ? "," : "") + "{\"time\":" + std::to_string(i) + "}";
    std::string huge = R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"m":)"
                       R"({"type":"mesh","path":"body","triangles":[0,1,2],"uvs":[)" +
                       uvs + "],\"vertices\":[" + uvs + R"(]}}}},"animations":{"a":{"deform":{"default":{"s":{"m":[)" +
                       keys + "]}}}}}}";
    std::string error;
    EXPECT_FALSE(read(huge, &error));
    EXPECT_NE(error.find("cap"), std::string::npos) << error;

    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(read(c.text, &error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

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
    if (error) *error = json.getError();
    if (notDrawn) *notDrawn = json.getNotDrawn();
    return data;
}

// Plays the animation from its start for `time` seconds and poses the skeleton.
void play(AnimationState& state, Skeleton& skeleton, const char* animation, float time) {
    state.setAnimation(0, animation, false);
    state.update(time);
    state.apply(skeleton);
    skeleton.updateWorldTransform();
}

const MeshAttachment* mesh(const SkeletonData& data, int slot, const char* name) {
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
    EXPECT_EQ(plain->getDeformLength(), 6u);
    // Body is the page's first 16 x 32 pixels: region v 1 is the page's bottom.
    EXPECT_FLOAT_EQ(plain->getUVs()[1].x, 16.f / 64.f);
    EXPECT_FLOAT_EQ(plain->getUVs()[2].y, 0.f);

    // Over a picture stored turned and trimmed: the trimmed rectangle's corners land on the packed rectangle's,
    // turned the way a region's are (bottom-left at u2, v2).
    const MeshAttachment* turned = mesh(*data, 1, "t");
    ASSERT_NE(turned, nullptr);
    const AtlasRegion& arm = *turned->getRegion();
    const Vec2 corners[4] = {{arm.u2, arm.v2}, {arm.u2, arm.v}, {arm.u, arm.v}, {arm.u, arm.v2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(turned->getUVs()[i].x, corners[i].x, 1e-6f) << i;
        EXPECT_NEAR(turned->getUVs()[i].y, corners[i].y, 1e-6f) << i;
    }

    const MeshAttachment* weighted = mesh(*data, 1, "w");
    ASSERT_NE(weighted, nullptr);
    EXPECT_TRUE(weighted->isWeighted());
    EXPECT_EQ(weighted->getVertexCount(), 4u);
    EXPECT_EQ(weighted->getDeformLength(), 10u);  // five bone influences

    const MeshAttachment* linked = mesh(*data, 0, "l");
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->triangles, plain->triangles);
    EXPECT_EQ(linked->getDeformSource(), plain);
    EXPECT_FLOAT_EQ(linked->getUVs()[0].x, 40.f / 64.f);  // its own picture

    // A link to a link, read before the mesh it links to.
    std::string chained =
        replaced(meshJson(), R"("l": {)", R"("l2": { "type": "linkedmesh", "path": "body", "parent": "l" }, "l": {)");
    RefPtr<SkeletonData> chain = read(chained, &error);
    ASSERT_TRUE(chain) << error;
    ASSERT_NE(mesh(*chain, 0, "l2"), nullptr);
    EXPECT_EQ(mesh(*chain, 0, "l2")->triangles, plain->triangles);
    EXPECT_EQ(mesh(*chain, 0, "l2")->getDeformSource(), mesh(*chain, 0, "m"));

    Skeleton skeleton(data);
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
    EXPECT_FLOAT_EQ(skeleton.getSlots()[0].deform[2], 2.f);
    EXPECT_EQ(skeleton.getDrawOrder()[0]->data->name, "w");
    EXPECT_FLOAT_EQ(skeleton.getIkConstraints()[0].mix, 0.5f);
    // The linked mesh takes the same deform keys.
    skeleton.setAttachment(0, "l");
    state.update(0.f);
    state.apply(skeleton);
    EXPECT_EQ(skeleton.getSlots()[0].deform.size(), 6u);
    // Replacing the animation puts what it keyed back.
    state.setAnimation(0, "go", false);
    state.clearTracks();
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
        float tipX;  // the last bone's tip
    };
    const Case cases[] = {
        {R"([ "a", "b" ])", 30, "", 20},
        {R"([ "a", "b" ])", 30, R"(, "stretch": true)", 30},
        {R"([ "a" ])", 30, "", 10},
        {R"([ "a" ])", 30, R"(, "stretch": true)", 30},
        {R"([ "a" ])", 5, R"(, "stretch": true)", 10},
        {R"([ "a" ])", 5, R"(, "compress": true)", 5},
    };
    for (const Case& c : cases) {
        std::string text = replaced(meshJson(), R"("x": 15 })", R"("x": )" + std::to_string(c.target) + " }");
        text = replaced(text, R"("bones": [ "a", "b" ], "target": "t")",
                        std::string(R"("bones": )") + c.bones + R"(, "target": "t")" + c.flags);
        std::string error;
        RefPtr<SkeletonData> data = read(text, &error);
        ASSERT_TRUE(data) << error;
        Skeleton skeleton(data);
        skeleton.updateWorldTransform();
        const Bone& last = *skeleton.getBones()[std::string(c.bones).find('b') != std::string::npos ? 2 : 1];
        Vec2 tip = last.localToWorld({last.getData().length, 0.f});
        EXPECT_NEAR(tip.x, c.tipX, 1e-3f) << c.bones << c.flags << " to " << c.target;
        EXPECT_NEAR(tip.y, 0.f, 1e-3f) << c.bones << c.flags << " to " << c.target;
        EXPECT_FLOAT_EQ(skeleton.getBones()[1]->scaleX, 1.f);  // the local pose is left as it was
    }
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

    std::vector<std::string> notDrawn;
    ASSERT_TRUE(read(file(R"("local":true)"), nullptr, &notDrawn));
    EXPECT_EQ(notDrawn, std::vector<std::string>{"transform constraints in local or relative mode"});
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
        data->findAnimation("a")->apply(skeleton, 1.f);
        EXPECT_NEAR(skeleton.getBones()[0]->x, c.x, 0.05f) << c.text;
        EXPECT_NEAR(skeleton.getBones()[0]->y, c.y, 0.05f) << c.text;
    }
}

TEST(SkeletonFormsTest, WhatIsNotDrawnIsNamedInOneWarningPerFile) {
    std::string text = replaced(meshJson(), R"("ik": [)", R"("path": [ { "name": "x" } ], "ik": [)");
    text = replaced(text, R"("attachment": "w" })", R"("attachment": "w", "dark": "000000" })");
    text = replaced(text, R"("s": { "m": {)", R"("s": { "p": { "type": "path" }, "m": {)");  // never drawn anyway
    std::vector<std::string> notDrawn;
    ASSERT_TRUE(read(text, nullptr, &notDrawn));
    EXPECT_EQ(notDrawn, (std::vector<std::string>{"path constraints", "two-colour tint"}));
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
    EXPECT_NE(warnings[0].find("path constraints, two-colour tint"), std::string::npos);
}

// A triangle clipped by a square keeps what lies inside, texture coordinates following the positions.
TEST(SkeletonFormsTest, ClipperKeepsTheInsideWithItsTextureCoordinates) {
    SkeletonClipper clipper;
    const Vec2 square[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};  // clockwise: turned round
    clipper.begin(square, 4);
    const Color4B white(255, 255, 255, 255);
    const Vertex triangle[] = {{{-10, -10}, white, {-1, -1}}, {{30, -10}, white, {3, -1}}, {{-10, 30}, white, {-1, 3}}};
    const uint16_t indices[] = {0, 1, 2};
    clipper.clip(triangle, indices, 3);
    ASSERT_FALSE(clipper.getIndices().empty());
    float area = 0.f;
    for (size_t t = 0; t < clipper.getIndices().size(); t += 3) {
        const Vec2 &a = clipper.getVertices()[clipper.getIndices()[t]].position,
                   &b = clipper.getVertices()[clipper.getIndices()[t + 1]].position,
                   &c = clipper.getVertices()[clipper.getIndices()[t + 2]].position;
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
    EXPECT_TRUE(clipper.getIndices().empty());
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

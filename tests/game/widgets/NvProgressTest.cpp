/*
 * Checks the geometry, animation and drawing of a progress bar that shows part of an image, either
 * as a strip from the left or as a sweep around a centre. Most tests set a percentage without
 * animation and compare the resulting triangle fan with corners worked out by hand; the images are
 * 200 x 20 and 100 x 100 to keep those numbers simple. Animated changes advance only when the test
 * steps the director. One test renders into an offscreen buffer and reads pixels back, which ties
 * the fan to what appears on screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HeadlessDirector.h"
#include "TestFrames.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/render/Renderer.h"
#include "eng/scene/Sprite.h"
#include "widgets/NvNode.h"
#include "widgets/NvProgress.h"

namespace {

// Rounds to a thousandth, so that the small errors of the angle functions don't spoil an exact
// comparison: 49.99999 becomes 50. Tests that need a wider margin compare the coordinates one by
// one.
std::vector<eng::Vec2> positions(const NvProgress* bar) {
    std::vector<eng::Vec2> out;
    for (int i = 0; i < bar->getVertexCount(); ++i) {
        eng::Vec2 p = bar->getVertices()[i].position;
        out.emplace_back(std::round(p.x * 1000) / 1000, std::round(p.y * 1000) / 1000);
    }
    return out;
}

class ProgressTest : public HeadlessDirector {
protected:
    void SetUp() override {
        HeadlessDirector::SetUp();
        frames.add("bar.png", 200, 20, {255, 0, 0, 255});
        frames.add("dial.png", 100, 100, {255, 0, 0, 255});
    }
    NvProgress* linear() {
        NvProgress* bar = NvProgress::create("bar.png", "", true, 0, 0, eng::Vec2::ZERO);
        scene->addChild(bar);
        return bar;
    }
    // start and range are in degrees, with 0 to the right and 90 straight up; a positive range
    // runs counter-clockwise. The centre is a fraction of the image, so (0.5, 0.5) is the point
    // (50, 50) of the dial.
    NvProgress* radial(float start, float range) {
        NvProgress* bar = NvProgress::create("dial.png", "", false, start, range, eng::Vec2(0.5f, 0.5f));
        scene->addChild(bar);
        return bar;
    }
    // Draws the bar alone into a renderer of its own, so commands of other nodes can't get into
    // the count.
    static size_t commands(NvProgress* bar) {
        eng::Renderer renderer;
        bar->draw(&renderer, eng::AffineTransform::IDENTITY, 0);
        size_t n = renderer.getCommandCount();
        renderer.clear();
        return n;
    }

    TestFrames frames;
};

TEST_F(ProgressTest, PercentIsClampedAndZeroDrawsNothing) {
    NvProgress* bar = linear();
    EXPECT_EQ(bar->getContentSize(), eng::Size(200, 20));
    EXPECT_EQ(bar->getAnchorPoint(), eng::Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(commands(bar), 0u);
    bar->setPercent(1.5f, false);
    EXPECT_EQ(bar->getPercent(), 1.f);
    EXPECT_EQ(commands(bar), 1u);
    bar->setPercent(-0.2f, false);
    EXPECT_EQ(bar->getPercent(), 0.f);
    EXPECT_EQ(commands(bar), 0u);
    // NaN fails every ordered comparison, so clamping by < and > alone could let it through. The
    // percentage is 0 before the call, and the check shows that NaN wasn't stored.
    bar->setPercent(std::nanf(""), false);
    EXPECT_EQ(bar->getPercent(), 0.f);
}

TEST_F(ProgressTest, LinearBarRevealsTheLeftOfItsImageAndCarriesTheMarker) {
    NvProgress* bar = linear();
    NvNode* marker = NvNode::create();
    bar->setFlow(marker, 0);
    bar->setPercent(0.25f, false);
    // 0.25 x 200 = 50. The fan runs bottom-left, top-left, top-right, bottom-right, so vertices 2
    // and 3 are the moving edge.
    EXPECT_EQ(positions(bar), (std::vector<eng::Vec2>{{0, 0}, {0, 20}, {50, 20}, {50, 0}}));
    EXPECT_EQ(marker->getPosition(), eng::Vec2(50, 10));
    EXPECT_EQ(marker->getLocalZOrder(), 1);
    // The texture coordinate stops at a quarter as well: the image is cut off at the edge, not
    // squeezed into the shorter strip.
    EXPECT_FLOAT_EQ(bar->getVertices()[2].texCoord.x, 0.25f);

    bar->setPercent(0.75f, false);
    EXPECT_EQ(positions(bar), (std::vector<eng::Vec2>{{0, 0}, {0, 20}, {150, 20}, {150, 0}}));
    NvNode* other = NvNode::create();
    // The new marker replaces the old one and is placed at once for the current value, 0.75 x 200
    // = 150, without another setPercent.
    bar->setFlow(other, 0);
    EXPECT_EQ(marker->getParent(), nullptr);
    EXPECT_EQ(other->getPosition(), eng::Vec2(150, 10));
}

// Frame rectangles are in points; at any content scale the bar maps its frame as a sprite of the frame does.
TEST_F(ProgressTest, TextureCoordinatesFollowTheFrameRectangleAtEveryContentScale) {
    std::vector<uint8_t> pixels(200 * 100 * 4, 255);
    for (float scale : {640.f / 1080.f, 1.f, 640.f / 540.f}) {
        SCOPED_TRACE(scale);
        director->setContentScaleFactor(scale);
        eng::Texture2D* texture = eng::Texture2D::createWithPixels(pixels.data(), 200, 100, true);
        // The pixel rectangle (10, 20, 100, 50), as a loaded sheet gives it: in points.
        eng::SpriteFrame* frame =
            eng::SpriteFrame::createWithTexture(texture, eng::Rect(10 / scale, 20 / scale, 100 / scale, 50 / scale));
        eng::SpriteFrameCache::getInstance()->addSpriteFrame(frame, "sheet_bar.png");
        NvProgress* bar = NvProgress::create("sheet_bar.png", "", true, 0, 0, eng::Vec2::ZERO);
        bar->setPercent(0.25f, false);
        const eng::Vertex* v = bar->getVertices();
        // The frame covers x 10 to 110 of 200 and y 20 to 70 of 100. Texture y counts downwards,
        // so the bottom-left corner is (10 / 200, 70 / 100).
        EXPECT_FLOAT_EQ(v[0].texCoord.x, 0.05f);  // (0, 0): the frame's bottom-left
        EXPECT_FLOAT_EQ(v[0].texCoord.y, 0.7f);
        // A quarter of the frame is 25 pixels: (10 + 25) / 200 = 0.175, and the top edge is 20 /
        // 100 = 0.2.
        EXPECT_FLOAT_EQ(v[2].texCoord.x, 0.175f);  // a quarter along, at the top
        EXPECT_FLOAT_EQ(v[2].texCoord.y, 0.2f);

        bar->setPercent(1.f, false);
        eng::Sprite* sprite = eng::Sprite::createWithSpriteFrame(frame);
        const eng::Vertex* quad = sprite->getQuad();  // bottom-left, bottom-right, top-left, top-right
        const eng::Vertex* fan = bar->getVertices();  // bottom-left, top-left, top-right, bottom-right
        const int sameCorner[4] = {0, 2, 3, 1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(fan[i].texCoord.x, quad[sameCorner[i]].texCoord.x, 1e-6f);
            EXPECT_NEAR(fan[i].texCoord.y, quad[sameCorner[i]].texCoord.y, 1e-6f);
        }
        // The next round adds a frame of the same name for another scale, so this one has to go
        // first.
        eng::SpriteFrameCache::getInstance()->removeSpriteFrameByName("sheet_bar.png");
    }
    director->setContentScaleFactor(1.f);
}

TEST_F(ProgressTest, AnimationEasesInAndLandsOnceOnTheTarget) {
    NvProgress* bar = linear();
    std::vector<float> seen;
    int stopped = 0, stoppedAtFrame = -1;
    bar->setOnChanged([&](float p) { seen.push_back(p); });
    bar->setonStopped([&] {
        ++stopped;
        // Keeps the number of changes reported so far. If it equals the final count, the last
        // change was reported before the stop and none came after it.
        stoppedAtFrame = static_cast<int>(seen.size());
    });
    bar->setPercent(1, true);
    EXPECT_EQ(bar->getPercent(), 0) << "moves only with the frames";
    // More than enough: 20 steps of 0.04 bring the gap to 0.2, then it shrinks by a fifth per
    // frame and falls below 0.005 after about 17 more.
    step(200);

    ASSERT_GT(seen.size(), 25u);
    EXPECT_EQ(seen.back(), 1.f);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(stoppedAtFrame, static_cast<int>(seen.size())) << "on the frame it lands";
    float previous = 0;
    // The last entry is left out because the landing step takes whatever remains. For the others,
    // a gap of 1 gives a step of 0.04 and a gap of 0.1 gives 0.02.
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        float gap = 1 - previous;
        float expected = gap > 0.2f ? 0.04f : gap * 0.2f;
        EXPECT_NEAR(seen[i] - previous, expected, 1e-5f) << "frame " << i;
        previous = seen[i];
    }
    EXPECT_LE(1 - previous, 0.005f + 1e-6f) << "the last step is the small rest";
}

TEST_F(ProgressTest, SpeedScalesTheStepAndANewValueStopsTheAnimation) {
    NvProgress* bar = linear();
    int stopped = 0;
    bar->setonStopped([&] { ++stopped; });
    bar->setVelocity(0.5f);
    bar->setPercent(0.1f, true);
    step();
    // The gap of 0.1 gives a step of 0.1 x 0.2 = 0.02, halved by the velocity of 0.5.
    EXPECT_NEAR(bar->getPercent(), 0.01f, 1e-6f);
    // Setting a value without animation ends the running one where it is. The stop callback
    // belongs to reaching the target, so it isn't called.
    bar->setPercent(0.5f, false);
    step(60);
    EXPECT_EQ(bar->getPercent(), 0.5f);
    EXPECT_EQ(stopped, 0);
    EXPECT_FALSE(bar->isAnimating());
}

TEST_F(ProgressTest, RadialHalfSweepsCoverTheLeftOrTheRightHalf) {
    NvProgress* ccw = radial(90, 360);
    ccw->setPercent(0.5f, false);
    // The fan lists the centre, the start point, the corners passed and the end point. Half of 360
    // degrees leads from the top over both left corners to the bottom.
    EXPECT_EQ(positions(ccw), (std::vector<eng::Vec2>{{50, 50}, {50, 100}, {0, 100}, {0, 0}, {50, 0}}));
    ccw->setPercent(0.25f, false);
    EXPECT_EQ(positions(ccw), (std::vector<eng::Vec2>{{50, 50}, {50, 100}, {0, 100}, {0, 50}}));

    NvProgress* cw = radial(90, -360);
    cw->setPercent(0.5f, false);
    EXPECT_EQ(positions(cw), (std::vector<eng::Vec2>{{50, 50}, {50, 100}, {100, 100}, {100, 0}, {50, 0}}));

    cw->setPercent(1, false);
    std::vector<eng::Vec2> full = positions(cw);
    // Centre, start, four corners and end make 7, the largest fan among these tests.
    ASSERT_EQ(full.size(), 7u);
    EXPECT_EQ(full.back(), eng::Vec2(50, 100)) << "a full sweep closes at the start";
}

TEST_F(ProgressTest, SweepsBetweenCornersEndOnTheEdgeTheyReach) {
    struct Case {
        float range, percent;
        std::vector<eng::Vec2> fan;
    } cases[] = {
        // 30 degrees from straight up: tan 30 x 50 = 28.868 along the top edge, on the sweep's side.
        {360, 1.f / 12, {{50, 50}, {50, 100}, {21.132f, 100}}},
        {-360, 1.f / 12, {{50, 50}, {50, 100}, {78.868f, 100}}},
        // 108 degrees: past the top corner, 18 degrees below the centre line on the side edge.
        {360, 0.3f, {{50, 50}, {50, 100}, {0, 100}, {0, 33.754f}}},
        {-360, 0.3f, {{50, 50}, {50, 100}, {100, 100}, {100, 33.754f}}},
    };
    for (const Case& c : cases) {
        NvProgress* bar = radial(90, c.range);
        bar->setPercent(c.percent, false);
        std::vector<eng::Vec2> fan = positions(bar);
        ASSERT_EQ(fan.size(), c.fan.size()) << c.range << " " << c.percent;
        for (size_t i = 0; i < fan.size(); ++i) {
            // The expected values are written to three decimals, hence the margin. For 108
            // degrees: 50 - 50 x tan 18 = 33.754.
            EXPECT_NEAR(fan[i].x, c.fan[i].x, 0.01f) << c.range << " " << c.percent << " vertex " << i;
            EXPECT_NEAR(fan[i].y, c.fan[i].y, 0.01f) << c.range << " " << c.percent << " vertex " << i;
        }
    }
}

TEST_F(ProgressTest, NegativeStartAnglesSweepFromWhereTheyPoint) {
    NvProgress* bar = radial(-90, 180);  // from straight down, counter-clockwise through the right
    bar->setPercent(1, false);
    EXPECT_EQ(positions(bar), (std::vector<eng::Vec2>{{50, 50}, {50, 0}, {100, 0}, {100, 100}, {50, 100}}));
}

TEST_F(ProgressTest, RadialMarkerRidesTheLeadingEdge) {
    NvProgress* bar = radial(90, 360);
    NvNode* marker = NvNode::create();
    bar->setFlow(marker, 40);
    bar->setPercent(0.25f, false);
    // The 40 given to setFlow is the distance from the centre. The sweep ends at 90 + 90 = 180
    // degrees, pointing left, so x is 50 - 40 = 10.
    EXPECT_NEAR(marker->getPositionX(), 10, 1e-4f);
    EXPECT_NEAR(marker->getPositionY(), 50, 1e-4f);
    EXPECT_NEAR(marker->getRotation(), -270, 1e-3f);
}

TEST_F(ProgressTest, OpacityRecoloursTheFanPremultiplied) {
    NvProgress* bar = linear();
    bar->setPercent(1, false);
    bar->setColor(eng::Color3B(255, 0, 0));
    bar->setOpacity(128);
    EXPECT_EQ(bar->getVertices()[0].color, eng::Color4B(128, 0, 0, 128));
    // The new blend function alone must recolour the existing vertices. Premultiplied red is 255 x
    // 128 / 255 = 128; otherwise it stays 255 and only alpha carries the opacity.
    bar->setBlendFunction(eng::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(bar->getVertices()[3].color, eng::Color4B(255, 0, 0, 128));
}

TEST_F(ProgressTest, RadialHalfDrawsTheLeftHalfOfTheImage) {
    eng::OffscreenRenderBackend backend(640, 960);
    director->setRenderBackend(&backend);
    NvProgress* bar = radial(90, 360);
    bar->setPosition(320, 480);
    bar->setPercent(0.5f, false);
    step();
    // The backend is a local object, so the director has to let go of it before the test returns.
    director->setRenderBackend(nullptr);
    // Scene y counts up from the bottom, rows of the backend count down from the top: y 480 is row
    // 479.
    auto at = [&](int x, int y) { return backend.getPixel(x, 959 - y); };
    EXPECT_EQ(at(290, 480).r, 255) << "left half drawn";
    EXPECT_EQ(at(290, 450).r, 255);
    EXPECT_EQ(at(350, 480).r, 0) << "right half not";
    EXPECT_EQ(at(350, 510).r, 0);
}

TEST_F(ProgressTest, MissingImageGivesAnEmptyBarAndABackgroundSitsBehind) {
    NvProgress* bar = NvProgress::create("missing.png", "bar.png", false, 0, 360, eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(bar->getContentSize(), eng::Size(0, 0));
    bar->setPercent(0.7f, false);
    EXPECT_EQ(commands(bar), 0u);
    // The only child is the background. It's there although the bar's own image is missing, and
    // its order of -1 draws it behind the bar.
    ASSERT_EQ(bar->getChildrenCount(), 1u);
    EXPECT_EQ(bar->getChildren()[0]->getLocalZOrder(), -1);
}

}  // namespace

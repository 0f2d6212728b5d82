/*
 * Checks how a view maps window pixels to design points and how it copes with odd sizes. A test
 * creates a view with a frame size, may set a design resolution, and then reads the scale, the
 * viewport and converted points. Window y grows downwards and design y upwards, so each conversion
 * also flips y.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "HeadlessDirector.h"
#include "eng/base/GLView.h"

using namespace eng;

namespace {
using GLViewTest = HeadlessDirector;

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}
}  // namespace

TEST_F(GLViewTest, WithoutADesignTheFrameIsTheDesign) {
    // With no design set the scale is 1, and y = 1900 from the top becomes 1920 - 1900 = 20 from
    // the bottom.
    GLView* v = GLView::createWithFrameSize(Size(1080.f, 1920.f));
    EXPECT_EQ(v->getVisibleSize(), Size(1080.f, 1920.f));
    EXPECT_EQ(v->getScaleX(), 1.f);
    Vec2 p = v->convertToDesign(Vec2(100.f, 1900.f));
    EXPECT_EQ(p, Vec2(100.f, 20.f));
}

TEST_F(GLViewTest, ShowAllLetterboxesAndConvertsWithYFlipped) {
    struct Case {
        Size frame;
        float scale;
        Rect viewport;
    };
    // The scale is the smaller of width / 640 and height / 960. For 1080 x 1920 that is
    // min(1.6875, 2) = 1.6875, so the picture is 1620 high and each bar is (1920 - 1620) / 2 =
    // 150.
    const Case cases[] = {
        {Size(640.f, 960.f), 1.f, Rect(0.f, 0.f, 640.f, 960.f)},
        {Size(1280.f, 1920.f), 2.f, Rect(0.f, 0.f, 1280.f, 1920.f)},
        {Size(1080.f, 1920.f), 1080.f / 640.f, Rect(0.f, 150.f, 1080.f, 1620.f)},  // taller: bars top and bottom
        {Size(960.f, 960.f), 1.f, Rect(160.f, 0.f, 640.f, 960.f)},                 // wider: bars left and right
    };
    for (const Case& c : cases) {
        GLView* v = GLView::createWithFrameSize(c.frame);
        v->setDesignResolutionSize(640.f, 960.f, ResolutionPolicy::SHOW_ALL);
        EXPECT_FLOAT_EQ(v->getScaleX(), c.scale);
        expectRect(v->getViewportRect(), c.viewport.origin.x, c.viewport.origin.y, c.viewport.size.width,
                   c.viewport.size.height);
        EXPECT_EQ(v->getVisibleSize(), Size(640.f, 960.f));
        EXPECT_EQ(v->getVisibleOrigin(), Vec2::ZERO);
        // Window corners of the viewport map to the design's corners.
        Vec2 topLeft = v->convertToDesign(c.viewport.origin);
        EXPECT_NEAR(topLeft.x, 0.f, 1e-3f);
        EXPECT_NEAR(topLeft.y, 960.f, 1e-3f);
        // In the 1080 x 1920 case this corner is (1080, 1770), which must give (640, 0).
        Vec2 bottomRight = v->convertToDesign(Vec2(c.viewport.getMaxX(), c.viewport.getMaxY()));
        EXPECT_NEAR(bottomRight.x, 640.f, 1e-3f);
        EXPECT_NEAR(bottomRight.y, 0.f, 1e-3f);
    }
}

TEST_F(GLViewTest, ResizingKeepsTheDesignAndBadSizesAreIgnored) {
    GLView* v = GLView::createWithFrameSize(Size(640.f, 960.f));
    v->setDesignResolutionSize(640.f, 960.f, ResolutionPolicy::SHOW_ALL);
    // Changing the frame alone recomputes the scale, 320 / 640 = 0.5; the design need not be set
    // again.
    v->setFrameSize(Size(320.f, 480.f));
    EXPECT_FLOAT_EQ(v->getScaleX(), 0.5f);
    v->setDesignResolutionSize(0.f, 100.f, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(v->getDesignResolutionSize(), Size(640.f, 960.f));
    // A minimised window (zero frame) keeps conversions finite.
    v->setFrameSize(Size(0.f, 0.f));
    // A zero frame would give a scale of zero, and dividing by it would give infinity or NaN.
    Vec2 p = v->convertToDesign(Vec2(0.f, 0.f));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(GLViewTest, DirectorReportsTheViewsSizes) {
    view->setDesignResolutionSize(640.f, 960.f, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(director->getWinSize(), Size(640.f, 960.f));
    EXPECT_EQ(director->getVisibleSize(), Size(640.f, 960.f));
    EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
    EXPECT_EQ(GLView::create("Norvo")->getName(), "Norvo");
}

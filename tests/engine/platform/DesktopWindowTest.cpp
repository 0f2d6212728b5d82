/*
 * Opens an SDL window, runs the director through it and checks one plain frame, one click and one
 * quit, in that order. For the last two it pushes an SDL event and then calls step() once to see
 * the effect. Destroying the window hands the director back to the null backend.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "eng/base/Director.h"
#include "eng/base/EventDispatcher.h"
#include "eng/base/EventListenerTouchAllAtOnce.h"
#include "eng/base/GLView.h"
#include "eng/base/Touch.h"
#include "eng/platform/DesktopWindow.h"
#include "eng/render/RenderBackend.h"
#include "eng/scene/LayerColor.h"
#include "eng/scene/Scene.h"

using namespace eng;

namespace {

// SDL's dummy video driver gives a real window and renderer without a display.
TEST(DesktopWindow, OpensWiresTheDirectorAndRunsFramesUntilQuit) {
    // Must be set before open(), so that SDL finds the driver choice when it initialises video.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto window = DesktopWindow::open({});
    ASSERT_NE(window, nullptr) << SDL_GetError();
    auto* director = Director::getInstance();
    EXPECT_EQ(window->getFrameSize(), Size(540, 960));
    ASSERT_NE(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getOpenGLView()->getFrameSize(), Size(540, 960));
    EXPECT_EQ(director->getRenderBackend(), window->getRenderBackend());

    director->getOpenGLView()->setDesignResolutionSize(270, 480, ResolutionPolicy::SHOW_ALL);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create({255, 0, 0, 255}, 100, 100));
    director->runWithScene(scene);
    std::vector<Vec2> began;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) began.push_back(t->getLocation());
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    EXPECT_TRUE(window->step());
    EXPECT_EQ(window->getRenderBackend()->getDrawCalls(), 1u) << "the scene was drawn through the window";
    unsigned frames = director->getTotalFrames();

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    // The window is 540x960 for a 270x480 design, a scale of 2. SDL counts y from the top and the
    // design from the bottom, so (54, 940) becomes 54 / 2 = 27 and (960 - 940) / 2 = 10.
    click.button.x = 54;
    click.button.y = 940;
    SDL_PushEvent(&click);
    EXPECT_TRUE(window->step());
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0], Vec2(27, 10)) << "window pixels become design points";
    EXPECT_EQ(director->getTotalFrames(), frames + 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window->step());
    window.reset();
    EXPECT_NE(director->getRenderBackend(), nullptr) << "back on the null backend";
    director->reset();
}

}  // namespace

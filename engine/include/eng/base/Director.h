// The frame loop's owner: the running scene, the scheduler, action manager, event dispatcher, renderer and
// view, and the per-frame step. One instance for the process; its subsystems live as long as it does.
// Main thread only, except performFunctionInMainThread, which any thread may call.
#pragma once

#include <functional>

#include "eng/base/Types.h"
#include "eng/render/RenderBackend.h"
#include "eng/render/Renderer.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;

class Director {
public:
    static Director* getInstance();

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() { return &_renderer; }
    // Not owned; null restores the null backend, which draws nothing: frames then skip drawing and commands.
    void setRenderBackend(RenderBackend* backend) { _backend = backend ? backend : &_nullBackend; }
    RenderBackend* getRenderBackend() const { return _backend; }
    void setClearColor(const Color4B& color) { _clearColor = color; }

    // Retained. Sizes and touches come from the view; without one the window and visible sizes are zero.
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _view; }

    // Both take effect in the next frame, after its actions and before drawing: the old scene exits, is
    // cleaned up and released; the new one enters and finishes its enter transition. The last call wins.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }

    // One frame: main-thread queue, scheduler, actions, scene switch, visit, render, autorelease pool.
    void mainLoop(float dt);
    // The next frame steps time by zero (after a long load or a resume).
    void setNextDeltaTimeZero(bool zero) { _nextDeltaTimeZero = zero; }
    bool isNextDeltaTimeZero() const { return _nextDeltaTimeZero; }
    float getDeltaTime() const { return _deltaTime; }
    unsigned getTotalFrames() const { return _totalFrames; }

    // The design resolution, and the part of it the screen shows.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Image pixels per design point; images are drawn at their pixel size divided by it.
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const { return _contentScaleFactor; }

    // While stopped (in the background) frames do nothing; starting again zeroes the next delta.
    void stopAnimation() { _animating = false; }
    void startAnimation();
    bool isAnimating() const { return _animating; }
    void setAnimationInterval(double seconds) { _animationInterval = seconds > 0 ? seconds : _animationInterval; }
    double getAnimationInterval() const { return _animationInterval; }

    // At the next frame the running scene exits, the save writer gets its bounded flush and the loop ends; the
    // shell quits when isEnded().
    void end() { _endRequested = true; }
    bool isEnded() const { return _ended; }

    void setDisplayStats(bool display) { _displayStats = display; }
    bool isDisplayStats() const { return _displayStats; }

    // Thread-safe: fn runs on the main thread at the start of a coming frame.
    void performFunctionInMainThread(std::function<void()> fn);

    // Drops the scenes, every timer, action and listener, the view and the pool, and restores the defaults:
    // a fresh start for the next headless run in the same process.
    void reset();

private:
    Director();
    void switchScene();
    void dropScenes();

    Scheduler* _scheduler;
    ActionManager* _actionManager;
    EventDispatcher* _eventDispatcher;
    Renderer _renderer;
    NullRenderBackend _nullBackend;
    RenderBackend* _backend = &_nullBackend;
    Color4B _clearColor{0, 0, 0, 255};
    GLView* _view = nullptr;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    float _deltaTime = 0.f;
    unsigned _totalFrames = 0;
    float _contentScaleFactor = 1.f;
    double _animationInterval = 1.0 / 60.0;
    bool _nextDeltaTimeZero = false;
    bool _animating = true;
    bool _endRequested = false;
    bool _ended = false;
    bool _displayStats = false;
};

}  // namespace eng

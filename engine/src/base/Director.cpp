/*
 * Runs the game frame by frame and changes scenes between updates. A scene given to replaceScene
 * waits, retained, in _nextScene until mainLoop reaches its switch point, so replaceScene does not
 * tear down a scene that is still updating. Within a frame the order is fixed: queued main-thread
 * work, scheduler, actions, audio, scene switch, visit, drawing, and last the autorelease pool. An
 * end request is answered at the start of the next mainLoop call, after which the loop does
 * nothing until reset.
 */
#include "eng/base/Director.h"

#include <limits>

#include "eng/actions/ActionManager.h"
#include "eng/audio/AudioEngine.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/base/EventDispatcher.h"
#include "eng/base/GLView.h"
#include "eng/base/MainThreadQueue.h"
#include "eng/base/SaveWriter.h"
#include "eng/base/Scheduler.h"
#include "eng/scene/Scene.h"

namespace eng {

Director* Director::getInstance() {
    // Never destroyed: nodes released during static destruction would call back into a dead director.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : _scheduler(new Scheduler()), _actionManager(new ActionManager()), _eventDispatcher(new EventDispatcher()) {}

// The new view is retained before the old one is released, so passing the current view again
// cannot destroy it in between.
void Director::setOpenGLView(GLView* view) {
    if (view) view->retain();
    if (_view) _view->release();
    _view = view;
}

void Director::runWithScene(Scene* scene) { replaceScene(scene); }

// A second call before the switch replaces the waiting scene, which is then released without ever
// having been entered.
void Director::replaceScene(Scene* scene) {
    if (!scene || scene == _nextScene) return;
    scene->retain();
    if (_nextScene) _nextScene->release();
    _nextScene = scene;
}

void Director::mainLoop(float dt) {
    if (_ended) return;
    if (_endRequested) {
        // Scenes and pooled objects go first, so that saves handed over while they are torn down
        // are still covered by the flush.
        dropScenes();
        _ended = true;
        AutoreleasePool::getInstance()->clear();
        SaveWriter::getInstance()->flush();
        return;
    }
    if (!_animating) return;
    // Written as a negation so that NaN is turned into 0 along with zero and negative steps.
    if (_nextDeltaTimeZero || !(dt > 0.f)) {
        dt = 0.f;
        _nextDeltaTimeZero = false;
    }
    _deltaTime = dt;

    _actionManager->beginFrame();
    MainThreadQueue::getInstance()->drain();
    _scheduler->update(dt);
    // The scale is read after the scheduler has run, so a callback's change reaches the actions in
    // the same frame: a dt of 0.02 at scale 0.5 advances them by 0.01. Audio gets the unscaled
    // step.
    _actionManager->update(dt * _scheduler->getTimeScale());
    AudioEngine::advance(dt);
    if (_nextScene) switchScene();
    // Without a backend nobody sees the frame: the tree is still visited for what changes as it is walked
    // (layouts, counting labels), but nothing is drawn or sent.
    const bool drawing = _backend != &_nullBackend;
    _renderer.setDrawing(drawing);
    if (_runningScene) {
        // A window of another shape shows the design whole in its middle, and nothing beside it.
        // (Half a pixel of rounding is not a bar.)
        const bool letterboxed = drawing && _view &&
                                 (_view->getViewportRect().size.width < _view->getFrameSize().width - 0.5f ||
                                  _view->getViewportRect().size.height < _view->getFrameSize().height - 0.5f);
        if (letterboxed)
            _renderer.pushScissor(-std::numeric_limits<float>::max(),
                                  Rect(Vec2::ZERO, _view->getDesignResolutionSize()));
        _runningScene->visit(&_renderer, AffineTransform::IDENTITY, 0);
        if (letterboxed) _renderer.popScissor(std::numeric_limits<float>::max());
    }
    if (drawing)
        _renderer.render(*_backend, _clearColor);
    else
        _renderer.clear();
    _renderer.setDrawing(true);
    ++_totalFrames;
    AutoreleasePool::getInstance()->clear();
}

// The reference taken by replaceScene passes to _runningScene, so nothing is retained here.
// _nextScene is emptied first, so a scene asked for in onExit or onEnter is kept for the next
// frame.
void Director::switchScene() {
    Scene* next = _nextScene;
    _nextScene = nullptr;
    if (Scene* old = _runningScene) {
        _runningScene = nullptr;
        old->onExit();
        old->cleanup();
        old->release();
    }
    _runningScene = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::dropScenes() {
    if (Scene* next = _nextScene) {
        _nextScene = nullptr;
        next->release();
    }
    if (Scene* old = _runningScene) {
        _runningScene = nullptr;
        old->onExit();
        old->cleanup();
        old->release();
    }
}

Size Director::getWinSize() const { return _view ? _view->getDesignResolutionSize() : Size::ZERO; }

Size Director::getVisibleSize() const { return _view ? _view->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return _view ? _view->getVisibleOrigin() : Vec2::ZERO; }

void Director::setContentScaleFactor(float scale) {
    if (scale > 0.f) _contentScaleFactor = scale;
}

// After a stop the first frame runs with a step of 0, so the pause is not played back as one long
// step.
void Director::startAnimation() {
    if (!_animating) _nextDeltaTimeZero = true;
    _animating = true;
}

void Director::performFunctionInMainThread(std::function<void()> fn) {
    if (fn) MainThreadQueue::getInstance()->push(std::move(fn));
}

// Scenes are dropped while the scheduler, actions and listeners still stand, because their exit
// code may use them.
void Director::reset() {
    dropScenes();
    _scheduler->unscheduleAll();
    _actionManager->removeAllActions();
    _eventDispatcher->removeAllEventListeners();
    setOpenGLView(nullptr);
    AutoreleasePool::getInstance()->clear();
    _renderer.clear();
    _backend = &_nullBackend;
    _clearColor = Color4B(0, 0, 0, 255);
    _scheduler->setTimeScale(1.f);
    _deltaTime = 0.f;
    _totalFrames = 0;
    _contentScaleFactor = 1.f;
    _animationInterval = 1.0 / 60.0;
    _nextDeltaTimeZero = false;
    _animating = true;
    _endRequested = false;
    _ended = false;
    _displayStats = false;
}

}  // namespace eng

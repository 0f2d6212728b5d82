// The application object the game derives from: the engine calls its hooks for the context attributes,
// start-up, background and foreground. One instance per process, reachable through getInstance().
// Main thread only.
#pragma once

namespace eng {

class Application {
public:
    // The live instance, or null.
    static Application* getInstance();

    virtual ~Application();

    // Before the view exists: request context attributes (GLView::setGLContextAttrs).
    virtual void initGLContextAttrs() {}
    // Once, when the engine is ready; false aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

protected:
    Application();
};

}  // namespace eng

// Runs an Application without a window: installs a view of the given frame size, launches, then steps
// frames of a fixed dt as fast as possible and forwards background/foreground. For tests and the simulator.
// Main thread only.
#pragma once

#include "eng/base/Types.h"

namespace eng {

class Application;
class GLView;

class HeadlessDriver {
public:
    HeadlessDriver(Application& app, const Size& frameSize) : _app(app), _frameSize(frameSize) {}

    // Context attributes hook, a view of the frame size (unless one is installed), then the start-up hook.
    bool launch();
    // Steps up to `frames` frames of `dt`; stops early once the Director has ended. Returns the frames run.
    int runFrames(int frames, float dt);
    // The hook, then the save writer's bounded flush.
    void enterBackground();
    void enterForeground();

private:
    Application& _app;
    Size _frameSize;
};

}  // namespace eng

// The application object the engine drives: context attributes, the start-up sequence (manager, scale,
// configuration, splash) and the background and foreground hooks that pause and resume the frame loop, the
// manager and the sound. One per process. Main thread only.
#pragma once

#include "eng/base/Application.h"

class GameApplication : public eng::Application {
public:
    // The width every layout is written for.
    static constexpr float kDesignWidth = 640.f;
    static constexpr const char* kConfigFile = "BRKDATA";

    GameApplication() = default;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

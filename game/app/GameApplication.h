// The application object the engine drives: context attributes, the start-up sequence (manager, scale,
// configuration, splash) and the background and foreground hooks that pause and resume the frame loop, the
// manager and the sound. One per process. Main thread only.
#pragma once

#include "eng/base/Application.h"
#include "eng/base/Types.h"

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

    // Lays the design out on a screen of that size in pixels: the scale, the content scale, the design
    // resolution and the screen size every layout reads. Screens built before keep their layout.
    static void applyScreenSize(const eng::Size& screen);
};

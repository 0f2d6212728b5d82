// The application object the engine drives: context attributes, the start-up sequence (manager, scale,
// configuration, splash) and the background and foreground hooks that pause and resume the frame loop, the
// manager and the sound. One per process. Main thread only.
#pragma once

#include "eng/base/Application.h"
#include "eng/base/Types.h"

class GameApplication : public eng::Application {
public:
    // The width every layout is written for, and the shortest height it needs: a window flatter than that
    // shape shows the design whole at the window's height.
    static constexpr float kDesignWidth = 640.f;
    static constexpr float kDesignHeight = 960.f;
    static constexpr const char* kConfigFile = "BRKDATA";

    GameApplication() = default;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Lays the design out in a window of that size in pixels (fitted: the design width across, or the design
    // height up where the window is flatter): the scale, the content scale, the design resolution and the
    // screen size every layout reads. Screens built before keep their layout.
    static void applyScreenSize(const eng::Size& window);
    // The screen, in points, that a layout made `width` points across fills in that window.
    static eng::Size fitScreen(const eng::Size& window, float width = 0.f);
};

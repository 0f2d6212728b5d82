// The desktop window: an SDL window (default 540 x 960, resizable, any aspect) that the Director draws into,
// with mouse and touch turned into touches (mouse id 0, one id per finger from 1), Escape, Backspace and
// AC-Back into the back key, minimise and focus loss into background (restore into foreground), and a run
// loop that steps the Director with the real frame time. No SDL in this header. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "eng/base/Types.h"

namespace eng {

class RenderBackend;

class DesktopWindow {
public:
    struct Options {
        std::string title = "Brick Rampart";
        int width = 540;
        int height = 960;
        bool resizable = true;
    };

    // Opens the window, installs the view (or resizes the installed one), the render backend and the text
    // input. Null when no display is available.
    static std::unique_ptr<DesktopWindow> open(const Options& options);
    virtual ~DesktopWindow() = default;

    // Handles the pending events; false once the window was asked to close.
    virtual bool pollEvents() = 0;
    // One frame: events, then the Director's frame with the time since the previous one. False when done.
    virtual bool step() = 0;
    // Frames until the window closes or the Director ends; returns the exit status.
    virtual int run() = 0;

    virtual Size getFrameSize() const = 0;
    virtual RenderBackend* getRenderBackend() = 0;
    virtual bool isInBackground() const = 0;
    // The video driver in use ("x11", "wayland", or "dummy" / "offscreen" when nothing is shown).
    virtual std::string getVideoDriver() const { return ""; }
};

}  // namespace eng

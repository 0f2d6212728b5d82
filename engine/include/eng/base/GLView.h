// The view maths between the window and the design: frame size in window pixels, design resolution and
// policy, scale, viewport, visible size and origin; and the entry for input, which the window (or a test)
// pushes here as touches in window pixels and key codes. No SDL. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "eng/base/EventKeyboard.h"
#include "eng/base/Ref.h"
#include "eng/base/Types.h"

namespace eng {

class Touch;

// Pixel format and buffers the window asks for.
struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
};

enum class ResolutionPolicy {
    // The whole design area, aspect kept, centred; the rest of the window is letterbox.
    SHOW_ALL,
};

class GLView : public Ref {
public:
    static GLView* createWithFrameSize(const Size& frameSize);
    // A view whose window reports its size later; until then the frame is DEFAULT_FRAME_SIZE.
    static GLView* create(const std::string& name);
    static constexpr Size DEFAULT_FRAME_SIZE{640.f, 960.f};
    const std::string& getName() const { return _name; }

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Window size in pixels; also what the design is until a design resolution is set.
    void setFrameSize(const Size& frameSize);
    const Size& getFrameSize() const { return _frameSize; }
    // Ignored unless both sides are positive.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }

    // The design area to lay out for a window of `frame` pixels: `width` points across (0: as many as fit at a
    // pixel a point), as tall as the window's shape but never flatter than `minShape` (height per width).
    // SHOW_ALL then shows it whole, centred, in any window.
    static Size fitDesign(const Size& frame, float minShape, float width = 0.f);

    // Window pixels per design point.
    float getScaleX() const { return _scale; }
    float getScaleY() const { return _scale; }
    // Where the design area lies in the window, in window pixels from the top-left corner.
    const Rect& getViewportRect() const { return _viewport; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // Window pixels (origin top-left, y down) to design points (origin bottom-left, y up).
    Vec2 convertToDesign(const Vec2& windowPixel) const;

    // Touches by id in window pixels. A begin for an id already down, or a move or end for one that is not,
    // is ignored. Touches that end stay valid until the end of the frame.
    void handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]);
    void handleKeyEvent(EventKeyboard::KeyCode keyCode, bool pressed);
    size_t getActiveTouchCount() const { return _touches.size(); }

private:
    GLView() = default;
    ~GLView() override;
    void updateDesignResolution();
    Touch* findTouch(int id) const;
    void finishTouches(int count, const int ids[], const float xs[], const float ys[], bool cancelled);

    std::string _name;
    Size _frameSize;
    Size _designSize;
    bool _designSet = false;
    ResolutionPolicy _policy = ResolutionPolicy::SHOW_ALL;
    float _scale = 1.f;
    Rect _viewport;
    std::vector<Touch*> _touches;
};

}  // namespace eng

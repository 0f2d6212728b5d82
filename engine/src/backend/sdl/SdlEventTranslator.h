// Turns SDL events into the engine's input: touches (by id, in frame pixels) and back-key presses for the view,
// typing for the open text input, and window life-cycle changes for the owner. Main thread only.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>

#include "eng/base/Types.h"

namespace eng {

class GLView;
class TextInput;

class SdlEventTranslator {
public:
    struct Handlers {
        std::function<void()> background, foreground, quit;
        std::function<void(int width, int height)> resized;  // in frame pixels
    };

    SdlEventTranslator(GLView* view, TextInput* input, Handlers handlers)
        : _view(view), _input(input), _handlers(std::move(handlers)) {}

    // Frame pixels per window coordinate (high-density displays).
    void setPixelScale(float sx, float sy) {
        _scaleX = sx;
        _scaleY = sy;
    }
    void setFrameSize(const Size& frame) { _frame = frame; }
    void setView(GLView* view) { _view = view; }

    void handle(const SDL_Event& event);
    bool isInBackground() const { return _background; }
    int getFingerId(SDL_FingerID finger) const;
    // For platforms that learn of it outside SDL's queue (the browser's page visibility); repeats do nothing.
    void enterBackground();
    void enterForeground();

private:
    void touch(int phase, int id, float x, float y);
    int idForNewFinger(SDL_FingerID finger);

    GLView* _view;
    TextInput* _input;
    Handlers _handlers;
    float _scaleX = 1.f, _scaleY = 1.f;
    Size _frame;
    bool _mouseDown = false;
    bool _background = false;
    std::map<SDL_FingerID, int> _fingers;
};

}  // namespace eng

#include "backend/sdl/SdlEventTranslator.h"

#include "eng/base/EventKeyboard.h"
#include "eng/base/GLView.h"
#include "eng/platform/TextInput.h"

namespace eng {

namespace {
enum Phase { Began, Moved, Ended, Cancelled };
}

void SdlEventTranslator::touch(int phase, int id, float x, float y) {
    if (!_view) return;
    int ids[1] = {id};
    float xs[1] = {x}, ys[1] = {y};
    switch (phase) {
        case Began:
            _view->handleTouchesBegin(1, ids, xs, ys);
            break;
        case Moved:
            _view->handleTouchesMove(1, ids, xs, ys);
            break;
        case Ended:
            _view->handleTouchesEnd(1, ids, xs, ys);
            break;
        default:
            _view->handleTouchesCancel(1, ids, xs, ys);
            break;
    }
}

// Gives the smallest id from 1 up that no finger holds: with 1 and 3 in use, the loop rejects 1
// and stops at 2. Ids thus stay small, whereas SDL's own finger ids can be large.
int SdlEventTranslator::idForNewFinger(SDL_FingerID finger) {
    int id = 1;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& entry : _fingers) taken = taken || entry.second == id;
        if (!taken) break;
    }
    _fingers[finger] = id;
    return id;
}

int SdlEventTranslator::getFingerId(SDL_FingerID finger) const {
    auto it = _fingers.find(finger);
    return it == _fingers.end() ? -1 : it->second;
}

void SdlEventTranslator::enterBackground() {
    if (_background) return;
    // The flag is set before the handler runs, so isInBackground already answers true inside it.
    // Minimising can bring both a focus loss and a minimise event, and only the first gets
    // through.
    _background = true;
    if (_handlers.background) _handlers.background();
}

void SdlEventTranslator::enterForeground() {
    if (!_background) return;
    _background = false;
    if (_handlers.foreground) _handlers.foreground();
}

void SdlEventTranslator::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            if (_handlers.quit) _handlers.quit();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || _mouseDown) break;
            _mouseDown = true;
            touch(Began, 0, e.button.x * _scaleX, e.button.y * _scaleY);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
            touch(Moved, 0, e.motion.x * _scaleX, e.motion.y * _scaleY);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !_mouseDown) break;
            _mouseDown = false;
            touch(Ended, 0, e.button.x * _scaleX, e.button.y * _scaleY);
            break;
        case SDL_FINGERDOWN: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || _fingers.count(e.tfinger.fingerId)) break;
            int id = idForNewFinger(e.tfinger.fingerId);
            touch(Began, id, e.tfinger.x * _frame.width, e.tfinger.y * _frame.height);
            break;
        }
        case SDL_FINGERMOTION: {
            int id = getFingerId(e.tfinger.fingerId);
            if (id > 0) touch(Moved, id, e.tfinger.x * _frame.width, e.tfinger.y * _frame.height);
            break;
        }
        case SDL_FINGERUP: {
            int id = getFingerId(e.tfinger.fingerId);
            if (id <= 0) break;
            _fingers.erase(e.tfinger.fingerId);
            touch(Ended, id, e.tfinger.x * _frame.width, e.tfinger.y * _frame.height);
            break;
        }
        case SDL_TEXTINPUT:
            if (_input) _input->typeText(e.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool pressed = e.type == SDL_KEYDOWN;
            SDL_Keycode key = e.key.keysym.sym;
            // While a text field is open, Backspace and Return edit it instead of acting on the game.
            if (_input && _input->isOpen()) {
                if (pressed && key == SDLK_BACKSPACE) _input->pressBackspace();
                if (pressed && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) _input->pressReturn();
                if (pressed && key == SDLK_ESCAPE) _input->close(_input->getTarget());
                break;
            }
            if ((key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) && _view && !e.key.repeat)
                _view->handleKeyEvent(EventKeyboard::KeyCode::KEY_BACK, pressed);
            else if (key == SDLK_SPACE && _view && !e.key.repeat)
                _view->handleKeyEvent(EventKeyboard::KeyCode::KEY_SPACE, pressed);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    enterForeground();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (_handlers.resized) _handlers.resized(e.window.data1, e.window.data2);
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
            enterForeground();
            break;
        default:
            break;
    }
}

}  // namespace eng

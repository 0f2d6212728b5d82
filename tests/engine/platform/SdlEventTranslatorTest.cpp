/*
 * Feeds hand-built SDL events to the translator and checks what reaches the engine's side: touch
 * and key listeners on the Director's dispatcher, the background, foreground and quit callbacks,
 * and an open text field. The fixture wires all of these in SetUp, and its listeners append to
 * `seen` or raise counters. A test therefore only calls handle() and reads the fields. They are
 * read right after the call, with no frame in between, so translation and dispatch have to finish
 * inside handle(). No SDL window or event queue takes part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/sdl/SdlEventTranslator.h"
#include "eng/base/Director.h"
#include "eng/base/EventDispatcher.h"
#include "eng/base/EventListenerKeyboard.h"
#include "eng/base/EventListenerTouchAllAtOnce.h"
#include "eng/base/GLView.h"
#include "eng/base/Touch.h"
#include "eng/platform/TextInput.h"

using namespace eng;

namespace {

// One touch as a listener saw it. The values are copied out because the checks run after later
// events, when the Touch itself may have moved on.
struct Seen {
    std::string what;
    int id;
    Vec2 at;
};

class SdlEventTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = GLView::createWithFrameSize({540, 960});
        view->setDesignResolutionSize(270, 480, ResolutionPolicy::SHOW_ALL);  // two pixels per point
        Director::getInstance()->setOpenGLView(view);
        auto* touches = EventListenerTouchAllAtOnce::create();
        // Builds one listener per phase. `what` is captured as a pointer, which is fine only
        // because the callers pass string literals. A report with several touches adds one entry
        // for each.
        auto log = [this](const char* what) {
            return [this, what](const std::vector<Touch*>& list, Event*) {
                for (Touch* t : list) seen.push_back({what, t->getId(), t->getLocation()});
            };
        };
        touches->onTouchesBegan = log("began");
        touches->onTouchesMoved = log("moved");
        touches->onTouchesEnded = log("ended");
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](EventKeyboard::KeyCode code, Event*) {
            if (code == EventKeyboard::KeyCode::KEY_BACK) ++backPresses;
        };
        auto* dispatcher = Director::getInstance()->getEventDispatcher();
        dispatcher->addEventListenerWithFixedPriority(touches, 1);
        dispatcher->addEventListenerWithFixedPriority(keys, 1);
        SdlEventTranslator::Handlers handlers;
        handlers.background = [this] { ++backgrounds; };
        handlers.foreground = [this] { ++foregrounds; };
        handlers.quit = [this] { quit = true; };
        translator = std::make_unique<SdlEventTranslator>(view, &input, handlers);
        translator->setFrameSize({540, 960});
    }
    // The Director is a singleton that outlives the fixture, while the listeners and handlers
    // capture `this`, so it is reset after each test.
    void TearDown() override { Director::getInstance()->reset(); }

    // Motion and button events keep their position in different members of the SDL union, so the
    // type decides which one is filled. `motion.state` stays 0 even during a drag: the "moved"
    // report has to come from remembering the earlier button-down.
    static SDL_Event mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // SDL gives finger positions as fractions of the window with y downwards, so 0.5, 0.5 is pixel
    // (270, 480) and design point (135, 240).
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        return e;
    }
    static SDL_Event window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }

    GLView* view = nullptr;
    TextInput input;
    std::unique_ptr<SdlEventTranslator> translator;
    std::vector<Seen> seen;
    int backPresses = 0, backgrounds = 0, foregrounds = 0;
    bool quit = false;
};

TEST_F(SdlEventTranslatorTest, MouseBecomesTouchZeroInDesignPoints) {
    translator->handle(mouse(SDL_MOUSEMOTION, 10, 10));  // no button held: nothing
    translator->handle(mouse(SDL_MOUSEBUTTONDOWN, 100, 960));
    translator->handle(mouse(SDL_MOUSEMOTION, 140, 900));
    translator->handle(mouse(SDL_MOUSEBUTTONUP, 140, 900));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].what, "began");
    EXPECT_EQ(seen[0].id, 0);
    EXPECT_EQ(seen[0].at, Vec2(50, 0)) << "window bottom is design y 0";
    EXPECT_EQ(seen[1].what, "moved");
    // Halved and flipped: x is 140 / 2 = 70 and y is (960 - 900) / 2 = 30.
    EXPECT_EQ(seen[1].at, Vec2(70, 30));
    EXPECT_EQ(seen[2].what, "ended");
}

TEST_F(SdlEventTranslatorTest, EachFingerKeepsItsOwnIdAndTouchMouseEventsAreIgnored) {
    translator->handle(finger(SDL_FINGERDOWN, 1001, 0.5f, 0.5f));
    translator->handle(finger(SDL_FINGERDOWN, 2002, 0.25f, 0.75f));
    // SDL can also send a mouse event for a touch, marked with this device id. Unless it is
    // dropped, one finger would show up as touch 0 as well.
    SDL_Event synthetic = mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    translator->handle(synthetic);
    translator->handle(finger(SDL_FINGERUP, 1001, 0.5f, 0.5f));
    translator->handle(finger(SDL_FINGERMOTION, 2002, 0.5f, 0.75f));
    translator->handle(finger(SDL_FINGERDOWN, 3003, 0.1f, 0.1f));
    translator->handle(finger(SDL_FINGERUP, 4004, 0.1f, 0.1f));  // never went down
    // Two began, one ended, one moved and one began. The synthetic click and the lifting of
    // unknown finger 4004 add nothing.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].id, 1);
    EXPECT_EQ(seen[0].at, Vec2(135, 240));
    EXPECT_EQ(seen[1].id, 2);
    EXPECT_EQ(seen[2].what, "ended");
    EXPECT_EQ(seen[2].id, 1);
    EXPECT_EQ(seen[3].what, "moved");
    EXPECT_EQ(seen[3].id, 2);
    EXPECT_EQ(seen[4].id, 1) << "a freed id is given to the next finger";
}

TEST_F(SdlEventTranslatorTest, BackKeysLifecycleAndQuit) {
    // No text field is open in `input`, so Backspace counts as a back key here; the typing test
    // covers the other case.
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK}) translator->handle(key(SDL_KEYDOWN, k));
    translator->handle(key(SDL_KEYDOWN, SDLK_a));
    EXPECT_EQ(backPresses, 3);

    translator->handle(window(SDL_WINDOWEVENT_MINIMIZED));
    translator->handle(window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_EQ(backgrounds, 1) << "once per trip to the background";
    EXPECT_TRUE(translator->isInBackground());
    // Restoring and regaining focus both belong to one return, so the second event must find the
    // translator already in the foreground.
    translator->handle(window(SDL_WINDOWEVENT_RESTORED));
    translator->handle(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(foregrounds, 1);

    SDL_Event q{};
    q.type = SDL_QUIT;
    translator->handle(q);
    EXPECT_TRUE(quit);
}

struct Field : TextInputTarget {
    std::string text;
    int returns = 0, closed = 0;
    void insertText(const std::string& s) override { text += s; }
    // pop_back() on an empty string is undefined, hence the check. It removes one byte, which is
    // one character for the ASCII text used here.
    void deleteBackward() override {
        if (!text.empty()) text.pop_back();
    }
    void returnPressed() override { ++returns; }
    void inputClosed() override { ++closed; }
};

TEST_F(SdlEventTranslatorTest, TypingGoesToTheOpenFieldAndBackspaceEditsIt) {
    // The field lives on the test's stack but `input` belongs to the fixture. The Escape at the
    // end closes it, so no target is open once the field is destroyed.
    Field field;
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof typed.text.text, "ab");
    translator->handle(typed);
    EXPECT_EQ(field.text, "") << "nothing is open";
    input.open(&field);
    translator->handle(typed);
    translator->handle(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    translator->handle(key(SDL_KEYDOWN, SDLK_RETURN));
    EXPECT_EQ(field.text, "a");
    EXPECT_EQ(field.returns, 1);
    EXPECT_EQ(backPresses, 0) << "backspace edits the field instead of going back";
    translator->handle(key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_EQ(field.closed, 1);
    EXPECT_FALSE(input.isOpen());
}

}  // namespace

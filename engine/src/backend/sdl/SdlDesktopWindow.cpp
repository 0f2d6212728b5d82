// The SDL desktop window: window, SDL_Renderer backend that presents each frame, the event translator, the
// system text input and clipboard, and the run loop.
#include <SDL.h>

#include <algorithm>

#include "backend/sdl/SdlEventTranslator.h"
#include "backend/sdl/SdlGeometry.h"
#ifdef __EMSCRIPTEN__
#include "backend/web/WebPage.h"
#endif
#include "eng/audio/AudioEngine.h"
#include "eng/base/Application.h"
#include "eng/base/Director.h"
#include "eng/base/GLView.h"
#include "eng/base/SaveWriter.h"
#include "eng/platform/Clipboard.h"
#include "eng/platform/DesktopWindow.h"
#include "eng/platform/TextInput.h"
#include "eng/render/RenderBackend.h"
#include "eng/scene/StatsOverlay.h"

namespace eng {

namespace {

// Opens an SDL window and ties the engine to it. DesktopWindow::open creates the SDL objects and
// hands them to SdlDesktopWindow, which registers its render backend and text input with the
// engine's shared instances. Each step then polls events through the translator, measures the
// elapsed time, refreshes the view transform and runs the director. Size changes and background
// switches come back from the translator through the handlers. Frame sizes are in renderer pixels,
// which may differ from window coordinates.
class WindowRenderBackend : public RenderBackend {
public:
    explicit WindowRenderBackend(SDL_Renderer* renderer) : _renderer(renderer), _geometry(renderer) {}

    void beginFrame(const Color4B& c) override {
        resetCounters();
        _geometry.clear(c);
    }
    void drawTriangles(Texture2D* texture, const BlendFunc& blend, GrayMode gray, const Vertex* vertices,
                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) override {
        countDraw(vertexCount);
        _geometry.draw(texture, blend, gray, vertices, vertexCount, indices, indexCount, getViewTransform());
    }
    void setScissor(const Rect* rect) override { _geometry.setScissor(rect, getViewTransform()); }
    void endFrame() override { SDL_RenderPresent(_renderer); }
    Size getTargetSize() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }

private:
    SDL_Renderer* _renderer;
    SdlGeometry _geometry;
};

// SDL delivers SDL_TEXTINPUT events only between these two calls, and on phones they also show and
// hide the on-screen keyboard.
class SdlTextInput : public TextInput {
protected:
    void onOpen() override { SDL_StartTextInput(); }
    void onClose() override { SDL_StopTextInput(); }
};

class SdlDesktopWindow : public DesktopWindow {
public:
    SdlDesktopWindow(SDL_Window* window, SDL_Renderer* renderer)
        : _window(window),
          _renderer(renderer),
          _backend(std::make_unique<WindowRenderBackend>(renderer)),
          _translator(nullptr, &_textInput, handlers()) {
        SDL_StopTextInput();  // SDL starts with text input on; the keyboard opens only for edit boxes
        TextInput::setInstance(&_textInput);
        Director* director = Director::getInstance();
        if (!director->getOpenGLView()) director->setOpenGLView(GLView::createWithFrameSize(pixelSize()));
        director->setRenderBackend(_backend.get());
        _translator.setView(director->getOpenGLView());
        resized();
        _last = SDL_GetPerformanceCounter();
#ifdef __EMSCRIPTEN__
        setClipboardWriter(webpage::copyText);
        webpage::install({[this] { _translator.enterBackground(); }, [this] { _translator.enterForeground(); },
                          [] {
                              if (GLView* view = Director::getInstance()->getOpenGLView()) {
                                  view->handleKeyEvent(EventKeyboard::KeyCode::KEY_BACK, true);
                                  view->handleKeyEvent(EventKeyboard::KeyCode::KEY_BACK, false);
                              }
                          }});
#else
        setClipboardWriter([](const std::string& text, ClipboardDone done) {
            const bool copied = SDL_SetClipboardText(text.c_str()) == 0;
            if (done) done(copied ? ClipboardOutcome::Copied : ClipboardOutcome::Failed);
        });
#endif
    }

    ~SdlDesktopWindow() override {
        Director* director = Director::getInstance();
        if (director->getRenderBackend() == _backend.get()) director->setRenderBackend(nullptr);
        if (TextInput::getInstance() == &_textInput) TextInput::setInstance(nullptr);
        setClipboardWriter(nullptr);
        _backend.reset();
        SDL_DestroyRenderer(_renderer);
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool pollEvents() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) _translator.handle(event);
        return !_quit;
    }

    // Runs one frame. It returns false after a quit event or once the director has ended, whether
    // before or during this frame, and that ends the run loop.
    bool step() override {
        if (!pollEvents()) return false;
        Director* director = Director::getInstance();
        if (director->isEnded()) return false;
        // The first frame measures from the constructor, later ones from the previous step. The
        // division is done in double, since a float would lose precision on large tick counts.
        Uint64 now = SDL_GetPerformanceCounter();
        float dt =
            static_cast<float>(static_cast<double>(now - _last) / static_cast<double>(SDL_GetPerformanceFrequency()));
        _last = now;
        updateView();
        StatsOverlay::syncWithDirector();
        director->mainLoop(std::min(dt, 0.25f));  // a long stall (a debugger, a drag) must not leap the game
        return !director->isEnded();
    }

    int run() override {
#ifdef __EMSCRIPTEN__
        // The page owns the loop: frames come with its animation frames and run on after this returns.
        webpage::runMainLoop([this] { return step(); });
        return 0;
#else
        Director* director = Director::getInstance();
        while (step()) {
            double interval = director->getAnimationInterval();
            // _last is the start of the frame just run, so this is the frame's cost: with an
            // interval of 16.6 ms and 5 ms spent, the loop sleeps 11 ms. In the background it
            // sleeps 50 ms per step, whatever the interval.
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - _last) / SDL_GetPerformanceFrequency();
            if (_translator.isInBackground())
                SDL_Delay(50);
            else if (spent < interval)
                SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
        }
        return 0;
#endif
    }

    Size getFrameSize() const override { return pixelSize(); }
    RenderBackend* getRenderBackend() override { return _backend.get(); }
    bool isInBackground() const override { return _translator.isInBackground(); }
    std::string getVideoDriver() const override {
        // SDL returns null when no video driver is initialised, and a std::string must not be
        // built from null.
        const char* name = SDL_GetCurrentVideoDriver();
        return name ? name : "";
    }

private:
    SdlEventTranslator::Handlers handlers() {
        SdlEventTranslator::Handlers h;
        h.quit = [this] { _quit = true; };
        h.resized = [this](int, int) { resized(); };
        // With an Application, its own callback decides what to pause; without one, animation and
        // sound are stopped here. The save flush follows in both cases, after the callback has
        // run.
        h.background = [] {
            if (Application* app = Application::getInstance()) {
                app->applicationDidEnterBackground();
            } else {
                Director::getInstance()->stopAnimation();
                AudioEngine::getInstance()->pauseBackgroundMusic();
                AudioEngine::getInstance()->pauseAllEffects();
            }
            // A phone may kill a backgrounded app without warning.
            SaveWriter::getInstance()->flush();
        };
        h.foreground = [] {
            if (Application* app = Application::getInstance()) {
                app->applicationWillEnterForeground();
            } else {
                Director::getInstance()->startAnimation();
                AudioEngine::getInstance()->resumeBackgroundMusic();
                AudioEngine::getInstance()->resumeAllEffects();
            }
        };
        return h;
    }

    Size pixelSize() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }

    void resized() {
        Size pixels = pixelSize();
        int ww = 0, wh = 0;
        SDL_GetWindowSize(_window, &ww, &wh);
        // Mouse events come in window coordinates: with a window 800 wide and 1600 pixels across,
        // the scale is 2, so x = 100 becomes 200. A window size of zero falls back to 1 to avoid
        // dividing by it.
        _translator.setPixelScale(ww > 0 ? pixels.width / ww : 1.f, wh > 0 ? pixels.height / wh : 1.f);
        _translator.setFrameSize(pixels);
        if (GLView* view = Director::getInstance()->getOpenGLView()) view->setFrameSize(pixels);
        updateView();
    }

    // The design resolution may change at any time (the game sets it at start-up).
    void updateView() {
        // The translator gets the Director's current view each time, so input and drawing both
        // follow if that view is replaced.
        if (GLView* view = Director::getInstance()->getOpenGLView()) {
            _translator.setView(view);
            _backend->setViewTransform(RenderBackend::designView(view->getViewportRect(), view->getScaleX()));
        }
    }

    SDL_Window* _window;
    SDL_Renderer* _renderer;
    std::unique_ptr<WindowRenderBackend> _backend;
    SdlTextInput _textInput;
    SdlEventTranslator _translator;
    Uint64 _last = 0;
    bool _quit = false;
};

}  // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::open(const Options& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return nullptr;
    // SDL can mirror mouse events as touches and touches as mouse events, and one press would then
    // arrive twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::max(1, options.width), std::max(1, options.height), flags);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Tries a hardware renderer with vertical sync first, then the software one, which SdlGeometry
    // recognises and serves with fixed blend modes.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<SdlDesktopWindow>(window, renderer);
}

}  // namespace eng

// Whole-program figures of the board. Start-up: from nothing to the first frame of the board drawn offscreen
// (configuration, skeletons, board, one frame), each run in a fresh child process, against a child that only
// makes the director and the offscreen surface and draws one empty frame (target under 300 ms). Mid-battle
// frames: greedy games played by the autoplay, every frame of a turn and its battle timed alone headless (no
// backend: update, actions, schedules and the visit, nothing drawn; target median under 1 ms), and after every
// tenth of them one frame drawn by the offscreen backend at 1080 x 1920 (its total, with draw calls); against
// the frames of the same games between turns, when the board is at rest, and an empty scene's frame.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Autoplay.h"
#include "Targets.h"
#include "eng/base/Director.h"
#include "eng/base/GLView.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/scene/Scene.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.f / 60.f;
const eng::Size kDesign(640.f, 1136.f);
const eng::Size kPhone(1080.f, 1920.f);

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Draws through `backend` at the phone's size from now on.
void drawOffscreen(eng::OffscreenRenderBackend& backend) {
    eng::Director* director = eng::Director::getInstance();
    eng::GLView* view = director->getOpenGLView();
    view->setFrameSize(kPhone);
    view->setDesignResolutionSize(kDesign.width, kDesign.height, eng::ResolutionPolicy::SHOW_ALL);
    backend.setViewTransform(eng::RenderBackend::designView(view->getViewportRect(), view->getScaleX()));
    director->setRenderBackend(&backend);
}

// Milliseconds that `work` takes in a fresh child process; a negative figure when the child failed.
template <typename Work>
double inChild(Work work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const double ms = work();
        ssize_t ignored = write(pipeEnds[1], &ms, sizeof ms);
        (void)ignored;
        _exit(0);
    }
    close(pipeEnds[1]);
    double ms = -1;
    if (read(pipeEnds[0], &ms, sizeof ms) != sizeof ms) ms = -1;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return ms;
}

void BM_StartUpToFirstBoardFrame(benchmark::State& state) {
    std::vector<double> game, empty;
    for (auto _ : state) {
        const double ms = inChild([] {
            const Clock::time_point t0 = Clock::now();
            HeadlessGame headless;
            std::string error;
            if (!headless.start(BRK_ASSETS_DIR, "", &error)) return -1.0;
            eng::OffscreenRenderBackend backend(static_cast<int>(kPhone.width), static_cast<int>(kPhone.height));
            drawOffscreen(backend);
            eng::Director::getInstance()->mainLoop(kDt);
            const double elapsed = millisSince(t0);
            eng::Director::getInstance()->setRenderBackend(nullptr);
            return elapsed;
        });
        const double baseline = inChild([] {
            const Clock::time_point t0 = Clock::now();
            eng::Director* director = eng::Director::getInstance();
            director->reset();
            director->setOpenGLView(eng::GLView::createWithFrameSize(kPhone));
            eng::OffscreenRenderBackend backend(static_cast<int>(kPhone.width), static_cast<int>(kPhone.height));
            drawOffscreen(backend);
            director->runWithScene(eng::Scene::create());
            director->mainLoop(kDt);
            const double elapsed = millisSince(t0);
            director->setRenderBackend(nullptr);
            return elapsed;
        });
        if (ms < 0 || baseline < 0) {
            state.SkipWithError("a start-up child failed");
            return;
        }
        game.push_back(ms);
        empty.push_back(baseline);
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["startup_ms"] = median(game);
    state.counters["empty_start_ms"] = median(empty);
    state.counters["startup_over_empty"] = median(game) / median(empty);
}

std::vector<double> emptyFrames(size_t frames) {
    eng::Director* director = eng::Director::getInstance();
    director->replaceScene(eng::Scene::create());
    director->mainLoop(kDt);
    std::vector<double> micros;
    for (size_t i = 0; i < frames; ++i) {
        const Clock::time_point t0 = Clock::now();
        director->mainLoop(kDt);
        micros.push_back(millisSince(t0) * 1e3);
    }
    return micros;
}

void BM_BoardFramesMidBattle(benchmark::State& state) {
    constexpr size_t kFrames = 3000, kPhoneEvery = 10;
    double board = 0, calm = 0, empty = 0, phone = 0, phoneEmpty = 0, drawCalls = 0;
    for (auto _ : state) {
        AutoplayOptions options;
        options.games = 1;
        options.seed = 7;
        options.policy = "greedy";
        Autoplay autoplay(options);
        std::string error;
        if (!autoplay.start(BRK_ASSETS_DIR, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        eng::Director* director = eng::Director::getInstance();
        eng::OffscreenRenderBackend backend(static_cast<int>(kPhone.width), static_cast<int>(kPhone.height));
        drawOffscreen(backend);
        director->setRenderBackend(nullptr);
        // Every tenth frame of a battle is followed by one drawn at the phone's size.
        std::vector<double> nullFrames, calmFrames, phoneFrames, calls;
        bool drawing = false;
        size_t battles = 0;
        autoplay.getPlayer()->setFrameObserver([&](double us, bool battle) {
            if (drawing) {
                phoneFrames.push_back(us);
                calls.push_back(backend.getDrawCalls());
                director->setRenderBackend(nullptr);
                drawing = false;
            } else if (!battle) {
                calmFrames.push_back(us);
            } else if (nullFrames.size() < kFrames) {
                nullFrames.push_back(us);
                if (++battles % kPhoneEvery == 0) {
                    director->setRenderBackend(&backend);
                    drawing = true;
                }
            }
        });
        while (nullFrames.size() < kFrames) autoplay.playGame();
        autoplay.getPlayer()->setFrameObserver({});
        director->setRenderBackend(nullptr);
        board = median(nullFrames);
        calm = median(calmFrames);
        phone = median(phoneFrames);
        drawCalls = median(calls);
        empty = median(emptyFrames(kFrames));
        director->setRenderBackend(&backend);
        phoneEmpty = median(emptyFrames(kFrames / kPhoneEvery));
        director->setRenderBackend(nullptr);
        state.SetIterationTime(board * 1e-6);
    }
    state.counters["frame_us"] = board;
    state.counters["calm_frame_us"] = calm;
    state.counters["frame_over_calm"] = board / calm;
    state.counters["empty_frame_us"] = empty;
    state.counters["frame_over_empty"] = board / empty;
    state.counters["phone_frame_us"] = phone;
    state.counters["phone_empty_frame_us"] = phoneEmpty;
    state.counters["phone_over_empty"] = phone / phoneEmpty;
    state.counters["phone_draw_calls"] = drawCalls;
}

}  // namespace

BENCHMARK(BM_StartUpToFirstBoardFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardFramesMidBattle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
    return benchtarget::run(argc, argv, [](const MedianReporter& r) {
        using benchtarget::On;
        const std::string start = "BM_StartUpToFirstBoardFrame", frames = "BM_BoardFramesMidBattle";
        if (r.counters.count(start))
            benchtarget::print("Start-up to the first drawn board frame, offscreen (ms); beside: an empty start",
                               r.counter(start, "startup_ms"), r.counter(start, "empty_start_ms"), On::Ours, "<", 300);
        if (!r.counters.count(frames)) return;
        benchtarget::print("Board frame mid-battle, headless (us); beside: the board at rest",
                           r.counter(frames, "frame_us"), r.counter(frames, "calm_frame_us"), On::Ours, "<", 1000);
        benchtarget::show("Board frame mid-battle, offscreen 1080 x 1920 (us); beside: an empty scene",
                          r.counter(frames, "phone_frame_us"), r.counter(frames, "phone_empty_frame_us"));
        benchtarget::show("Draw calls a frame mid-battle, offscreen", r.counter(frames, "phone_draw_calls"), 0);
    });
}

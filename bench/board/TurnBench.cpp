// A whole board turn (doMove, endTurn and the closing onEndTurn with its spawn and loss checks) on random boards
// with the built configuration, driven through the action system without drawing frames, against a plain
// 20-cell array doing the same slide-and-join scan plus a spawn. Reported in one run: main-thread moves per
// second of each and full_over_bare (targets: at least 50,000 full moves per second, at most 20x the bare scan).
// The end-of-turn save goes to a folder inside the real writable folder with fsync on, through the save writer;
// beside the main thread's figures: the writer's busy time and writes per turn, the main thread's file calls per
// turn (target 0), and what one synchronous crash-safe replace of the file costs on that disk.
// Between batches, untimed frames let the join effects finish and leave.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "board/BRKBackend.h"
#include "data/entry.h"
#include "eng/actions/ActionManager.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/base/GLView.h"
#include "eng/base/SaveWriter.h"
#include "eng/scene/Scene.h"
#include "net/SuperManager.h"
#include "services/ConfigManager.h"
#include "services/ResourceManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// --- the bare scan: one int per cell, kind | group << 8 | tier << 16 | locked << 17, 0 = empty -----------

constexpr int kEmpty = -1;

struct BareBoard {
    int cells[20];

    static int tile(int kind) {
        static const int groups[12] = {0, 1, 2, 3, 4, 1, 1, 2, 2, 3, 4, 0};
        const int item = kind >= 5 ? 1 : 0;
        const int locked = kind == 9 || kind == 11 ? 1 : 0;
        return kind | groups[kind] << 8 | item << 16 | locked << 17;
    }
    static int group(int t) { return (t >> 8) & 0xFF; }
    static bool isMain(int t) { return !((t >> 16) & 1); }
    static bool locked(int t) { return (t >> 17) & 1; }

    void reset() {
        for (int& c : cells) c = kEmpty;
        for (int n = 0; n < 6; ++n) cells[lrand48() % 20] = tile(static_cast<int>(lrand48() % 12));
    }

    // Returns whether anything moved.
    bool move(int d) {
        const bool horizontal = d >= 2;
        const int lines = horizontal ? 4 : 5, length = horizontal ? 5 : 4;
        const int start = (d == 0 || d == 3) ? length - 1 : 0, step = start == 0 ? 1 : -1;
        bool moved = false;
        int run[5], runPos[5];
        for (int line = 0; line < lines; ++line) {
            int target = start, n = 0;
            auto cell = [&](int pos) { return horizontal ? pos * 4 + line : line * 4 + pos; };
            auto flush = [&] {
                if (!n) return;
                int main = -1;
                for (int i = n - 1; i >= 0 && main < 0; --i)
                    if (isMain(run[i])) main = i;
                if (main < 0 || n == 1) {
                    for (int i = 0; i < n; ++i, target += step) {
                        cells[cell(target)] = run[i];
                        moved |= runPos[i] != target;
                    }
                } else {
                    cells[cell(target)] = run[main];
                    moved = true;
                    target += step;
                }
                n = 0;
            };
            for (int k = 0, pos = start; k < length; ++k, pos += step) {
                int t = cells[cell(pos)];
                if (t == kEmpty) continue;
                cells[cell(pos)] = kEmpty;
                if (locked(t)) {
                    flush();
                    target = pos;
                } else if (n && group(run[n - 1]) != group(t)) {
                    flush();
                }
                run[n] = t;
                runPos[n++] = pos;
            }
            flush();
        }
        return moved;
    }

    void spawn() {
        const long r1 = lrand48(), r2 = lrand48();
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 4; ++j) {
                int c = static_cast<int>((i + r1) % 5) * 4 + static_cast<int>((j + r2) % 4);
                if (cells[c] == kEmpty) {
                    cells[c] = tile(static_cast<int>(lrand48() % 12));
                    return;
                }
            }
        reset();
    }
};

// --- the real board, headless ------------------------------------------------------------------------------

struct Headless {
    eng::Director* director;
    BRKBackend* board;

    Headless() {
        // A fresh folder on the disk of the real writable folder, so the save pays its real fsync latency.
        eng::FileUtils* files = eng::FileUtils::getInstance();
        files->setWritablePath("");
        std::string pattern = files->getWritablePath() + "bench-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern + "/";
        setenv("SDL_AUDIODRIVER", "brk-no-such-driver", 1);
        files->setWritablePath(folder);
        files->addSearchPath(BRK_ASSETS_DIR, true);
        director = eng::Director::getInstance();
        director->reset();
        director->setOpenGLView(eng::GLView::createWithFrameSize(eng::Size(640.f, 960.f)));
        director->runWithScene(eng::Scene::create());
        director->mainLoop(0.f);
        entry::_scale = 1.f;
        entry::_screenSize = eng::Size(640.f, 960.f);
        hub = new SuperManager();
        hub->loadConfig("BRKDATA");
        hub->setSound(false);
        BRKBackend::preload();
        bool loaded = false;
        ResourceManager::getInstance()->start([&loaded] { loaded = true; });
        for (int i = 0; i < 20000 && !loaded; ++i) {
            director->mainLoop(0.f);
            usleep(1000);
        }
        board = BRKBackend::create();
        board->retain();
        director->getRunningScene()->addChild(board);
        board->start(false);
    }
    ~Headless() {
        eng::SaveWriter::getInstance()->flush();
        board->release();
        director->reset();
        std::filesystem::remove_all(folder);
    }

    // One legal turn; a lost game starts again.
    void turn() {
        const BRKBackend::Straight directions[] = {BRKBackend::Up, BRKBackend::Down, BRKBackend::Left,
                                                   BRKBackend::Right};
        const int first = static_cast<int>(lrand48() % 4);
        for (int k = 0; k < 4 && board->getStatus() == BRKBackend::Playing; ++k)
            board->doMove(directions[(first + k) % 4]);
        eng::ActionManager* actions = director->getActionManager();
        // endTurn after the move time, then the battle and the closing call with onEndTurn.
        for (int i = 0; i < 3 && board->getStatus() == BRKBackend::Resolving; ++i)
            actions->update(BRKBackend::kMoveTime + 0.01f);
        if (board->getStatus() != BRKBackend::Playing) {
            board->stopAllActions();
            board->start(false);
        }
        eng::AutoreleasePool::getInstance()->clear();
    }

    // Frames that let the effects of the last turns finish and leave (not timed).
    void settle() {
        for (int i = 0; i < 8; ++i) director->mainLoop(0.5f);
    }

    std::string folder;
    SuperManager* hub;
};

void BM_TurnAgainstBareScan(benchmark::State& state) {
    srand48(2026);
    Headless game;
    BareBoard bare;
    bare.reset();
    constexpr int kBatch = 256;
    // The first turns find the sounds and pictures on disk; a game preloads them before play.
    for (int i = 0; i < kBatch; ++i) game.turn();
    game.settle();

    eng::SaveWriter* writer = eng::SaveWriter::getInstance();
    writer->flush();
    const std::thread::id mainThread = std::this_thread::get_id();
    long mainThreadCalls = 0;
    eng::FileUtils::getInstance()->setDiskCallObserver([&](const std::string&) {
        if (std::this_thread::get_id() == mainThread) ++mainThreadCalls;
    });
    const eng::SaveWriter::Stats before = writer->getStats();
    double fullSeconds = 0, bareSeconds = 0;
    long moves = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) game.turn();
        auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            if (!bare.move(static_cast<int>(lrand48() % 4))) continue;
            bare.spawn();
        }
        benchmark::DoNotOptimize(bare.cells);
        auto t2 = Clock::now();
        const double full = std::chrono::duration<double>(t1 - t0).count();
        fullSeconds += full;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        moves += kBatch;
        state.SetIterationTime(full);
        game.settle();
    }
    eng::FileUtils::getInstance()->setDiskCallObserver({});
    writer->flush();
    const eng::SaveWriter::Stats after = writer->getStats();

    // What the main thread paid per save before the writer: one crash-safe replace with fsync.
    const std::string probe = game.folder + "replace-probe.dat";
    const char bytes[ConfigManager::kSaveSize] = {};
    auto s0 = Clock::now();
    constexpr int kProbes = 16;
    for (int i = 0; i < kProbes; ++i) eng::FileUtils::getInstance()->writeDataToFile(bytes, sizeof bytes, probe);
    const double replaceSeconds = std::chrono::duration<double>(Clock::now() - s0).count() / kProbes;

    state.counters["full_moves_per_s"] = moves / fullSeconds;
    state.counters["bare_moves_per_s"] = moves / bareSeconds;
    state.counters["full_over_bare"] = fullSeconds / bareSeconds;
    state.counters["main_file_calls_per_move"] = static_cast<double>(mainThreadCalls) / moves;
    state.counters["writer_ms_per_move"] = (after.busySeconds - before.busySeconds) * 1e3 / moves;
    state.counters["writes_per_move"] = static_cast<double>(after.written - before.written) / moves;
    state.counters["sync_replace_ms"] = replaceSeconds * 1e3;
}

}  // namespace

BENCHMARK(BM_TurnAgainstBareScan)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// A whole board turn (doMove, endTurn and the closing onEndTurn with its spawn and loss checks) on random boards
// with the built configuration, driven through the action system without drawing frames, against the same turn
// on the rules' plain data (the autoplay's model: slide, joins, item effects, line clears, battle, level, then a
// spawn), timed alternately in every batch. Targets: at most 15x the rules, at least 50,000 turns a second.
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

#include "BoardModel.h"
#include "Targets.h"
#include "board/BRKBackend.h"
#include "data/entry.h"
#include "eng/actions/ActionManager.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/base/GLView.h"
#include "eng/base/SaveWriter.h"
#include "eng/render/FontAliases.h"
#include "eng/scene/Scene.h"
#include "net/SuperManager.h"
#include "services/ConfigManager.h"
#include "services/ResourceManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// --- the floor: the same turn on the rules' plain data (the autoplay's model of the board) ------------------

struct RulesBoard {
    BoardModel model;

    void reset() {
        model = BoardModel();
        for (int n = 0; n < 6; ++n)
            model.cells[lrand48() % BoardModel::kCells] = {static_cast<int>(lrand48() % 12), true};
        model.numbers[BRKCharacter::Castle] = 1000;
    }
    // One legal turn: the first direction that moves, a tile spawned in a free cell; a lost game starts again.
    void turn() {
        const BRKBackend::Straight directions[] = {BRKBackend::Up, BRKBackend::Down, BRKBackend::Left,
                                                   BRKBackend::Right};
        const int first = static_cast<int>(lrand48() % 4);
        BoardModel::Turn result;
        bool moved = false;
        for (int k = 0; k < 4 && !moved; ++k) moved = model.swipe(directions[(first + k) % 4], &result);
        const int free = model.freeCells();
        if (free > 0) {
            int pick = static_cast<int>(lrand48() % free);
            for (BoardModel::Cell& cell : model.cells)
                if (cell.kind == BoardModel::kEmpty && pick-- == 0) cell = {static_cast<int>(lrand48() % 12), true};
        }
        if (!moved || result.castleDown || !model.hasMove()) reset();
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
        // The game's font names, as the program loads them at start-up.
        eng::FontAliases::getInstance()->loadFile(std::string(BRK_ASSETS_DIR) + "/fonts.json");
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

void BM_TurnAgainstRules(benchmark::State& state) {
    srand48(2026);
    Headless game;
    RulesBoard rules;
    rules.reset();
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
    double fullSeconds = 0, rulesSeconds = 0;
    long moves = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) game.turn();
        auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) rules.turn();
        benchmark::DoNotOptimize(rules.model.cells);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        const double full = std::chrono::duration<double>(t1 - t0).count();
        fullSeconds += full;
        rulesSeconds += std::chrono::duration<double>(t2 - t1).count();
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
    state.counters["full_us"] = fullSeconds * 1e6 / moves;
    state.counters["rules_us"] = rulesSeconds * 1e6 / moves;
    state.counters["main_file_calls_per_move"] = static_cast<double>(mainThreadCalls) / moves;
    state.counters["writer_ms_per_move"] = (after.busySeconds - before.busySeconds) * 1e3 / moves;
    state.counters["writes_per_move"] = static_cast<double>(after.written - before.written) / moves;
    state.counters["sync_replace_ms"] = replaceSeconds * 1e3;
}

}  // namespace

BENCHMARK(BM_TurnAgainstRules)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchtarget::run(argc, argv, [](const MedianReporter& r) {
        const std::string name = "BM_TurnAgainstRules";
        if (!r.counters.count(name)) return;
        using benchtarget::On;
        benchtarget::print("Whole board turn (us); floor: the same turn on the rules' plain data",
                           r.counter(name, "full_us"), r.counter(name, "rules_us"), On::Ratio, "<=", 15);
        benchtarget::print("Whole board turns a second", r.counter(name, "full_moves_per_s"), 0, On::Ours, ">=", 50000);
        benchtarget::print("Main-thread file calls per turn", r.counter(name, "main_file_calls_per_move"), 0, On::Ours,
                           "<=", 0);
    });
}

// Scrolling a 200-item grid by repeated flings, headless with the null renderer: the pooled grid view against
// the same grid with all 200 items built up front in a plain scroll view. Every iteration runs the pair, so each
// repetition reports the frame cost ratio (pooled_over_built) and the nodes the pooled grid creates per second
// of scrolling once warmed up (pooled_created_per_s, target 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "data/entry.h"
#include "eng/base/Director.h"
#include "eng/base/GLView.h"
#include "eng/scene/Label.h"
#include "eng/scene/LayerColor.h"
#include "eng/scene/Scene.h"
#include "widgets/NvGridAdapter.h"
#include "widgets/NvGridView.h"

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr int kItems = 200;
constexpr float kCell = 86, kRow = 62, kGap = 8;
constexpr eng::Size kView(290, 400);
constexpr int kWarmFrames = 600;
// A fling every this many frames: four quick moves of kFlingStep, then the release.
constexpr int kFlingPeriod = 90;
constexpr float kFlingStep = 60;

eng::Node* makeTile(int index) {
    eng::Node* tile = eng::Node::create();
    tile->setContentSize({kCell, kRow});
    tile->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    tile->addChild(eng::LayerColor::create({200, 120, 80, 255}, kCell, kRow));
    eng::Label* number = eng::Label::createWithSystemFont(std::to_string(index + 1), "Arial", 26);
    number->setPosition(kCell / 2, kRow / 2);
    number->setName("n");
    tile->addChild(number);
    return tile;
}

class Tiles : public NvGridAdapter {
public:
    eng::Node* getItemView(int index, eng::Node* reusable) override {
        eng::Node* tile = reusable;
        if (!tile) {
            tile = makeTile(index);
            ++created;
        } else {
            static_cast<eng::Label*>(tile->getChildByName("n"))->setString(std::to_string(index + 1));
        }
        return tile;
    }
    int getItemCount() override { return kItems; }
    float getItemWidth() override { return kCell; }
    float getGroupHeight(int) override { return kRow; }
    long created = 0;
};

// Flings back and forth through the model, as the view's touch handlers would.
class FlingScript {
public:
    explicit FlingScript(NvCalculator* model) : _model(model) {}
    void step(int frame) {
        entry::_currentTime += kDt;
        const int phase = frame % kFlingPeriod;
        if (phase == 0) {
            if (_model->getCurrentOffset() >= _model->getMaxOffset()) _direction = -1;
            if (_model->getCurrentOffset() <= _model->getMinOffset()) _direction = 1;
            _model->onDown();
        } else if (phase <= 4) {
            _model->onDrag(_direction * kFlingStep * phase);
        } else if (phase == 5) {
            _model->onUp(false);
        }
    }

private:
    NvCalculator* _model;
    float _direction = 1;
};

// Before anything is built: the reset drains the autorelease pool.
eng::Scene* freshScene() {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setOpenGLView(eng::GLView::createWithFrameSize({640, 960}));
    entry::_currentTime = 0;
    return eng::Scene::create();
}

struct Timing {
    double ns = 0;
    long frames = 0;
    long created = 0;
};

constexpr int kTimedFrames = 600;

// Runs the script on `view`, warming up first; `created` counts the nodes the adapter made, if any.
Timing run(NvScrollView* view, const long* created) {
    eng::Director* director = eng::Director::getInstance();
    FlingScript script(view);
    int frame = 0;
    for (; frame < kWarmFrames; ++frame) {
        script.step(frame);
        director->mainLoop(kDt);
    }
    const long warm = created ? *created : 0;
    using Clock = std::chrono::steady_clock;
    Timing timing;
    for (; timing.frames < kTimedFrames; ++timing.frames) {
        script.step(frame++);
        auto t0 = Clock::now();
        director->mainLoop(kDt);
        timing.ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    if (created) timing.created = *created - warm;
    return timing;
}

Timing runPooled() {
    Tiles tiles;
    eng::Scene* scene = freshScene();
    NvGridView* grid = NvGridView::create(&tiles, kView);
    grid->setItemPad(kGap, kGap)->setPadding(kGap, 0, kGap, 0);
    grid->setPosition(320, 480);
    scene->addChild(grid);
    eng::Director::getInstance()->runWithScene(scene);
    Timing timing = run(grid, &tiles.created);
    eng::Director::getInstance()->reset();
    return timing;
}

Timing runAllBuilt() {
    eng::Scene* scene = freshScene();
    const int columns = 3, rows = (kItems + columns - 1) / columns;
    const float length = rows * kRow + (rows - 1) * kGap + 2 * kGap;
    NvScrollView* view = NvScrollView::create(kView, length, true);
    view->setPosition(320, 480);
    const float step = kCell + (kView.width - columns * kCell) / (columns + 1);
    const float start = (kView.width - step * columns) / 2;
    for (int i = 0; i < kItems; ++i) {
        eng::Node* tile = makeTile(i);
        tile->setPosition(start + step * (i % columns + 0.5f),
                          length - kGap - (i / columns) * (kRow + kGap) - kRow / 2);
        view->getContent()->addChild(tile);
    }
    scene->addChild(view);
    eng::Director::getInstance()->runWithScene(scene);
    Timing timing = run(view, nullptr);
    eng::Director::getInstance()->reset();
    return timing;
}

void BM_PooledAgainstBuilt(benchmark::State& state) {
    Timing pooled, built;
    for (auto _ : state) {
        Timing p = runPooled();
        Timing b = runAllBuilt();
        pooled.ns += p.ns;
        pooled.frames += p.frames;
        pooled.created += p.created;
        built.ns += b.ns;
        built.frames += b.frames;
        state.SetIterationTime((p.ns + b.ns) * 1e-9);
    }
    const double pooledPerFrame = pooled.ns / static_cast<double>(pooled.frames);
    const double builtPerFrame = built.ns / static_cast<double>(built.frames);
    state.counters["pooled_ns_per_frame"] = pooledPerFrame;
    state.counters["built_ns_per_frame"] = builtPerFrame;
    state.counters["pooled_over_built"] = pooledPerFrame / builtPerFrame;
    state.counters["pooled_created_per_s"] = static_cast<double>(pooled.created) / (pooled.frames * kDt);
}
BENCHMARK(BM_PooledAgainstBuilt)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

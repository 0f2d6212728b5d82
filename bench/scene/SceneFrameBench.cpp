// Cost of one headless frame (actions + visit + render with the null backend) for a scene of N nodes, a third
// of them running a MoveBy/FadeTo loop, against two floors timed alternately with it in every iteration: a
// structure-of-arrays loop doing the same per-node work over the animated nodes (the tween, the opacity, the
// world transform under the group), the figure the targets are on (at most 6x at 10,000 nodes, 12x at 100,000),
// and a flat loop over N plain structs, shown beside. From the medians when repetitions ran.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Targets.h"
#include "eng/actions/Actions.h"
#include "eng/base/Director.h"
#include "eng/base/GLView.h"
#include "eng/scene/Scene.h"

using namespace eng;

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr float kHalf = 0.5f;  // each leg of the loop
const Vec2 kDelta(40.f, 10.f);
constexpr int kGroupSize = 100;  // nodes per parent: a tree two levels deep

// The same motion as the engine's RepeatForever(Sequence(Spawn(MoveBy, FadeTo), Spawn(MoveBy back, FadeTo back))).
struct FlatNode {
    Vec2 start, position;
    uint8_t opacity = 255;
    double elapsed = 0.0;
    bool animated = false;
    AffineTransform world;
};

class FlatWorld {
public:
    explicit FlatWorld(int n) : _nodes(n) {
        for (int i = 0; i < n; ++i) {
            _nodes[i].start = _nodes[i].position = Vec2(float(i % 640), float(i / 640));
            _nodes[i].animated = i % 3 == 0;
        }
    }
    void step(float dt) {
        for (FlatNode& node : _nodes) {
            if (!node.animated) continue;
            node.elapsed += dt;
            double phase = std::fmod(node.elapsed, 2.0 * kHalf);
            float t = float(phase < kHalf ? phase / kHalf : 2.0 - phase / kHalf);
            node.position = node.start + kDelta * t;
            node.opacity = uint8_t(std::lround(255.f + (128.f - 255.f) * t));
            node.world = AffineTransform{1.f, 0.f, 0.f, 1.f, node.position.x, node.position.y};
        }
        benchmark::DoNotOptimize(_nodes.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<FlatNode> _nodes;
};

// The same motion in arrays by animated node, the group's world transform applied to each.
class ArrayWorld {
public:
    explicit ArrayWorld(int n) {
        for (int i = 0; i < n; i += 3) {
            _startX.push_back(float(i % 640));
            _startY.push_back(float(i / 640));
            _group.push_back(i / kGroupSize);
        }
        const size_t count = _startX.size();
        _phase.assign(count, 0.f);
        _opacity.assign(count, 255);
        _worldX.assign(count, 0.f);
        _worldY.assign(count, 0.f);
        _groups.assign(size_t(n / kGroupSize + 1), AffineTransform::IDENTITY);
    }
    void step(float dt) {
        const size_t count = _startX.size();
        for (size_t i = 0; i < count; ++i) {
            // The loop's time, wrapped by one subtraction.
            float phase = _phase[i] + dt;
            phase = phase >= 2.f * kHalf ? phase - 2.f * kHalf : phase;
            _phase[i] = phase;
            const float t = phase < kHalf ? phase / kHalf : 2.f - phase / kHalf;
            const float x = _startX[i] + kDelta.x * t, y = _startY[i] + kDelta.y * t;
            _opacity[i] = uint8_t(255.f + (128.f - 255.f) * t + 0.5f);
            const AffineTransform& g = _groups[size_t(_group[i])];
            _worldX[i] = g.a * x + g.c * y + g.tx;
            _worldY[i] = g.b * x + g.d * y + g.ty;
        }
        benchmark::DoNotOptimize(_worldX.data());
        benchmark::DoNotOptimize(_worldY.data());
        benchmark::DoNotOptimize(_opacity.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<float> _startX, _startY, _worldX, _worldY, _phase;
    std::vector<uint8_t> _opacity;
    std::vector<int> _group;
    std::vector<AffineTransform> _groups;
};

void buildScene(int n) {
    Director* director = Director::getInstance();
    director->reset();
    director->setOpenGLView(GLView::createWithFrameSize(Size(640.f, 960.f)));
    Scene* scene = Scene::create();
    Node* group = nullptr;
    for (int i = 0; i < n; ++i) {
        if (i % kGroupSize == 0) {
            group = Node::create();
            scene->addChild(group);
        }
        Node* node = Node::create();
        node->setContentSize(Size(10.f, 10.f));
        node->setPosition(float(i % 640), float(i / 640));
        group->addChild(node);
        if (i % 3 == 0)
            node->runAction(RepeatForever::create(
                Sequence::create(Spawn::create(MoveBy::create(kHalf, kDelta), FadeTo::create(kHalf, 128)),
                                 Spawn::create(MoveBy::create(kHalf, -kDelta), FadeTo::create(kHalf, 255)))));
    }
    director->runWithScene(scene);
}

void BM_SceneFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    buildScene(n);
    Director* director = Director::getInstance();
    FlatWorld flat(n);
    ArrayWorld arrays(n);
    for (int i = 0; i < 10; ++i) {
        director->mainLoop(kDt);
        flat.step(kDt);
        arrays.step(kDt);
    }
    using Clock = std::chrono::steady_clock;
    double flatNs = 0.0, arraysNs = 0.0, engineNs = 0.0;
    long frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        flat.step(kDt);
        auto t1 = Clock::now();
        arrays.step(kDt);
        auto t2 = Clock::now();
        director->mainLoop(kDt);
        auto t3 = Clock::now();
        flatNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        arraysNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        engineNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
        ++frames;
    }
    state.counters["engine_us"] = engineNs / frames / 1e3;
    state.counters["arrays_us"] = arraysNs / frames / 1e3;
    state.counters["flat_us"] = flatNs / frames / 1e3;
    state.counters["ratio_to_arrays"] = engineNs / arraysNs;
    state.counters["ratio_to_flat"] = engineNs / flatNs;
    director->reset();
}
BENCHMARK(BM_SceneFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return benchtarget::run(argc, argv, [](const MedianReporter& r) {
        using benchtarget::On;
        const struct {
            int nodes;
            const char* what;
            double target;
        } sizes[] = {{1000, "1,000", 0}, {10000, "10,000", 6}, {100000, "100,000", 12}};
        for (const auto& size : sizes) {
            const std::string name = "BM_SceneFrame/" + std::to_string(size.nodes);
            if (!r.counters.count(name)) continue;
            const std::string what = std::string("Scene frame, ") + size.what + " nodes (us)";
            const double engine = r.counter(name, "engine_us");
            if (size.target > 0)
                benchtarget::print(what + "; floor: arrays of the animated nodes", engine, r.counter(name, "arrays_us"),
                                   On::Ratio, "<=", size.target);
            else
                benchtarget::show(what + "; floor: arrays of the animated nodes", engine, r.counter(name, "arrays_us"));
            benchtarget::show(what + "; beside: a flat loop over every node", engine, r.counter(name, "flat_us"));
        }
    });
}

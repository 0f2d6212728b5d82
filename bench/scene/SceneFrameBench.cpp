// Cost of one headless frame (actions + visit + render with the null backend) for a scene of N nodes, a third
// of them running a MoveBy/FadeTo loop, against a flat loop that moves N plain structs the same way in the
// same run. Prints, per size, the ratio to the flat loop (target at most 4x at 10,000 nodes) and the per-node
// cost relative to 10,000 nodes, from the medians when repetitions ran.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MedianReporter.h"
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
    for (int i = 0; i < 10; ++i) {
        director->mainLoop(kDt);
        flat.step(kDt);
    }
    using Clock = std::chrono::steady_clock;
    double flatNs = 0.0, engineNs = 0.0;
    long frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        flat.step(kDt);
        auto t1 = Clock::now();
        director->mainLoop(kDt);
        auto t2 = Clock::now();
        flatNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        engineNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        ++frames;
    }
    state.counters["engine_ns_per_node"] = engineNs / frames / n;
    state.counters["flat_ns_per_node"] = flatNs / frames / n;
    state.counters["ratio_to_flat"] = engineNs / flatNs;
    director->reset();
}
BENCHMARK(BM_SceneFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string base = "BM_SceneFrame/10000";
    if (!reporter.counters.count(base)) return 0;
    std::printf("\nnodes    engine/flat   per-node cost vs 10k nodes   (target at 10k: at most 4x)\n");
    for (int n : {1000, 10000, 100000}) {
        const std::string name = "BM_SceneFrame/" + std::to_string(n);
        if (!reporter.counters.count(name)) continue;
        const double ratio = reporter.counter(name, "ratio_to_flat");
        std::printf("%-8d %8.2fx     %8.2fx%s\n", n, ratio,
                    reporter.counter(name, "engine_ns_per_node") / reporter.counter(base, "engine_ns_per_node"),
                    n == 10000 ? (ratio <= 4 ? "   met" : "   MISSED") : "");
    }
    return 0;
}

// Skeleton throughput: 50 skeletons of 31 bones, every bone carrying a mesh weighted over it and its parent, each
// playing a looping curved animation; per frame the engine updates them (animation, bones, IK-free world
// transforms) and builds their draw commands (visit, command list, null backend). The baseline is the same
// work done by hand in a flat loop: bone world transforms from the same angles, then every weighted vertex
// transformed into a vertex array. The clipped case (argument 1) masks every skeleton with a square over its upper
// part, as exports mask a character's part: most triangles lie outside or inside it, a few across its edges; its
// baseline is the same unclipped flat loop. Counters: engine_over_loop (time ratio, target at most 2x),
// ns_per_vertex (engine time per mesh vertex posed), draw_calls per frame (one per atlas page is the target),
// vertices per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "Targets.h"
#include "eng/render/RenderBackend.h"
#include "eng/render/Renderer.h"
#include "eng/scene/Node.h"
#include "eng/scene/Texture2D.h"
#include "eng/skeleton/MeshAttachment.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "eng/skeleton/SkeletonJson.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBones = 31, kColumns = 4, kSkeletons = 50;
constexpr float kDt = 1.f / 60.f;

int parentOf(int bone) { return bone == 0 ? -1 : (bone - 1) / 2; }
float setupRotation(int bone) { return bone == 0 ? 90.f : static_cast<float>(bone % 5) * 12.f - 24.f; }

// A binary tree of bones, one 2 x kColumns-cell mesh per bone, weighted from the bone at its root to the parent
// at its tip; "wave" turns every bone 0 -> 20 -> 0 degrees over a second with eased curves. `clipped` puts a
// clipping square in front of the meshes, over x 30..60 along the root (which points up) and y -40..40.
std::string skeletonJson(bool clipped) {
    std::string bones, slots, skins, timelines;
    for (int b = 0; b < kBones; ++b) {
        std::string name = "b" + std::to_string(b);
        bones += std::string(b ? "," : "") + "{\"name\":\"" + name + "\"" +
                 (b ? ",\"parent\":\"b" + std::to_string(parentOf(b)) + "\",\"x\":12" : "") +
                 ",\"rotation\":" + std::to_string(setupRotation(b)) + ",\"length\":12}";
        slots +=
            std::string(b ? "," : "") + "{\"name\":\"" + name + "\",\"bone\":\"" + name + "\",\"attachment\":\"m\"}";
        std::string uvs, vertices, triangles;
        int other = b ? parentOf(b) : 0;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col <= kColumns; ++col) {
                float u = static_cast<float>(col) / kColumns, y = row ? 3.f : -3.f;
                uvs += std::string(uvs.empty() ? "" : ",") + std::to_string(u) + "," + std::to_string(row);
                vertices += std::string(vertices.empty() ? "" : ",") + "2," + std::to_string(b) + "," +
                            std::to_string(u * 12) + "," + std::to_string(y) + "," + std::to_string(1 - u) + "," +
                            std::to_string(other) + "," + std::to_string(u * 12 + 12) + "," + std::to_string(y) + "," +
                            std::to_string(u);
            }
        for (int col = 0; col < kColumns; ++col) {
            int a = col, c = col + kColumns + 1;
            for (int index : {a, c, c + 1, c + 1, a + 1, a})
                triangles += std::string(triangles.empty() ? "" : ",") + std::to_string(index);
        }
        skins += std::string(b ? "," : "") + "\"" + name + "\":{\"m\":{\"type\":\"mesh\",\"path\":\"part\",\"uvs\":[" +
                 uvs + "],\"vertices\":[" + vertices + "],\"triangles\":[" + triangles + "]}}";
        timelines += std::string(b ? "," : "") + "\"" + name +
                     "\":{\"rotate\":[{\"time\":0,\"angle\":0,\"curve\":[0.25,0,0.75,1]},"
                     "{\"time\":0.5,\"angle\":20,\"curve\":[0.25,0,0.75,1]},{\"time\":1,\"angle\":0}]}";
    }
    if (clipped) {
        slots = "{\"name\":\"clip\",\"bone\":\"b0\",\"attachment\":\"c\"}," + slots;
        skins += ",\"clip\":{\"c\":{\"type\":\"clipping\",\"vertices\":[30,-40,60,-40,60,40,30,40]}}";
    }
    return "{\"bones\":[" + bones + "],\"slots\":[" + slots + "],\"skins\":{\"default\":{" + skins +
           "}},\"animations\":{\"wave\":{\"bones\":{" + timelines + "}}}}";
}

// The same angle the animation gives bone b at `time` (eased between keys), for the baseline.
float animatedAngle(float time) {
    float t = std::fmod(time, 1.f);
    float f = t < 0.5f ? t * 2.f : (t - 0.5f) * 2.f;
    static const Curve eased = [] {
        Curve c(Curve::Kind::Bezier, 0.25f, 0.f, 0.75f, 1.f);
        c.prepare();
        return c;
    }();
    float e = eased.apply(f);
    return t < 0.5f ? 20.f * e : 20.f * (1.f - e);
}

struct Rig {
    RefPtr<Texture2D> page;
    RefPtr<Atlas> atlas;
    RefPtr<SkeletonData> data;
    explicit Rig(bool clipped) {
        std::vector<uint8_t> px(64 * 64 * 4, 255);
        page = Texture2D::createWithPixels(px.data(), 64, 64, false);
        atlas = Atlas::create("page.png\nsize: 64,64\npart\n  xy: 0, 0\n  size: 32, 32\n", "");
        atlas->release();
        atlas->getPages()[0]->texture = page;
        SkeletonJson json(atlas, 1.f);
        data = json.readSkeletonData(skeletonJson(clipped));
        if (data) data->release();
    }
};

// The hand-written frame: bone matrices from the same angles, then every weighted vertex into one array.
struct FlatLoop {
    struct Matrix {
        float a, b, c, d, x, y;
    };
    struct Influence {
        int bone;
        float x, y, weight;
    };
    std::vector<Matrix> world = std::vector<Matrix>(kBones);
    std::vector<Influence> influences;  // two per vertex
    std::vector<Vec2> uvs;
    std::vector<Vertex> out;

    explicit FlatLoop(const SkeletonData& data) {
        for (int b = 0; b < kBones; ++b) {
            int slot = data.findSlotIndex("b" + std::to_string(b));
            const auto& mesh = static_cast<const MeshAttachment&>(*data.defaultSkin->getAttachment(slot, "m"));
            for (size_t i = 0, v = 0, k = 0; i < mesh.getVertexCount(); ++i, ++k) {
                for (int n = 0; n < 2; ++n, v += 3)
                    influences.push_back(
                        {mesh.bones[k + 1 + n], mesh.vertices[v], mesh.vertices[v + 1], mesh.vertices[v + 2]});
                k += 2;
                uvs.push_back(mesh.getUVs()[i]);
            }
        }
    }
    void frame(float time, const AffineTransform& node) {
        const float angle = animatedAngle(time);
        for (int b = 0; b < kBones; ++b) {
            float r = (setupRotation(b) + angle) * 3.14159265f / 180.f;
            float la = std::cos(r), lc = std::sin(r), lb = -lc, ld = la;
            float x = b ? 12.f : 0.f;
            int p = parentOf(b);
            if (p < 0) {
                world[b] = {la, lb, lc, ld, x, 0.f};
                continue;
            }
            const Matrix& m = world[p];
            world[b] = {m.a * la + m.b * lc, m.a * lb + m.b * ld, m.c * la + m.d * lc,
                        m.c * lb + m.d * ld, m.a * x + m.x,       m.c * x + m.y};
        }
        out.resize(uvs.size());
        for (size_t i = 0; i < uvs.size(); ++i) {
            float wx = 0.f, wy = 0.f;
            for (int n = 0; n < 2; ++n) {
                const Influence& in = influences[i * 2 + n];
                const Matrix& m = world[in.bone];
                wx += (m.a * in.x + m.b * in.y + m.x) * in.weight;
                wy += (m.c * in.x + m.d * in.y + m.y) * in.weight;
            }
            out[i] = {node.apply({wx, wy}), Color4B(255, 255, 255, 255), uvs[i]};
        }
    }
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_MeshSkeletons(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    if (!rig.data) {
        state.SkipWithError("skeleton did not load");
        return;
    }
    RefPtr<Node> root(Node::create());
    for (int s = 0; s < kSkeletons; ++s) {
        SkeletonAnimation* node = SkeletonAnimation::createWithData(rig.data);
        node->setPosition(20.f * (s % 10), 40.f * (s / 10));
        node->setAnimation(0, "wave", true);
        root->addChild(node);
    }
    std::vector<FlatLoop> loops(kSkeletons, FlatLoop(*rig.data));
    Renderer renderer;
    NullRenderBackend backend;
    double engineTime = 0, loopTime = 0;
    float time = 0.f;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (Node* child : root->getChildren()) child->update(kDt);
        root->visit(&renderer, AffineTransform::IDENTITY, 0);
        renderer.render(backend, {0, 0, 0, 255});
        auto t1 = Clock::now();
        time += kDt;
        for (int s = 0; s < kSkeletons; ++s) {
            loops[s].frame(time, AffineTransform{1.f, 0.f, 0.f, 1.f, 20.f * (s % 10), 40.f * (s / 10)});
            benchmark::DoNotOptimize(loops[s].out.data());
        }
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        engineTime += seconds(t1 - t0);
        loopTime += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    state.counters["engine_over_loop"] = engineTime / loopTime;
    const double posed =
        static_cast<double>(loops[0].uvs.size()) * kSkeletons * static_cast<double>(state.iterations());
    state.counters["ns_per_vertex"] = engineTime * 1e9 / posed;
    state.counters["engine_us"] = engineTime * 1e6 / static_cast<double>(state.iterations());
    state.counters["loop_us"] = loopTime * 1e6 / static_cast<double>(state.iterations());
    state.counters["draw_calls"] = backend.getDrawCalls();
    state.counters["vertices"] = backend.getVerticesDrawn();
}

}  // namespace

BENCHMARK(BM_MeshSkeletons)->ArgName("clipped")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return benchtarget::run(argc, argv, [](const MedianReporter& r) {
        const char* plain = "BM_MeshSkeletons/clipped:0";
        const char* clipped = "BM_MeshSkeletons/clipped:1";
        if (!r.counters.count(plain) || !r.counters.count(clipped)) return;
        benchtarget::print("50 mesh skeletons (us a frame); floor: the same bones and vertices in a flat loop",
                           r.counter(plain, "engine_us"), r.counter(plain, "loop_us"), benchtarget::On::Ratio, "<=", 2);
        benchtarget::show("The same, each masked by a clipping square; floor: the same unclipped flat loop",
                          r.counter(clipped, "engine_us"), r.counter(clipped, "loop_us"));
        benchtarget::print("Draw calls a frame of the 50 skeletons", r.counter(plain, "draw_calls"), 0,
                           benchtarget::On::Ours, "<=", 1);
    });
}

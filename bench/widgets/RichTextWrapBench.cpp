// Wrapping a server text of 100 to 800 words at 500 points in the rich-text label, against one plain label that
// wraps the same words itself (the font library's own line breaking). Each iteration runs the pair, so every
// size reports the ratio html_over_label; a ratio that does not grow as the words double shows the rich-text
// wrapping grows no faster than the plain label's, which is linear in the text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "eng/base/AutoreleasePool.h"
#include "eng/scene/Label.h"
#include "widgets/NvLabelHtml.h"

namespace {

constexpr float kWidth = 500;

std::string words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i % 7 == 0 ? "castle" : i % 3 == 0 ? "a" : "dragon") + std::to_string(i % 10) + " ";
    return text;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void RichTextWrap(benchmark::State& state) {
    const std::string text = words(static_cast<int>(state.range(0)));
    double html = 0, plain = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        NvLabelHtml* label = NvLabelHtml::create(text, "Arial", 20, "#FFFFFF", {kWidth, 0}, {0.5f, 0.5f}, true);
        benchmark::DoNotOptimize(label->getRows().size());
        html += seconds(start);
        start = std::chrono::steady_clock::now();
        eng::Label* wrapped = eng::Label::createWithSystemFont(text, "Arial", 20, eng::Size(kWidth, 0));
        benchmark::DoNotOptimize(wrapped->getStringNumLines());
        plain += seconds(start);
        eng::AutoreleasePool::getInstance()->clear();
    }
    state.counters["html_over_label"] = plain > 0 ? html / plain : 0;
}
BENCHMARK(RichTextWrap)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace

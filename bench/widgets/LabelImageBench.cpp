// Cost of changing a bitmap-number label the way the board changes its score: one label whose setString
// reuses the pictures of characters that stay, against a fresh label built for every change, measured in the
// same loop; with and without a frame cache. Reports the ratio of the reusing label to the fresh one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Targets.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/base/FileUtils.h"
#include "eng/scene/SpriteFrameCache.h"
#include "widgets/NvFrameCache.h"
#include "widgets/NvLabelImage.h"

namespace {

// A score rising by uneven gains over a run of turns, as the board's score label shows it.
std::vector<std::string> scoreTexts() {
    std::vector<std::string> texts;
    long long score = 1000;
    for (int turn = 0; turn < 256; ++turn) {
        score += 7 + (turn * 37) % 120;
        texts.push_back(std::to_string(score));
    }
    return texts;
}

void loadGlyphs() {
    static bool loaded = [] {
        eng::FileUtils::getInstance()->addSearchPath(BRK_ASSETS_DIR, true);
        return eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("brk.plist");
    }();
    (void)loaded;
}

void BM_LabelImageChanges(benchmark::State& state) {
    loadGlyphs();
    const bool cached = state.range(0) != 0;
    const std::vector<std::string> texts = scoreTexts();
    eng::RefPtr<NvFrameCache> cache(NvFrameCache::create());
    eng::RefPtr<NvLabelImage> reused(NvLabelImage::create("brk_%c.png", 2, 20));
    if (cached) reused->setFrameCache(cache.get());
    eng::AutoreleasePool* pool = eng::AutoreleasePool::getInstance();
    pool->clear();
    double reuseNs = 0, freshNs = 0;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            // Each side pays for the pictures it drops as well: the pool is drained inside the timing.
            auto t0 = std::chrono::steady_clock::now();
            reused->setString(text);
            benchmark::DoNotOptimize(reused->getContentSize());
            pool->clear();
            auto t1 = std::chrono::steady_clock::now();
            NvLabelImage* fresh = NvLabelImage::create("brk_%c.png", 2, 20);
            if (cached) fresh->setFrameCache(cache.get());
            fresh->setString(text);
            benchmark::DoNotOptimize(fresh->getContentSize());
            pool->clear();
            auto t2 = std::chrono::steady_clock::now();
            reuseNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
            freshNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        }
    }
    const double changes = static_cast<double>(state.iterations()) * texts.size();
    state.counters["reuse_ns_per_change"] = reuseNs / changes;
    state.counters["fresh_ns_per_change"] = freshNs / changes;
    state.counters["reuse_vs_fresh"] = reuseNs / freshNs;
}
BENCHMARK(BM_LabelImageChanges)->ArgName("frame_cache")->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    return benchtarget::run(argc, argv, [](const MedianReporter& r) {
        using benchtarget::On;
        const std::string grid = "BM_PooledAgainstBuilt";
        if (r.counters.count(grid)) {
            benchtarget::print("Grid scroll, pooled cells created a second once warm",
                               r.counter(grid, "pooled_created_per_s"), 0, On::Ours, "<=", 0);
            benchtarget::show("Grid scroll frame (ns); beside: every cell built up front",
                              r.counter(grid, "pooled_ns_per_frame"), r.counter(grid, "built_ns_per_frame"));
        }
        for (int cached = 0; cached < 2; ++cached) {
            const std::string name = "BM_LabelImageChanges/frame_cache:" + std::to_string(cached);
            if (r.counters.count(name))
                benchtarget::show(std::string("Bitmap-number label change (ns), ") + (cached ? "cached" : "uncached") +
                                      " frames; beside: a fresh label",
                                  r.counter(name, "reuse_ns_per_change"), r.counter(name, "fresh_ns_per_change"));
        }
        for (const char* words : {"100", "200", "400", "800"}) {
            const std::string name = std::string("RichTextWrap/") + words;
            if (r.counters.count(name))
                std::printf("rich text, %s words: %.2fx the plain label's wrapping\n", words,
                            r.counter(name, "html_over_label"));
        }
    });
}

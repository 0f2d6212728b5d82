/*
 * Places rectangles on one or more pages without overlap, using the max-rects method. packRects
 * turns sizes into footprints with room for extrusion and padding, sorts them, and tries page
 * sizes from small to large through fill, which runs a fresh MaxRectsBin for each attempt. If no
 * single page takes everything, a page of the largest size takes what it can and the rest goes
 * round again. Results are stored under the index of the input, whatever the packing order.
 */
#include "assetgen/RectPacker.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace assetgen {
namespace {

struct Box {
    int x, y, w, h;
};

// Shared edges count as inside, so two equal boxes contain each other; split has to allow for
// that.
bool contains(const Box& a, const Box& b) {
    return b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h;
}

// One bin of the max-rects method: the free space is kept as a list of maximal
// (possibly overlapping) rectangles.
class MaxRectsBin {
public:
    MaxRectsBin(int w, int h) { free_.push_back({0, 0, w, h}); }

    // Chooses the free box that leaves the smallest gap on its tighter side, then the smaller gap
    // on the other, and uses its corner with the lowest x and y. A 30 x 20 box facing free boxes
    // of 40 x 50 and 32 x 60 goes into the second, with a gap of 2 against 10. When nothing fits,
    // placed is not written and the free list stays unchanged.
    bool insert(int w, int h, Box& placed) {
        int bestShort = INT_MAX, bestLong = INT_MAX;
        bool found = false;
        for (const Box& f : free_) {
            if (w > f.w || h > f.h) continue;
            int dw = f.w - w, dh = f.h - h;
            int s = std::min(dw, dh), l = std::max(dw, dh);
            if (s < bestShort || (s == bestShort && l < bestLong)) {
                bestShort = s;
                bestLong = l;
                placed = {f.x, f.y, w, h};
                found = true;
            }
        }
        if (!found) return false;
        split(placed);
        return true;
    }

private:
    // Replaces each free box that used overlaps by up to four strips around it, every strip
    // running the full length of the old box. Taking 30 x 20 from the corner of 100 x 100 leaves
    // 70 x 100 at (30, 0) and 100 x 80 at (0, 20), which overlap each other on purpose. Boxes
    // lying within another are then dropped, or the list would keep growing.
    void split(const Box& used) {
        std::vector<Box> next;
        for (const Box& f : free_) {
            // Boxes that merely touch do not overlap and are kept whole.
            if (used.x >= f.x + f.w || used.x + used.w <= f.x || used.y >= f.y + f.h || used.y + used.h <= f.y) {
                next.push_back(f);
                continue;
            }
            if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.h});
            if (used.x + used.w < f.x + f.w) next.push_back({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
            if (used.y > f.y) next.push_back({f.x, f.y, f.w, used.y - f.y});
            if (used.y + used.h < f.y + f.h) next.push_back({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
        }
        free_.clear();
        for (std::size_t i = 0; i < next.size(); ++i) {
            bool redundant = false;
            for (std::size_t j = 0; j < next.size() && !redundant; ++j) {
                if (i == j) continue;
                // Of two equal rectangles keep the first.
                redundant = contains(next[j], next[i]) && (!contains(next[i], next[j]) || j < i);
            }
            if (!redundant) free_.push_back(next[i]);
        }
    }

    std::vector<Box> free_;
};

// Lists page sides to try, in rising order. The limit itself comes last even if it breaks the
// pattern: 200 gives 64, 128, 192, 200, and 100 with powers of two gives 16, 32, 64, 100.
std::vector<int> candidateSides(int limit, bool powerOfTwo) {
    std::vector<int> sides;
    if (powerOfTwo) {
        for (int s = 16; s < limit; s *= 2) sides.push_back(s);
        sides.push_back(limit);
    } else {
        for (int s = 64; s < limit; s += 64) sides.push_back(s);
        sides.push_back(limit);
    }
    return sides;
}

// Tries to place `order` (indices into footprints) in a w x h bin; returns the indices placed.
std::vector<int> fill(int w, int h, int padding, const std::vector<int>& order,
                      const std::vector<std::pair<int, int>>& footprints, std::vector<Box>& boxes, bool allOrNothing) {
    // The bin is widened by the padding so the last row and column need no trailing gap.
    MaxRectsBin bin(w + padding, h + padding);
    std::vector<int> placed;
    for (int i : order) {
        Box b;
        if (bin.insert(footprints[i].first, footprints[i].second, b)) {
            // Stored by input index. After a failed attempt boxes holds leftovers, so entries are
            // valid just for the indices returned.
            boxes[i] = b;
            placed.push_back(i);
        } else if (allOrNothing) {
            return {};
        }
    }
    return placed;
}

}  // namespace

PackResult packRects(const std::vector<std::pair<int, int>>& sizes, const PackOptions& options) {
    PackResult result;
    result.rects.resize(sizes.size());
    const int pad = std::max(0, options.padding), ext = std::max(0, options.extrude);
    std::vector<std::pair<int, int>> footprints(sizes.size());
    std::vector<int> pending;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        int w = sizes[i].first, h = sizes[i].second;
        result.rects[i].width = std::max(0, w);
        result.rects[i].height = std::max(0, h);
        if (w <= 0 || h <= 0) {
            // An empty rectangle takes no space and is never queued, but still gets a page number.
            result.rects[i].page = 0;
            continue;
        }
        // Extrusion is needed on both sides, padding once: width 10 with extrude 1 and padding 2
        // takes 14. The limit check below leaves padding out, since fill widens the bin by that
        // amount.
        footprints[i] = {w + 2 * ext + pad, h + 2 * ext + pad};
        if (w + 2 * ext > options.maxWidth || h + 2 * ext > options.maxHeight) {
            // One rectangle too large for a page marks the result as failed, yet the others are
            // still packed.
            result.ok = false;
            continue;
        }
        pending.push_back(static_cast<int>(i));
    }
    // Largest first: long side, then area, then input order for a stable result.
    std::stable_sort(pending.begin(), pending.end(), [&](int a, int b) {
        int la = std::max(sizes[a].first, sizes[a].second), lb = std::max(sizes[b].first, sizes[b].second);
        if (la != lb) return la > lb;
        return sizes[a].first * sizes[a].second > sizes[b].first * sizes[b].second;
    });

    std::vector<int> widths = candidateSides(options.maxWidth, options.powerOfTwo);
    std::vector<int> heights = candidateSides(options.maxHeight, options.powerOfTwo);
    std::vector<Box> boxes(sizes.size());
    while (!pending.empty()) {
        long long area = 0;
        // A lower bound on the page area, with extrusion but without padding. Smaller pages cannot
        // hold the rest, so they are not tried. The sum is 64-bit to avoid overflow.
        for (int i : pending) area += static_cast<long long>(footprints[i].first - pad) * (footprints[i].second - pad);
        // Smallest page (by area, then squarest) that takes every remaining rectangle.
        std::vector<std::pair<int, int>> pageSizes;
        for (int w : widths)
            for (int h : heights)
                if (static_cast<long long>(w) * h >= area) pageSizes.push_back({w, h});
        std::stable_sort(pageSizes.begin(), pageSizes.end(), [](auto a, auto b) {
            long long aa = static_cast<long long>(a.first) * a.second, bb = static_cast<long long>(b.first) * b.second;
            if (aa != bb) return aa < bb;
            return std::abs(a.first - a.second) < std::abs(b.first - b.second);
        });
        std::vector<int> placed;
        PackedPage page{options.maxWidth, options.maxHeight};
        for (auto [w, h] : pageSizes) {
            placed = fill(w, h, pad, pending, footprints, boxes, true);
            if (!placed.empty()) {
                page = {w, h};
                break;
            }
        }
        // Reached when no page size took everything: fill the largest page as far as possible and
        // leave the remainder to the next round.
        if (placed.empty()) placed = fill(options.maxWidth, options.maxHeight, pad, pending, footprints, boxes, false);
        if (placed.empty()) {  // cannot happen for inputs that fit a page, but never loop forever
            result.ok = false;
            break;
        }
        int pageIndex = static_cast<int>(result.pages.size());
        result.pages.push_back(page);
        for (int i : placed) {
            result.rects[i].page = pageIndex;
            // Steps over the extruded border, so x and y point at the picture itself.
            result.rects[i].x = boxes[i].x + ext;
            result.rects[i].y = boxes[i].y + ext;
        }
        std::vector<int> rest;
        // Sorted for the binary search. Walking pending rather than placed keeps the largest-first
        // order for the next page.
        std::sort(placed.begin(), placed.end());
        for (int i : pending)
            if (!std::binary_search(placed.begin(), placed.end(), i)) rest.push_back(i);
        pending.swap(rest);
    }
    // Applies when the input held nothing but empty rectangles: they refer to page 0, so that page
    // has to exist.
    if (result.pages.empty() && !sizes.empty() && result.ok) result.pages.push_back({16, 16});
    return result;
}

}  // namespace assetgen

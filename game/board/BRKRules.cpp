/*
 * Works out the board's rules on plain tile data: how a line slides and joins, what a join is
 * worth, whether a move is left, how skill uses and prices change, and which kind spawns.
 * slideLine splits a line into runs and flush places each one. Apart from SkillUses, which updates
 * its own fields, the functions return results and leave their input tiles alone.
 */
#include "board/BRKRules.h"

#include "data/Obj.h"

namespace {

// Places one run at `target` onward: alone or without a main tile it closes up, else it joins on its last
// main tile in one slot.
void flush(const BRKRules::Tile* line, const int* run, int length, int& target, BRKRules::Slide& slide) {
    if (length == 0) return;
    int main = -1;
    // Searched from the end, so of several main tiles the one farthest from slot 0 is kept.
    for (int i = length - 1; i >= 0 && main < 0; --i)
        if (BRKRules::isMain(line[run[i]].kind)) main = run[i];
    if (main < 0 || length == 1) {
        for (int i = 0; i < length; ++i, ++target) {
            slide.to[run[i]] = target;
            if (run[i] != target) slide.moved = true;
        }
        return;
    }
    for (int i = 0; i < length; ++i) {
        slide.to[run[i]] = target;
        if (run[i] != main) slide.mainOf[run[i]] = main;
    }
    slide.joins[slide.joinCount++] = main;
    slide.moved = true;
    ++target;
}

}  // namespace

// Slides towards index 0; length must not exceed kMaxLine. With a main kind A at 0 and 2 and a B
// of another group at 3, both A go to slot 0 with 2 as the main tile, and B goes to slot 1.
BRKRules::Slide BRKRules::slideLine(const Tile* line, int length) {
    Slide slide;
    for (int k = 0; k < kMaxLine; ++k) slide.to[k] = slide.mainOf[k] = kNone;
    int run[kMaxLine], n = 0, target = 0;
    for (int k = 0; k < length; ++k) {
        const Tile& tile = line[k];
        if (tile.kind == kNone) continue;
        if (!tile.movable) {
            flush(line, run, n, target, slide);
            n = 0;
            // An immovable tile starts a run at its own cell, so it stays there and later tiles of
            // its group can still join it.
            target = k;
        } else if (n > 0 && groupOf(line[run[n - 1]].kind) != groupOf(tile.kind)) {
            flush(line, run, n, target, slide);
            n = 0;
        }
        run[n++] = k;
    }
    flush(line, run, n, target, slide);
    return slide;
}

BRKRules::Join BRKRules::joinOf(int mainKind, const int* absorbedKinds, int count, int level, int dragonNumber) {
    Join join;
    join.big = count >= 2;
    // With two or more absorbed tiles the sum stays 0 and the loop is skipped. Otherwise level 5
    // gives 10 with a Stone, and 5 + 5 = 10 with a DoubleAxe and dragonNumber 57, before clamping
    // and scaling.
    long long multiplier = join.big ? 0 : 1, bonus = 0;
    for (int a = 0; a < count && !join.big; ++a) {
        if (isMain(absorbedKinds[a])) continue;
        switch (BRKBlock::idOfKind(absorbedKinds[a])) {
            case BRKBlock::Axe:
            case BRKBlock::Stone:
                multiplier *= 2;
                break;
            case BRKBlock::DoubleAxe:
                bonus += dragonNumber / 10;
                break;
            case BRKBlock::Tower:
                bonus += towerBonus(level);
                break;
            case BRKBlock::Crystal:
                bonus += 1000;
                break;
            case BRKBlock::Knight:
            case BRKBlock::King:
                join.lineClear = absorbedKinds[a];
                break;
            default:
                break;
        }
    }
    join.value = clampCount(multiplier * level + bonus);
    if (mainKind != kGoldKind) join.value = scaleScore(join.value);
    return join;
}

bool BRKRules::lineClearTakes(int clearKind, int kind) {
    const BRKBlock::ID id = BRKBlock::idOfKind(kind);
    return kind != kNone &&
           (id == BRKBlock::Catapult || (id == BRKBlock::Dragon && BRKBlock::idOfKind(clearKind) == BRKBlock::King));
}

bool BRKRules::hasMove(const Tile* cells, int cols, int rows) {
    // Two neighbours move when one of them has a free cell to go to, or when they can join.
    auto pairMoves = [](const Tile& a, const Tile& b) {
        const bool hasA = a.kind != kNone, hasB = b.kind != kNone;
        if (!hasA || !hasB) return (hasA && a.movable) || (hasB && b.movable);
        return groupOf(a.kind) == groupOf(b.kind) && (isMain(a.kind) || isMain(b.kind));
    };
    // Cells are stored column by column: with 4 rows, column 1 row 2 is cell 6.
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col + 1 < cols; ++col)
            if (pairMoves(cells[col * rows + row], cells[(col + 1) * rows + row])) return true;
    for (int col = 0; col < cols; ++col)
        for (int row = 0; row + 1 < rows; ++row)
            if (pairMoves(cells[col * rows + row], cells[col * rows + row + 1])) return true;
    return false;
}

constexpr int BRKRules::SkillUses::kDataIndex[7];

bool BRKRules::SkillUses::update(int kingLevel, bool reset) {
    const int n = kingLevel < thres[kLevel1] ? 0 : kingLevel < thres[kLevel2] ? 1 : kingLevel < thres[kLevel3] ? 2 : 3;
    bool unlocked = false;
    if (n != level || reset) {
        const int old = level;
        bool fresh = true;
        if (!reset) {
            unlocked = old != -1;
            if (old >= 1) {
                // Uses left are kept: from level 1 with 2 left, reaching level 3 gives 7.
                if (n == 3) remain += 5;
                fresh = false;
            }
        }
        if (fresh) {
            remain = n == 3 ? 10 : n == 0 ? 0 : 5;
            baseCost = old > 1 ? thres[kCostHigh] : thres[kCostLow];
            count = 0;
        }
        ratio = static_cast<float>(n > 1 ? thres[kRatioHigh] : thres[kRatioLow]);
        level = n;
    }
    // Each counted use adds one base price: count 2 costs three times baseCost.
    cost = baseCost * (count + 1);
    return unlocked;
}

int BRKRules::spawnKind(Obj* appear, int level, long r) {
    const int segment = appear ? appear->getInt("segment", 0) : 0;
    Obj* rows = appear ? appear->at("data") : nullptr;
    const int count = rows ? rows->size() : 0;
    // A segment of 0 keeps the first row.
    int row = segment > 0 ? level / segment : 0;
    // Levels past the table use its last row; with no rows this gives -1 and odds stays null.
    if (row >= count) row = count - 1;
    Obj* odds = row >= 0 ? rows->at(row) : nullptr;
    int i = 0;
    // Takes the first kind at which the running sum of odds reaches r: with 50, 30, 20 an r of 60
    // leaves 10, then -20, and gives kind 1. An r above the sum ends at the last kind.
    for (;; ++i) {
        r -= odds ? odds->getInt(i) : 0;
        if (r <= 0 || i >= BRKBlock::kKinds - 1) break;
    }
    return i;
}

// The rules of a turn on plain numbers: the slide of one line, the value of a join and its item effect, what a
// line clear takes, who attacks whom, whether a swipe can still move, and how counts add up. The board and any
// model of it play through these, so the two cannot disagree. Tiles are kinds 0-11 (-1 for none). Pure; any
// thread.
#pragma once

#include <algorithm>
#include <climits>

#include "board/BRKBlock.h"

class Obj;

class BRKRules {
public:
    static constexpr int kNone = -1;
    static constexpr int kGoldKind = 4;
    static constexpr int kMaxLine = 5;
    static constexpr int kScanCols = 5, kScanRows = 4;

    struct Tile {
        int kind = kNone;
        bool movable = true;
    };

    // One line slid toward its slot 0: runs of one colour group close up from the edge, an unmovable tile
    // stays and starts a new run, and a run of two or more holding a main tile joins on its last main tile.
    struct Slide {
        int to[kMaxLine];      // the slot each tile ends in (kNone where there is no tile)
        int mainOf[kMaxLine];  // for a tile a join takes in, the slot (before the slide) of the tile that keeps
        int joins[kMaxLine];   // the slot (before the slide) of each join's main tile, in run order
        int joinCount = 0;
        bool moved = false;  // a tile changed slot or a join happened
    };
    static Slide slideLine(const Tile* line, int length);

    // A join of two is worth the level, doubled per axe or stone taken in, plus a tenth of the dragon for a
    // double axe, five levels for a tower and 1000 for a crystal; a knight or a king clears the join's lines.
    // A join of three or more is worth nothing and empties its cell.
    struct Join {
        int value = 0;
        bool big = false;
        int lineClear = kNone;  // the kind of the knight or king that clears the lines
    };
    static Join joinOf(int mainKind, const int* absorbedKinds, int count, int level, int dragonNumber);

    // Whether a line clear set off by `clearKind` takes a tile of `kind` in its row or column.
    static bool lineClearTakes(int clearKind, int kind);
    // The character a character of type `attacker` hits after a turn.
    static int targetOf(int attacker) { return (attacker + 1) % 4; }

    // Whether any swipe would move something on a grid of `cols` x `rows` cells, column after column.
    static bool hasMove(const Tile* cells, int cols, int rows);

    // Counts (strength, score, experience, gold) stop at the int range instead of wrapping.
    static int clampCount(long long count) { return static_cast<int>(std::clamp<long long>(count, INT_MIN, INT_MAX)); }
    static int addCount(int count, int delta) { return clampCount(static_cast<long long>(count) + delta); }

    // A skill's uses in one game: its level (0 locked, 1-3) from the king's level against its thresholds, the
    // uses left, the price of the next use (base cost x uses so far + 1) and the strength factor. The thresholds
    // are kept as d0, d1, d2 (levels), d5, d6 (low and high ratio), d3, d4 (low and high cost).
    struct SkillUses {
        enum { kLevel1, kLevel2, kLevel3, kRatioLow, kRatioHigh, kCostLow, kCostHigh };
        // Where each kept threshold sits in the configuration's list d0..d6.
        static constexpr int kDataIndex[7] = {0, 1, 2, 5, 6, 3, 4};
        int thres[7] = {};
        int level = -1;
        int remain = 0;
        int count = 0;
        int baseCost = 0;
        int cost = 0;
        float ratio = 0.f;

        // Re-reads the level from the king's; `reset` starts a game's uses and price afresh. Returns whether the
        // level changed during a game (an unlock).
        bool update(int kingLevel, bool reset);
        // One use paid: a use fewer, the next one dearer.
        void applied() {
            --remain;
            ++count;
            cost = baseCost * (count + 1);
        }
    };

    // The kind a spawn draws at `level` from the configuration's "appear" table (a row of percent odds by kind
    // for every `segment` levels, the last row beyond), `r` being a draw of 0-99.
    static int spawnKind(Obj* appear, int level, long r);
    // The k-th cell (0-19) of a scan over the board that starts at the random column and row offsets r1, r2.
    static int scanCell(int k, long r1, long r2) {
        return static_cast<int>((k / kScanRows + r1) % kScanCols) * kScanRows +
               static_cast<int>((k % kScanRows + r2) % kScanRows);
    }

    // What a castle boost of `ratio` gives at `level`.
    static int skillAmount(int level, float ratio) {
        const double amount = static_cast<double>(level) * ratio;
        return scaleScore(amount >= INT_MAX ? INT_MAX : amount <= INT_MIN ? INT_MIN : static_cast<int>(amount));
    }
    // What a tower adds to a join at `level`, before scaling.
    static int towerBonus(int level) { return clampCount(static_cast<long long>(level) * 5); }
    // Every count of character strength passes through this.
    static int scaleScore(int v) { return clampCount(static_cast<long long>(v) * 10); }
    static int groupOf(int kind) { return static_cast<int>((BRKBlock::idOfKind(kind) >> 16) & 0xFF); }
    static bool isMain(int kind) { return ((BRKBlock::idOfKind(kind) >> 8) & 0xFF) == 0; }
};

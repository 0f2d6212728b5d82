// A copy of the board that the autoplay policies think on: the 20 cells, the four character numbers, the level
// and its experience, and one swipe played on them through the board's rules (slide, joins, item effects,
// line clears, gold, the battle cycle, the castle check), without spawns or animations. Plain data; any thread.
#pragma once

#include "board/BRKBackend.h"
#include "board/BRKRules.h"

class BoardModel {
public:
    static constexpr int kCells = BRKBackend::kCells;
    static constexpr int kEmpty = BRKRules::kNone;

    using Cell = BRKRules::Tile;
    // What one swipe did.
    struct Turn {
        bool moved = false;
        int score = 0;  // the value the characters received, which is what the score gains
        int gold = 0;
        bool castleDown = false;
    };

    static BoardModel of(const BRKBackend& board);

    // Plays swipe `d`; returns false and leaves the model as it was when nothing would move.
    bool swipe(BRKBackend::Straight d, Turn* turn = nullptr);
    // Whether any swipe would still move something, as the board's loss check sees it.
    bool hasMove() const;
    int freeCells() const;
    // Empties every cell holding a main tile of `kind`; returns how many.
    int clearKind(int kind);

    Cell cells[kCells];
    int numbers[4] = {0, 0, 0, 0};
    int level = 1;
    int gameExp = 0;

private:
    struct Join {
        int cell;
        int mainKind;
        int absorbed[BRKRules::kMaxLine];
        int count;
    };
    void resolve(const Join* joins, int count, Turn& turn);
    void battle(const int values[5]);
    void addScore(int delta);
};

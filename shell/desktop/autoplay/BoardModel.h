// A copy of the board that the autoplay policies think on: the 20 cells, the four character numbers, the level
// and its experience, and one swipe played on them as the board plays it (slide, joins, item effects, line
// clears, gold, the battle cycle, the castle check), without spawns or animations. Plain data; any thread.
#pragma once

#include "board/BRKBackend.h"

class BoardModel {
public:
    static constexpr int kCells = BRKBackend::kCells;
    static constexpr int kEmpty = -1;
    static constexpr int kGoldKind = 4;

    struct Cell {
        int kind = kEmpty;
        bool movable = true;
    };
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

    static int groupOf(int kind);
    static bool isMain(int kind);

    Cell cells[kCells];
    int numbers[4] = {0, 0, 0, 0};
    int level = 1;
    int gameExp = 0;

private:
    struct Join {
        int cell;
        int mainKind;
        int absorbed[kCells];
        int count;
    };
    void flush(const int* run, int length, bool horizontal, int line, int& target, int step, Join* joins,
               int& joinCount, bool& moved, const Cell* before, const int* from);
    void resolve(const Join* joins, int count, Turn& turn);
    void battle(const int values[5]);
    void addScore(int delta);
};

// The board as the trace records it at one moment: 20 cells (kind, movable, a number that stays with one tile
// for its life), the four character numbers, gold shown, score and level. TileIds hands out those numbers and
// keeps every tile it has named alive until it leaves the grid, so no new tile can take an old one's address.
// Main thread only.
#pragma once

#include <map>
#include <string>

#include "board/BRKBackend.h"

class TileIds {
public:
    int idOf(BRKBlock* tile);
    // Forgets the tiles no longer on `board`'s grid.
    void prune(const BRKBackend& board);
    void clear() { _ids.clear(); }

private:
    std::map<BRKBlock*, std::pair<eng::RefPtr<BRKBlock>, int>> _ids;
    int _next = 1;
};

struct BoardSnapshot {
    struct Cell {
        int kind = -1;  // -1: empty
        bool movable = false;
        int id = 0;
    };
    Cell cells[BRKBackend::kCells];
    int chars[4] = {0, 0, 0, 0};
    int gold = 0;
    int score = 0;
    int level = 1;

    static BoardSnapshot of(const BRKBackend& board, TileIds& ids);
    // The cells as JSON: null or [kind, movable 0/1, id], in index order col x 4 + row.
    std::string gridJson() const;
    std::string charsJson() const;
};

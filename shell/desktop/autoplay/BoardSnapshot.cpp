/*
 * Copies the live board into plain values and writes them out as JSON text. BoardSnapshot::of()
 * walks the grid and asks TileIds for each tile's number, so snapshots can be compared by id only
 * if they share one TileIds. Calling prune() between snapshots releases tiles that have left the
 * grid.
 */
#include "BoardSnapshot.h"

#include <set>

int TileIds::idOf(BRKBlock* tile) {
    auto it = _ids.find(tile);
    if (it != _ids.end()) return it->second.second;
    _ids.emplace(tile, std::make_pair(eng::RefPtr<BRKBlock>(tile), _next));
    // Numbers start at 1 and are not reused, as neither prune() nor clear() resets the counter.
    return _next++;
}

void TileIds::prune(const BRKBackend& board) {
    std::set<BRKBlock*> onGrid;
    for (int col = 0; col < BRKBackend::kCols; ++col)
        for (int row = 0; row < BRKBackend::kRows; ++row)
            if (BRKBlock* tile = board.getTile(col, row)) onGrid.insert(tile);
    // erase() returns the next valid iterator, and dropping the entry also drops its reference to
    // the tile.
    for (auto it = _ids.begin(); it != _ids.end();) it = onGrid.count(it->first) ? std::next(it) : _ids.erase(it);
}

BoardSnapshot BoardSnapshot::of(const BRKBackend& board, TileIds& ids) {
    // Cells start out empty, so only occupied ones are filled in.
    BoardSnapshot s;
    for (int col = 0; col < BRKBackend::kCols; ++col)
        for (int row = 0; row < BRKBackend::kRows; ++row)
            if (BRKBlock* tile = board.getTile(col, row))
                s.cells[col * BRKBackend::kRows + row] = {tile->getIndex(), tile->canMove(), ids.idOf(tile)};
    for (int t = 0; t < 4; ++t) s.chars[t] = board.getCharacter(t)->getNumber();
    s.gold = board.getGoldShown();
    s.score = board.getScore();
    s.level = board.getLevel();
    return s;
}

std::string BoardSnapshot::gridJson() const {
    std::string out = "[";
    for (int i = 0; i < BRKBackend::kCells; ++i) {
        if (i) out += ',';
        const Cell& c = cells[i];
        if (c.kind < 0)
            out += "null";
        else
            out += "[" + std::to_string(c.kind) + "," + (c.movable ? "1" : "0") + "," + std::to_string(c.id) + "]";
    }
    return out + "]";
}

std::string BoardSnapshot::charsJson() const {
    return "[" + std::to_string(chars[0]) + "," + std::to_string(chars[1]) + "," + std::to_string(chars[2]) + "," +
           std::to_string(chars[3]) + "]";
}

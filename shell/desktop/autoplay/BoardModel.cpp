#include "BoardModel.h"

#include <algorithm>

#include "services/ConfigManager.h"

namespace {

constexpr int kCols = BRKBackend::kCols;
constexpr int kRows = BRKBackend::kRows;

int cellOf(bool horizontal, int line, int position) {
    return horizontal ? position * kRows + line : line * kRows + position;
}

}  // namespace

int BoardModel::groupOf(int kind) { return static_cast<int>((BRKBlock::idOfKind(kind) >> 16) & 0xFF); }

bool BoardModel::isMain(int kind) { return ((BRKBlock::idOfKind(kind) >> 8) & 0xFF) == 0; }

BoardModel BoardModel::of(const BRKBackend& board) {
    BoardModel model;
    for (int col = 0; col < kCols; ++col)
        for (int row = 0; row < kRows; ++row)
            if (BRKBlock* tile = board.getTile(col, row))
                model.cells[col * kRows + row] = {tile->getIndex(), tile->canMove()};
    for (int t = 0; t < 4; ++t) model.numbers[t] = board.getCharacter(t)->getNumber();
    model.level = board.getLevel();
    model.gameExp = board.getGameExp();
    return model;
}

bool BoardModel::swipe(BRKBackend::Straight d, Turn* turn) {
    const bool horizontal = d == BRKBackend::Left || d == BRKBackend::Right;
    const int lines = horizontal ? kRows : kCols;
    const int length = horizontal ? kCols : kRows;
    const int start = (d == BRKBackend::Right || d == BRKBackend::Up) ? length - 1 : 0;
    const int step = start == 0 ? 1 : -1;
    Cell before[kCells];
    std::copy(cells, cells + kCells, before);
    Join joins[kCells];
    int joinCount = 0;
    bool moved = false;
    for (int line = 0; line < lines; ++line) {
        int target = start;
        int run[kCols], from[kCols], n = 0;
        for (int k = 0, position = start; k < length; ++k, position += step) {
            const int index = cellOf(horizontal, line, position);
            const Cell tile = cells[index];
            if (tile.kind == kEmpty) continue;
            cells[index].kind = kEmpty;
            if (!tile.movable) {
                flush(run, n, horizontal, line, target, step, joins, joinCount, moved, before, from);
                n = 0;
                target = position;
            } else if (n > 0 && groupOf(before[run[n - 1]].kind) != groupOf(tile.kind)) {
                flush(run, n, horizontal, line, target, step, joins, joinCount, moved, before, from);
                n = 0;
            }
            run[n] = index;
            from[n++] = position;
        }
        flush(run, n, horizontal, line, target, step, joins, joinCount, moved, before, from);
    }
    if (!moved) {
        std::copy(before, before + kCells, cells);
        return false;
    }
    Turn result;
    result.moved = true;
    resolve(joins, joinCount, result);
    result.castleDown = numbers[0] == 0;
    if (turn) *turn = result;
    return true;
}

void BoardModel::flush(const int* run, int length, bool horizontal, int line, int& target, int step, Join* joins,
                       int& joinCount, bool& moved, const Cell* before, const int* from) {
    if (length == 0) return;
    int main = -1;
    for (int i = length - 1; i >= 0 && main < 0; --i)
        if (isMain(before[run[i]].kind)) main = i;
    if (main < 0 || length == 1) {
        for (int i = 0; i < length; ++i, target += step) {
            cells[cellOf(horizontal, line, target)] = before[run[i]];
            if (from[i] != target) moved = true;
        }
        return;
    }
    Join& join = joins[joinCount++];
    join.cell = cellOf(horizontal, line, target);
    join.mainKind = before[run[main]].kind;
    join.count = 0;
    for (int i = 0; i < length; ++i)
        if (i != main) join.absorbed[join.count++] = before[run[i]].kind;
    cells[join.cell] = before[run[main]];
    moved = true;
    target += step;
}

void BoardModel::resolve(const Join* joins, int count, Turn& turn) {
    int values[5] = {0, 0, 0, 0, 0};
    struct Clear {
        int kind, col, row;
    } clears[kCells];
    int clearCount = 0;
    const int dragonNumber = numbers[BRKCharacter::Dragon];
    for (int j = 0; j < count; ++j) {
        const Join& join = joins[j];
        const bool big = join.count >= 2;
        int multiplier = big ? 0 : 1, bonus = 0;
        for (int a = 0; a < join.count && !big; ++a) {
            switch (BRKBlock::idOfKind(join.absorbed[a])) {
                case BRKBlock::Axe:
                case BRKBlock::Stone:
                    multiplier *= 2;
                    break;
                case BRKBlock::DoubleAxe:
                    bonus += dragonNumber / 10;
                    break;
                case BRKBlock::Tower:
                    bonus += level * 5;
                    break;
                case BRKBlock::Crystal:
                    bonus += 1000;
                    break;
                case BRKBlock::Knight:
                case BRKBlock::King:
                    clears[clearCount++] = {join.absorbed[a], join.cell / kRows, join.cell % kRows};
                    break;
                default:
                    break;
            }
        }
        int value = multiplier * level + bonus;
        if (join.mainKind != kGoldKind) value = BRKBackend::scaleScore(value);
        values[join.mainKind] += value;
        if (big) cells[join.cell].kind = kEmpty;
    }
    for (int c = 0; c < clearCount; ++c) {
        const bool king = BRKBlock::idOfKind(clears[c].kind) == BRKBlock::King;
        for (int index = 0; index < kCells; ++index) {
            if (index / kRows != clears[c].col && index % kRows != clears[c].row) continue;
            const int kind = cells[index].kind;
            if (kind == BRKCharacter::Catapult || (king && kind == BRKCharacter::Dragon)) cells[index].kind = kEmpty;
        }
    }
    turn.gold = values[kGoldKind];
    turn.score = values[0] + values[1] + values[2] + values[3];
    if (turn.score != 0) battle(values);
}

void BoardModel::battle(const int values[5]) {
    for (int t = 0; t < 4; ++t)
        if (values[t] != 0) {
            numbers[t] += values[t];
            addScore(values[t]);
        }
    for (int t = 0; t < 4; ++t) {
        if (values[t] == 0) continue;
        int& target = numbers[(t + 1) % 4];
        target = std::max(0, target - numbers[t]);
    }
}

void BoardModel::addScore(int delta) {
    gameExp += delta;
    ConfigManager::getInstance()->updateLevel(gameExp, level, false);
}

bool BoardModel::hasMove() const {
    bool any = false;
    for (const Cell& cell : cells) any = any || cell.kind != kEmpty;
    if (!any) return true;
    auto pairMoves = [](const Cell& a, const Cell& b) {
        const bool hasA = a.kind != kEmpty, hasB = b.kind != kEmpty;
        if (!hasA || !hasB) return (hasA && a.movable) || (hasB && b.movable);
        return groupOf(a.kind) == groupOf(b.kind) && (isMain(a.kind) || isMain(b.kind));
    };
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col + 1 < kCols; ++col)
            if (pairMoves(cells[col * kRows + row], cells[(col + 1) * kRows + row])) return true;
    for (int col = 0; col < kCols; ++col)
        for (int row = 0; row + 1 < kRows; ++row)
            if (pairMoves(cells[col * kRows + row], cells[col * kRows + row + 1])) return true;
    return false;
}

int BoardModel::freeCells() const {
    int free = 0;
    for (const Cell& cell : cells) free += cell.kind == kEmpty ? 1 : 0;
    return free;
}

int BoardModel::clearKind(int kind) {
    int n = 0;
    for (Cell& cell : cells)
        if (cell.kind == kind) {
            cell.kind = kEmpty;
            ++n;
        }
    return n;
}

/*
 * Plays a swipe on plain numbers, so a policy can copy the model and try moves without touching
 * the real board. A swipe slides line after line into a second grid and notes the joins on the
 * way. The joins then become a value per kind, line clears empty further cells, and the battle
 * changes the character numbers and the experience. BRKRules decides the slides, joins and clears,
 * so this code mainly keeps the order of the steps.
 */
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
    // Each line is read from the edge the swipe heads for, so one slide routine serves four
    // directions. Right on 5 columns starts at column 4 and steps by -1.
    const int start = (d == BRKBackend::Right || d == BRKBackend::Up) ? length - 1 : 0;
    const int step = start == 0 ? 1 : -1;
    // The result is built apart from `cells`, which later lines still read and which must stay
    // untouched when nothing moves.
    Cell after[kCells];
    Join joins[kCells];
    int joinCount = 0;
    bool moved = false;
    for (int line = 0; line < lines; ++line) {
        Cell tiles[BRKRules::kMaxLine];
        for (int k = 0; k < length; ++k) tiles[k] = cells[cellOf(horizontal, line, start + k * step)];
        const BRKRules::Slide slide = BRKRules::slideLine(tiles, length);
        moved = moved || slide.moved;
        // A tile absorbed by a join is not carried over; its kind survives in the join's
        // `absorbed` list, as `cells` is overwritten before resolve() runs.
        for (int k = 0; k < length; ++k)
            if (tiles[k].kind != kEmpty && slide.mainOf[k] == BRKRules::kNone)
                after[cellOf(horizontal, line, start + slide.to[k] * step)] = tiles[k];
        for (int j = 0; j < slide.joinCount; ++j) {
            const int main = slide.joins[j];
            Join& join = joins[joinCount++];
            join.cell = cellOf(horizontal, line, start + slide.to[main] * step);
            join.mainKind = tiles[main].kind;
            join.count = 0;
            for (int k = 0; k < length; ++k)
                if (slide.mainOf[k] == main) join.absorbed[join.count++] = tiles[k].kind;
        }
    }
    if (!moved) return false;
    std::copy(after, after + kCells, cells);
    Turn result;
    result.moved = true;
    resolve(joins, joinCount, result);
    // Read after resolve(), because the battle is what can bring the castle's number to 0.
    result.castleDown = numbers[BRKCharacter::Castle] == 0;
    if (turn) *turn = result;
    return true;
}

// Values the joins, then applies their clears, then fights. The dragon's number is read once at
// the top, so every join of the swipe is valued with the number from before the battle.
void BoardModel::resolve(const Join* joins, int count, Turn& turn) {
    int values[5] = {0, 0, 0, 0, 0};
    struct Clear {
        int kind, col, row;
    } clears[kCells];
    int clearCount = 0;
    const int dragonNumber = numbers[BRKCharacter::Dragon];
    for (int j = 0; j < count; ++j) {
        const Join& join = joins[j];
        const BRKRules::Join outcome = BRKRules::joinOf(join.mainKind, join.absorbed, join.count, level, dragonNumber);
        // Clears are put off until the joins are done, so they act on the board that the whole
        // swipe leaves. The cell gives the centre of the cross: 14 is column 3, row 2.
        if (outcome.lineClear != BRKRules::kNone)
            clears[clearCount++] = {outcome.lineClear, join.cell / kRows, join.cell % kRows};
        values[join.mainKind] = BRKRules::addCount(values[join.mainKind], outcome.value);
        if (outcome.big) cells[join.cell].kind = kEmpty;
    }
    for (int c = 0; c < clearCount; ++c)
        for (int index = 0; index < kCells; ++index)
            if ((index / kRows == clears[c].col || index % kRows == clears[c].row) &&
                BRKRules::lineClearTakes(clears[c].kind, cells[index].kind))
                cells[index].kind = kEmpty;
    turn.gold = values[BRKRules::kGoldKind];
    // Summed as long long, since four large counts could overflow an int before the clamp. Gold is
    // left out, so a swipe that joins nothing but gold starts no battle.
    turn.score = BRKRules::clampCount(static_cast<long long>(values[0]) + values[1] + values[2] + values[3]);
    if (turn.score != 0) battle(values);
}

// Every gain is added before the first attack. An attacker then hits with its whole number, not
// just the gain: 30 gaining 10 takes 40, and a target of 25 stops at 0. Attacks run in index
// order, so an earlier hit can weaken a later attacker.
void BoardModel::battle(const int values[5]) {
    for (int t = 0; t < 4; ++t)
        if (values[t] != 0) {
            numbers[t] = BRKRules::addCount(numbers[t], values[t]);
            addScore(values[t]);
        }
    for (int t = 0; t < 4; ++t) {
        if (values[t] == 0) continue;
        int& target = numbers[BRKRules::targetOf(t)];
        target = std::max(0, BRKRules::addCount(target, -numbers[t]));
    }
}

// Runs after the joins were valued, so a new level counts from the next swipe on.
void BoardModel::addScore(int delta) {
    gameExp = BRKRules::addCount(gameExp, delta);
    ConfigManager::getInstance()->updateLevel(gameExp, level, false);
}

// An empty board counts as having a move; the rules are asked only when a tile is present.
bool BoardModel::hasMove() const {
    bool any = false;
    for (const Cell& cell : cells) any = any || cell.kind != kEmpty;
    return !any || BRKRules::hasMove(cells, kCols, kRows);
}

int BoardModel::freeCells() const {
    int free = 0;
    for (const Cell& cell : cells) free += cell.kind == kEmpty ? 1 : 0;
    return free;
}

// The lookahead policy treats a return of 0 as a skill not worth using.
int BoardModel::clearKind(int kind) {
    int n = 0;
    for (Cell& cell : cells)
        if (cell.kind == kind) {
            cell.kind = kEmpty;
            ++n;
        }
    return n;
}

// Grid operations, the next tile and spawning.
#include "board/BRKBackend.h"

#include "data/Obj.h"
#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "eng/base/UserDefault.h"
#include "services/ConfigManager.h"
#include "widgets/NvFrameCache.h"
#include "widgets/NvSprite.h"

// Keeps the board's tiles in two places that must agree: `_grid`, indexed by column times kRows
// plus row, and the `_tiles` node that owns and shows them. Random choices here draw from
// `_random`, so the number and order of draws decide how a game unfolds. A spawn scans for an
// empty cell, places the tile previewed in `_next`, then draws the next one. The rest tests for
// remaining moves, checks the grid against the node, and raises nodes above the others for a
// while.
BRKBackend* BRKBackend::create() {
    auto* board = new BRKBackend();
    return eng::created(board, board->init());
}

BRKBackend* BRKBackend::setOnGameOver(GameOverCallback callback) {
    _onGameOver = std::move(callback);
    return this;
}

BRKBackend* BRKBackend::setOnPause(Callback callback) {
    _onPause = std::move(callback);
    return this;
}

BRKBackend* BRKBackend::setOnHelp(Callback callback) {
    _onHelp = std::move(callback);
    return this;
}

BRKBackend* BRKBackend::setOnShare(ShareCallback callback) {
    _onShare = std::move(callback);
    return this;
}

BRKBackend* BRKBackend::setOnHint(HintCallback callback) {
    _onHint = std::move(callback);
    return this;
}

// Cell centres lie around the container's origin: column 2 gives x = 0, column 0 gives -2 cells,
// and rows 0 and 3 give -1.5 and +1.5 cells.
eng::Vec2 BRKBackend::getLocation(float col, float row) const {
    return eng::Vec2(_cellSize * ((col - 2.5f) + 0.5f), _cellSize * ((row - 2.0f) + 0.5f));
}

// The kind is the top byte of `id`; without a `_movable` table no tile can move.
BRKBlock* BRKBackend::newBlock(BRKBlock::ID id) {
    const int kind = static_cast<int>(id >> 24);
    const bool canMove = _movable && _movable->getInt(kind) != 0;
    BRKBlock* tile = BRKBlock::create(id, canMove, _tileGlyphs.get(), _icons.get());
    if (tile->isMain()) tile->updateNumber(_level);
    return tile;
}

BRKBlock* BRKBackend::addItem(BRKBlock::ID id, int col, int row) {
    BRKBlock*& cell = _grid[col * kRows + row];
    if (cell) {
        // Every caller picks an empty cell; an occupied one is a fault, and the cell is freed.
        removeItem(cell);
        // `removeItem` only detaches the node, so the slot must be nulled here or it would keep a
        // stale pointer.
        cell = nullptr;
        return nullptr;
    }
    BRKBlock* tile = newBlock(id);
    _tiles->addChild(tile);
    tile->setTile(col, row);
    cell = tile;
    tile->setPosition(getLocation(static_cast<float>(col), static_cast<float>(row)));
    tile->setScale(0.5f);
    tile->runAction(eng::EaseSineOut::create(eng::ScaleTo::create(kMoveTime, 1.f)));
    return tile;
}

void BRKBackend::removeItem(BRKBlock* tile) { tile->removeFromParent(); }

// Writes only the destination slot; the caller clears the old one. With `store` false the tile
// slides and records the new cell while the grid stays as it was. True means the recorded cell
// changed.
bool BRKBackend::moveItem(BRKBlock* tile, int col, int row, bool store) {
    if (store) _grid[col * kRows + row] = tile;
    if (tile->getCol() == col && tile->getRow() == row) return false;
    tile->setTile(col, row);
    // Ends a slide still under way, so that two moves don't both set the position.
    tile->stopActionByTag(kMoveTag);
    eng::Action* move = eng::MoveTo::create(kMoveTime, getLocation(static_cast<float>(col), static_cast<float>(row)));
    move->setTag(kMoveTag);
    tile->runAction(move);
    return true;
}

void BRKBackend::clearTiles() {
    _tiles->removeAllChildren();
    for (BRKBlock*& cell : _grid) cell = nullptr;
}

void BRKBackend::updateNumber() {
    for (BRKBlock* tile : _grid)
        if (tile && tile->isMain()) tile->updateNumber(_level);
}

// Uses up one draw, so an extra call shifts everything drawn afterwards.
BRKBlock::ID BRKBackend::getNextID() {
    return BRKBlock::idOfKind(
        BRKRules::spawnKind(ConfigManager::getInstance()->at("appear"), _level, _random.next() % 100));
}

void BRKBackend::createNext() { setNext(getNextID()); }

void BRKBackend::setNext(BRKBlock::ID id) {
    _next->setSpriteFrame(_icons->getFrame(BRKBlock::getIcon(id)));
    // The tag is where `spawnTile` reads the previewed ID back from.
    _next->setTag(static_cast<int>(id));
}

// `scanCell` results index `_grid` directly, which holds only while both shapes match.
static_assert(BRKRules::kScanCols == BRKBackend::kCols && BRKRules::kScanRows == BRKBackend::kRows, "one board shape");

int BRKBackend::scanCells(const std::function<bool(BRKBlock*)>& wanted) {
    // Both draws are taken even when no cell turns out to match.
    const long r1 = _random.next();
    const long r2 = _random.next();
    for (int k = 0; k < kCells; ++k) {
        const int cell = BRKRules::scanCell(k, r1, r2);
        if (wanted(_grid[cell])) return cell;
    }
    return -1;
}

BRKBlock* BRKBackend::spawnTile() {
    // A full board returns before any draw, leaving the stream untouched.
    if (_tiles->getChildrenCount() >= kCells) return nullptr;
    const int cell = scanCells([](BRKBlock* tile) { return tile == nullptr; });
    if (cell < 0) return nullptr;
    // Undoes the grid index: with 4 rows, cell 11 is column 2, row 3.
    BRKBlock* tile = addItem(static_cast<BRKBlock::ID>(_next->getTag()), cell / kRows, cell % kRows);
    createNext();
    return tile;
}

void BRKBackend::placeStartingTiles() {
    Obj* config = ConfigManager::getInstance()->at("config");
    int blocks = config ? config->getInt("block", 0) : 0;
    // More than the free cells would never finish.
    int free = 0;
    for (BRKBlock* cell : _grid) free += cell ? 0 : 1;
    if (blocks > free) blocks = free;
    for (int n = 0; n < blocks; ++n) {
        int col, row;
        do {
            // Each try costs two draws, column first, and an occupied cell costs two more.
            col = static_cast<int>(_random.next() % kCols);
            row = static_cast<int>(_random.next() % kRows);
        } while (_grid[col * kRows + row]);
        addItem(getNextID(), col, row);
    }
}

// Asking also marks: the first call for a kind returns false and stores its bit, later ones return
// true. Kind 3 sets bit value 8; kinds must stay below 32.
bool BRKBackend::isTileShowed(int id) {
    const uint32_t bit = 1u << (static_cast<uint32_t>(id) >> 24);
    if (_existed & bit) return true;
    _existed |= bit;
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setIntegerForKey("existed", static_cast<int>(_existed));
    settings->flush();
    return false;
}

bool BRKBackend::isLife() const {
    // An empty board counts as alive, without asking the rules for a move.
    if (_tiles->getChildrenCount() == 0) return true;
    BRKRules::Tile cells[kCells];
    for (int i = 0; i < kCells; ++i)
        if (_grid[i]) cells[i] = {_grid[i]->getIndex(), _grid[i]->canMove()};
    return BRKRules::hasMove(cells, kCols, kRows);
}

std::string BRKBackend::gridFault() const {
    int inGrid = 0;
    for (int col = 0; col < kCols; ++col)
        for (int row = 0; row < kRows; ++row) {
            const BRKBlock* tile = getTile(col, row);
            if (!tile) continue;
            ++inGrid;
            const std::string cell = std::to_string(col) + "," + std::to_string(row);
            if (tile->getParent() != _tiles) return "the tile in the grid at " + cell + " is off the board";
            if (tile->getCol() != col || tile->getRow() != row)
                return "the tile at " + cell + " records " + std::to_string(tile->getCol()) + "," +
                       std::to_string(tile->getRow());
        }
    const int children = static_cast<int>(_tiles->getChildrenCount());
    // Each grid tile has by now proved to be a child recording its own cell, so none is counted
    // twice and a difference means children outside the grid.
    if (children != inGrid)
        return std::to_string(children) + " tiles on the board, " + std::to_string(inGrid) + " in the grid";
    return std::string();
}

// Children go above their parent: at `z` 10, a child with local order 2 gets 13. The background
// keeps its order, but its children are still raised.
void BRKBackend::bringItem(eng::Node* node, bool recursive, int z) {
    if (node != _background) {
        node->setGlobalZOrder(static_cast<float>(z));
        _raised.emplace_back(node);
    }
    if (!recursive) return;
    for (eng::Node* child : node->getChildren()) bringItem(child, true, z + child->getLocalZOrder() + 1);
}

void BRKBackend::downItems() {
    // Resets to 0, not to an earlier order; `_raised` holds references, so nodes detached
    // meanwhile are still valid here.
    for (auto& node : _raised) node->setGlobalZOrder(0.f);
    _raised.clear();
}

void BRKBackend::scheduleAction(std::function<void()> function, float delay) {
    // The delay runs as an action on the board, so stopping the board's actions also drops the
    // pending call.
    runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create(std::move(function))));
}

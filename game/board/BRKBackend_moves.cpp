// Swipes and the move: slide every movable tile toward the swipe's edge and join runs of one colour group.
#include <cmath>

#include "board/BRKBackend.h"
#include "data/entry.h"
#include "eng/base/Director.h"
#include "services/SoundManager.h"

// Turns a touch into at most one swipe, and a swipe into a slide of the whole board. Each line is
// read from the edge being swiped to, BRKRules::slideLine decides where its tiles end, and the
// blocks are put back into _grid accordingly. Joins collect in _joins, and a delayed endTurn takes
// over. Input counts only while _status is Playing; a slide that moves something sets Resolving,
// which shuts further swipes out.
bool BRKBackend::onTouchBegan(eng::Touch* touch) {
    NvTouchGroupImpl::onTouchBegan(touch);
    _tracking = false;
    if (getTouchRef()) return true;
    if (_status != Playing) return false;
    _beginPoint = touch->getLocation();
    _tracking = true;
    return true;
}

void BRKBackend::onTouchMoved(eng::Touch* touch) {
    if (getTouchRef()) {
        NvTouchGroupImpl::onTouchMoved(touch);
        return;
    }
    if (!_tracking) return;
    const double now = entry::currentTime();
    // A negative _lastSwipe means no swipe has been made yet, so the gap is not applied.
    if (_lastSwipe >= 0 && now - _lastSwipe < kSwipeGap) return;
    const eng::Vec2 delta = touch->getLocation() - _beginPoint;
    if (_status != Playing) return;
    const float threshold = entry::scalef(kSwipeDistance);
    if (std::fabs(delta.x) < threshold && std::fabs(delta.y) < threshold) return;
    _lastSwipe = now;
    _tracking = false;
    // The longer axis wins, and a tie goes to the vertical: a delta of (50, 50) moves up.
    if (std::fabs(delta.x) > std::fabs(delta.y))
        doMove(delta.x > 0 ? Right : Left);
    else
        doMove(delta.y > 0 ? Up : Down);
}

void BRKBackend::onTouchEnded(eng::Touch* touch) { NvTouchGroupImpl::onTouchEnded(touch); }

// The grid is stored column by column: were kRows 4, column 2, row 1 would be cell 2 * 4 + 1 = 9.
int BRKBackend::cellOf(bool horizontal, int line, int position) const {
    return horizontal ? position * kRows + line : line * kRows + position;
}

void BRKBackend::doMove(Straight d) {
    if (_tutorialRunning && !(d & _tutorialStraight)) return;
    const bool horizontal = d == Left || d == Right;
    const int lines = horizontal ? kRows : kCols;
    const int length = horizontal ? kCols : kRows;
    // For Right, slot 0 is the last column and step is -1, so the slide rule needs no notion of
    // direction.
    const int start = (d == Right || d == Up) ? length - 1 : 0;
    const int step = start == 0 ? 1 : -1;
    bool moved = false;
    for (int line = 0; line < lines; ++line) {
        // Slot k of the line is the k-th cell from the edge the swipe goes to.
        BRKBlock* run[BRKRules::kMaxLine];
        BRKRules::Tile tiles[BRKRules::kMaxLine];
        for (int k = 0; k < length; ++k) {
            BRKBlock*& cell = _grid[cellOf(horizontal, line, start + k * step)];
            run[k] = cell;
            if (cell) tiles[k] = {cell->getIndex(), cell->canMove()};
            // The line is emptied while it is read, so no tile stays behind in a cell it leaves.
            cell = nullptr;
        }
        const BRKRules::Slide slide = BRKRules::slideLine(tiles, length);
        moved = moved || slide.moved;
        for (int k = 0; k < length; ++k) {
            if (!run[k]) continue;
            const int cell = cellOf(horizontal, line, start + slide.to[k] * step);
            moveItem(run[k], cell / kRows, cell % kRows, slide.mainOf[k] == BRKRules::kNone);
        }
        for (int j = 0; j < slide.joinCount; ++j) {
            Join join;
            join.main = run[slide.joins[j]];
            for (int k = 0; k < length; ++k)
                if (slide.mainOf[k] == slide.joins[j]) join.absorbed.emplace_back(run[k]);
            _joins.push_back(std::move(join));
        }
    }
    SoundManager::getInstance()->playSound(_joins.empty() ? "slide.ogg" : "match.ogg");
    eng::Director::getInstance()->setNextDeltaTimeZero(true);
    if (!moved) return;
    // Swipes that move nothing return above, so they neither enter the record nor use up a turn.
    if (_recording) _record.addSwipe(d);
    _status = Resolving;
    scheduleAction([this] { endTurn(true); }, kMoveTime);
}

// Swipes and the move: slide every movable tile toward the swipe's edge and join runs of one colour group.
#include <cmath>

#include "board/BRKBackend.h"
#include "data/entry.h"
#include "eng/base/Director.h"
#include "services/SoundManager.h"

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
    const float now = entry::currentTime();
    if (_lastSwipe >= 0 && now - _lastSwipe < kSwipeGap) return;
    const eng::Vec2 delta = touch->getLocation() - _beginPoint;
    if (_status != Playing) return;
    const float threshold = entry::scalef(kSwipeDistance);
    if (std::fabs(delta.x) < threshold && std::fabs(delta.y) < threshold) return;
    _lastSwipe = now;
    _tracking = false;
    if (std::fabs(delta.x) > std::fabs(delta.y))
        doMove(delta.x > 0 ? Right : Left);
    else
        doMove(delta.y > 0 ? Up : Down);
}

void BRKBackend::onTouchEnded(eng::Touch* touch) { NvTouchGroupImpl::onTouchEnded(touch); }

int BRKBackend::cellOf(bool horizontal, int line, int position) const {
    return horizontal ? position * kRows + line : line * kRows + position;
}

void BRKBackend::doMove(Straight d) {
    if (_tutorialRunning && !(d & _tutorialStraight)) return;
    const bool horizontal = d == Left || d == Right;
    const int lines = horizontal ? kRows : kCols;
    const int length = horizontal ? kCols : kRows;
    const int start = (d == Right || d == Up) ? length - 1 : 0;
    const int step = start == 0 ? 1 : -1;
    bool moved = false;
    for (int line = 0; line < lines; ++line) {
        int target = start;
        _run.clear();
        for (int k = 0, position = start; k < length; ++k, position += step) {
            BRKBlock*& cell = _grid[cellOf(horizontal, line, position)];
            BRKBlock* tile = cell;
            if (!tile) continue;
            cell = nullptr;
            if (!tile->canMove()) {
                flush(_run, line, target, step, horizontal, moved);
                target = position;
            } else if (!_run.empty() && !_run.back()->canJoin(tile)) {
                flush(_run, line, target, step, horizontal, moved);
            }
            _run.push_back(tile);
        }
        flush(_run, line, target, step, horizontal, moved);
    }
    SoundManager::getInstance()->playSound(_joins.empty() ? "slide.ogg" : "match.ogg");
    eng::Director::getInstance()->setNextDeltaTimeZero(true);
    if (!moved) return;
    _status = Resolving;
    scheduleAction([this] { endTurn(true); }, kMoveTime);
}

void BRKBackend::flush(std::vector<BRKBlock*>& run, int line, int& target, int step, bool horizontal, bool& moved) {
    if (run.empty()) return;
    auto place = [&](BRKBlock* tile, bool store) {
        const int cell = cellOf(horizontal, line, target);
        return moveItem(tile, cell / kRows, cell % kRows, store);
    };
    BRKBlock* main = nullptr;
    for (auto it = run.rbegin(); it != run.rend() && !main; ++it)
        if ((*it)->isMain()) main = *it;
    if (!main || run.size() == 1) {
        for (BRKBlock* tile : run) {
            if (place(tile, true)) moved = true;
            target += step;
        }
    } else {
        Join join;
        join.main = main;
        for (BRKBlock* tile : run) {
            place(tile, tile == main);
            if (tile != main) join.absorbed.emplace_back(tile);
        }
        _joins.push_back(std::move(join));
        moved = true;
        target += step;
    }
    run.clear();
}

/*
 * Shows level progress as a bar that fills to the end before it takes on a changed level. setValue
 * stores the target and checkForRun starts the movement; the stop callback set in init leads to
 * onBreak, which empties the bar and calls checkForRun again for the stored target.
 */
#include "board/BRKProgress.h"

#include "eng/skeleton/SkeletonAnimation.h"

BRKProgress::BRKProgress() = default;

BRKProgress::~BRKProgress() = default;

BRKProgress* BRKProgress::create(const std::string& frame, const std::string& background) {
    auto* bar = new BRKProgress();
    return eng::created(bar, bar->init(frame, background));
}

bool BRKProgress::init(const std::string& frame, const std::string& background) {
    if (!NvProgress::init(frame, background, true, 0.f, 360.f, eng::Vec2(0.5f, 0.5f))) return false;
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setonStopped([this] { onBreak(); });
    return true;
}

BRKProgress* BRKProgress::setBreakEffect(const Effects& effects) {
    _breakEffects = effects;
    return this;
}

void BRKProgress::reset(int level, float percent) {
    _barLevel = _targetLevel = level;
    _targetPercent = percent;
    _breaking = false;
    setPercent(percent, false);
}

void BRKProgress::setValue(int level, float percent) {
    _targetLevel = level;
    _targetPercent = percent;
    checkForRun();
}

void BRKProgress::checkForRun() {
    // A value set during a break only waits as the target; onBreak picks it up.
    if (_breaking) return;
    if (_targetLevel == _barLevel) {
        setPercent(_targetPercent, true);
        return;
    }
    _breaking = true;
    // Taken over in one step, so a rise from 3 to 6 gives one break, not three.
    _barLevel = _targetLevel;
    setPercent(1.f, true);
}

void BRKProgress::onBreak() {
    // Ordinary fills stop too and must not play the effects.
    if (!_breaking) return;
    for (auto& effect : _breakEffects) {
        effect->setVisible(true);
        effect->setAnimation(0, "animation", false);
    }
    // Cleared first, since checkForRun returns at once while it is set.
    _breaking = false;
    setPercent(0.f, false);
    checkForRun();
}

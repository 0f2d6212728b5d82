/*
 * Draws a battle character and keeps its look in line with its strength and state. Numbers change
 * through setNumber() or modifyNumber(), but the level follows only when updateLevel() is called;
 * that call changes skin, scale, figure count or animation set and returns to idle. Attack
 * animations raise skeleton events that reach the fire callback with a muzzle position, and shots
 * coming in test the hit box computed when figures are laid out. resetAnim() brings everything
 * back to a fresh start.
 */
#include "board/BRKCharacter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "board/BRKBlock.h"
#include "board/BRKFont.h"
#include "board/BRKRandom.h"
#include "board/BRKRules.h"
#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "services/ResourceManager.h"
#include "widgets/NvLabelImage.h"

namespace {

// Indexed by State from Idle to HurtThunder. The two king states have no entry, and setState()
// returns before it would look one up.
const char* const kStateNames[] = {"idle", "attack", "hurt", "die", "hurt_thunder"};
// Indexed by Type, and also the skeleton names that preload() registers and showAnimation() asks
// for.
const char* const kTypeNames[] = {"castle", "dragon", "human", "catapult"};
constexpr float kFade = 0.15f;

// Where a figure's shot leaves, from the figure's origin.
eng::Vec2 muzzleOf(BRKCharacter::Type type) {
    switch (type) {
        case BRKCharacter::Castle:
            return eng::Vec2(entry::scalef(95), entry::scalef(100));
        case BRKCharacter::Dragon:
            return eng::Vec2(entry::scalef(-56), entry::scalef(70));
        case BRKCharacter::Human:
            return eng::Vec2(entry::scalef(40), entry::scalef(20));
        case BRKCharacter::Catapult:
            return eng::Vec2(entry::scalef(-5), entry::scalef(65));
    }
    return eng::Vec2::ZERO;
}

bool isPlaying(eng::SkeletonAnimation* node, int track, const std::string& name) {
    eng::TrackEntry* current = node->getCurrent(track);
    return current && current->getAnimationName() == name;
}

}  // namespace

void BRKCharacter::preload() {
    ResourceManager::getInstance()->addSpine("castle", 0.6f);
    ResourceManager::getInstance()->addSpine("dragon", 0.55f);
    ResourceManager::getInstance()->addSpine("human", 0.5f);
    ResourceManager::getInstance()->addSpine("catapult", 0.36f);
    ResourceManager::getInstance()->addSpine("number", 1.0f);
    ResourceManager::getInstance()->addSpine("upgrade", 0.55f);
    ResourceManager::getInstance()->addSpine("castle_upgrade", 0.6f);
}

const char* BRKCharacter::getTypeName(Type type) { return kTypeNames[type]; }

BRKCharacter::BRKCharacter(Type type) : _type(type) {}

BRKCharacter::~BRKCharacter() = default;

BRKCharacter* BRKCharacter::create(Type type) {
    auto* character = new BRKCharacter(type);
    return eng::created(character, character->init());
}

bool BRKCharacter::init() { return eng::Node::init(); }

// Must be called before the first getLabel() or setNumber(), since the label is created then, with
// the cache set at that time.
BRKCharacter* BRKCharacter::setLabelCache(NvFrameCache* cache) {
    _labelCache = cache;
    return this;
}

BRKCharacter* BRKCharacter::setOnFire(FireCallback callback) {
    _onFire = std::move(callback);
    return this;
}

void BRKCharacter::setUpgradeThres(int low, int high) {
    _upgradeLow = low;
    _upgradeHigh = high;
}

// With thresholds 1000 and 2000, 999 is level 0, 1000 is level 1 and 2000 is level 2. When both
// are equal, as by default, level 1 is skipped.
int BRKCharacter::calcLevel() const {
    if (_number < _upgradeLow) return 0;
    if (_number < _upgradeHigh) return 1;
    return 2;
}

// Changes only the number and its label; the level waits for updateLevel().
void BRKCharacter::setNumber(int n) {
    _number = n;
    getLabel()->setString(entry::formatMoney(n, 12));
}

void BRKCharacter::modifyNumber(int delta, bool quiet) {
    setNumber(std::max(0, BRKRules::addCount(_number, delta)));
    if (delta < 1 || quiet) return;
    eng::SkeletonAnimation* light = getLight();
    if (!light) return;
    light->setVisible(true);
    light->setAnimation(0, "animation", false);
}

// Created hidden on first use and not added to a parent here, so the caller has to place it.
// Returns null when the skeleton cannot be had.
eng::SkeletonAnimation* BRKCharacter::getLight() {
    if (!_light) {
        _light = ResourceManager::getInstance()->getSkeleton("number");
        if (!_light) return nullptr;
        _light->setColor(BRKBlock::getColor(_type));
        _light->setOpacity(130);
        _light->setVisible(false);
        // The listener holds a plain pointer: a counted one would make the light keep itself
        // alive.
        eng::SkeletonAnimation* light = _light.get();
        light->setCompleteListener([light](eng::TrackEntry*) { light->setVisible(false); });
    }
    return _light.get();
}

NvLabelImage* BRKCharacter::getLabel() {
    if (!_label) {
        _label = createBrkFont("brk2_%c.png", _labelCache);
        _label->setColor(BRKBlock::getColor(_type));
    }
    return _label.get();
}

// Shows the first count figures and fades out the rest. Figures are kept in _figures once made,
// and faded ones only leave the scene. With three figures and count 1, figure 0 fades in while 1
// and 2 fade out; a later count of 3 adds the same ones back.
void BRKCharacter::showAnimation(int count) {
    const int existing = static_cast<int>(_figures.size());
    for (int i = 0; i < std::max(existing, count); ++i) {
        if (i < existing) {
            eng::SkeletonAnimation* figure = _figures[i].get();
            // Stops a fade-out still running, whose last action would remove a figure that is to
            // be shown again.
            figure->stopAllActions();
            if (i < count) {
                if (!figure->getParent()) {
                    addChild(figure);
                    if (_type == Human || _type == Catapult) figure->addAnimation(0, "idle", true);
                }
                figure->runAction(eng::FadeIn::create(kFade));
            } else {
                figure->runAction(eng::Sequence::create(eng::FadeOut::create(kFade), eng::RemoveSelf::create(false)));
            }
            continue;
        }
        eng::SkeletonAnimation* figure = ResourceManager::getInstance()->getSkeleton(getTypeName(_type));
        if (!figure) break;
        figure->setPosition(eng::Vec2::ZERO);
        // The index tells fire() which figure shot, so figures must keep their place in _figures.
        figure->setEventListener([this, i](eng::TrackEntry*, const eng::SkeletonEvent&) { fire(i); });
        _figures.emplace_back(figure);
        addChild(figure);
        // Troops line up to the left, catapults to the right: the third figure is at -70 or +70
        // design units.
        const float x = entry::scalef(35) * i * (_type == Human ? -1.f : 1.f);
        figure->setPositionX(x);
        // The tag remembers the home position, from which resetAnim() restores a figure that ran
        // away.
        figure->setTag(static_cast<int>(std::lround(x)));
        if (_type == Human || _type == Catapult) figure->addAnimation(0, "idle", true);
    }
    setTag(count);
    computeHitBox(count);
}

// Castle and dragon have fixed boxes; the row of troops or catapults gets one spanning its
// figures. In design units, one figure at 0 gives a box from -20, 25 wide; three troops at 0, -35
// and -70 give one from -90, 70 wide.
void BRKCharacter::computeHitBox(int count) {
    switch (_type) {
        case Castle:
            _hitBox = entry::scalef(45, 60, 40, 35);
            break;
        case Dragon:
            _hitBox = entry::scalef(-30, 0, 60, 85);
            break;
        case Human:
        case Catapult: {
            // There may be fewer figures than count if a skeleton could not be had.
            const int shown = std::min(count, static_cast<int>(_figures.size()));
            const float first = shown > 0 ? _figures[0]->getPositionX() : 0.f;
            const float last = shown > 0 ? _figures[shown - 1]->getPositionX() : 0.f;
            _hitBox = eng::Rect(std::min(first, last) - entry::scalef(20), 0.f,
                                std::max(std::fabs(first - last), entry::scalef(25)), entry::scalef(30));
            break;
        }
    }
    // Moves the box into the parent's coordinates, where shots are tested. It does not follow
    // later moves of the character; only another showAnimation() computes it anew.
    _hitBox.origin = _hitBox.origin + getPosition();
}

// Reports the muzzle in the parent's coordinates. For the second troop figure, x is -35 + 40 = 5
// design units from the character's position.
void BRKCharacter::fire(int figure) {
    if (!_onFire || figure >= static_cast<int>(_figures.size())) return;
    _onFire(getPosition() + _figures[figure]->getPosition() + muzzleOf(_type), figure);
}

// Castle animations are named per level, counted from 1: level 0 in Idle gives "lv1_idle". Here
// state must lie between Idle and HurtThunder.
std::string BRKCharacter::animationName(int state) const {
    const char* name = kStateNames[state];
    if (_type != Castle) return name;
    char text[48];
    std::snprintf(text, sizeof text, "lv%d_%s", _level + 1, name);
    return text;
}

// Plays the animations for a state. The castle uses two tracks, 0 for the building and 1 for the
// king, so the king can attack without disturbing the building. One-shot animations queue idle
// behind them, but _state keeps its value until it is set again.
void BRKCharacter::setState(int state) {
    _state = state;
    _stateTime = entry::currentTime();
    if (_type == Castle && !_figures.empty()) {
        eng::SkeletonAnimation* king = _figures[0].get();
        if (state == Die) {
            king->clearTrack(1);
        } else if (state == KingAttack || state == KingAttackThunder) {
            const char* attack = state == KingAttack ? "king_attack" : "king_attack_thunder";
            if (!isPlaying(king, 1, attack)) {
                king->setAnimation(1, attack, false);
                king->addAnimation(1, "king_idle", true);
            }
            return;
        } else if (!isPlaying(king, 1, "king_idle")) {
            king->addAnimation(1, "king_idle", true);
        }
    }
    // King states on another type, or on a castle without figures, are recorded but play nothing.
    if (state < Idle || state > HurtThunder) return;
    const std::string animation = animationName(state);
    const std::string idle = animationName(Idle);
    for (auto& figure : _figures) {
        // Shown figures come first in the list, so the first one outside the scene ends the loop.
        if (!figure->getParent()) break;
        // A second hit during the hurt animation lets it run on instead of restarting it.
        if (isPlaying(figure.get(), 0, animation)) continue;
        figure->clearTrack(0);
        figure->setToSetupPose();
        if (state == Idle) {
            figure->setAnimation(0, idle, true);
        } else {
            figure->setAnimation(0, animation, false);
            figure->addAnimation(0, idle, true);
        }
    }
}

// Applies the level that the current number gives, and does nothing when it is unchanged. The
// dragon changes skin and scale (0.7, 0.85 or 1.0), troops and catapults show level + 1 figures,
// and the castle changes through its animation names alone.
void BRKCharacter::updateLevel(bool animated) {
    const int lvl = calcLevel();
    if (lvl == _level) return;
    switch (_type) {
        case Dragon: {
            if (!_figures.empty()) {
                char skin[24];
                std::snprintf(skin, sizeof skin, "level%d", lvl + 1);
                _figures[0]->setSkin(skin);
            }
            // An earlier scale animation still running would compete with the new scale.
            stopAllActions();
            const float scale = 0.7f + 0.15f * lvl;
            if (animated)
                runAction(eng::EaseSineOut::create(eng::ScaleTo::create(kFade, scale)));
            else
                setScale(scale);
            break;
        }
        case Human:
        case Catapult:
            showAnimation(lvl + 1);
            break;
        case Castle:
            break;
    }
    // The effect needs the old level, so it runs before _level is overwritten; setState() comes
    // after, because the castle's idle name is built from the new one.
    if (animated && _state != Die && lvl != 0) runUpgradeEffect(lvl, _level);
    _level = lvl;
    setState(Idle);
}

void BRKCharacter::runUpgradeEffect(int newLevel, int oldLevel) {
    if (_type != Dragon && _type != Castle) return;
    if (!_upgradeEffect) {
        _upgradeEffect = ResourceManager::getInstance()->getSkeleton(_type == Dragon ? "upgrade" : "castle_upgrade");
        if (!_upgradeEffect) return;
        addChild(_upgradeEffect, 1);
        eng::SkeletonAnimation* effect = _upgradeEffect;
        effect->setCompleteListener([effect](eng::TrackEntry*) { effect->clearTracks(); });
    }
    const char* animation = "animation";
    // The lower of the two levels picks the animation: 0 to 1 and 0 to 2 play "lv1_upgrade", 1 to
    // 2 plays "lv2_upgrade".
    if (_type == Castle) animation = std::min(newLevel, oldLevel) < 1 ? "lv1_upgrade" : "lv2_upgrade";
    _upgradeEffect->setAnimation(0, animation, false);
}

// Undoes what a battle did to the figures, including the mirroring and the run of troopRun().
// showAnimation(1) comes first so that a figure exists for updateLevel() to dress.
void BRKCharacter::resetAnim() {
    _state = -1;
    showAnimation(1);
    for (auto& figure : _figures) {
        figure->clearTracks();
        figure->setToSetupPose();
        figure->stopAllActions();
        figure->setScaleX(1.f);
        figure->setPositionX(static_cast<float>(figure->getTag()));
    }
    _stateTime = 0.f;
    // No number gives level -1, so updateLevel() cannot return early and applies everything again;
    // for troops and catapults this also recomputes the hit box from the restored positions.
    _level = -1;
    updateLevel(false);
}

// Sends the shown figures off to the left, mirrored, in 3 seconds. _state is set directly, not
// through setState(), so no die animation plays, yet contain() already lets shots pass.
void BRKCharacter::troopRun() {
    _state = Die;
    for (auto& figure : _figures) {
        if (!figure->getParent()) break;
        figure->setScaleX(-1.f);
        figure->runAction(eng::MoveBy::create(3.f, eng::Vec2(-entry::ScreenWidth() / 2, 0.f)));
    }
}

// One random value serves both axes, so the aim points lie on a diagonal of the box. With unit()
// from 0 to 1 they stay within 30% of the width and height from its middle, 18 units to either
// side for a width of 60.
eng::Vec2 BRKCharacter::randomTarget() const {
    const float u = 0.5f - static_cast<float>(BRKRandom::presentation().unit());
    return eng::Vec2(_hitBox.getMidX() + _hitBox.size.width * 0.6f * u,
                     _hitBox.getMidY() + _hitBox.size.height * 0.6f * u);
}

// There is no lower edge: a shot that drops past the box within one frame still counts as a hit if
// its x lies inside.
bool BRKCharacter::contain(const eng::Vec2& point) const {
    if (_state == Die) return false;
    return point.x >= _hitBox.getMinX() && point.x <= _hitBox.getMaxX() && point.y <= _hitBox.getMaxY();
}

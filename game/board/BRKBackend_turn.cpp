// Turn resolution: join values and item effects, line clears, gold, the battle cycle, spawn, loss checks,
// score and level, gold, and the effects that show them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "board/BRKBackend.h"
#include "board/BRKEffect.h"
#include "board/BRKFont.h"
#include "board/BRKProgress.h"
#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "eng/base/Director.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "services/ConfigManager.h"
#include "services/NvManager.h"
#include "services/ResourceManager.h"
#include "services/SkeletonGroup.h"
#include "services/SoundManager.h"
#include "widgets/NvLabelImage.h"
#include "widgets/NvSprite.h"

namespace {

constexpr float kPi = 3.14159265358979f;

void playSound(const char* file) { SoundManager::getInstance()->playSound(file); }

// Walks the whole subtree. Nodes that are not sprites stay unchanged, but their children are still
// visited.
void greyAll(eng::Node* node) {
    if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) sprite->setGrayScale(true);
    for (eng::Node* child : node->getChildren()) greyAll(child);
}

// The format must take exactly one int; a result longer than 31 characters is cut off.
std::string decimal(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Passing a negative delta with addScore set lowers the number but not the score, because
// modifyScore ignores losses.
void BRKBackend::changeValue(BRKCharacter::Type type, int delta, bool addScore) {
    BRKCharacter* character = _characters[type];
    character->modifyNumber(delta, false);
    if (addScore) modifyScore(delta);
    if (_tutorialRunning) addTutorialEffect(character->getLabel(), delta);
}

// Board and gold change at once, while battle and closeTurn run as queued actions, in that order.
// With resolve false the pending joins are dropped without taking effect.
void BRKBackend::endTurn(bool resolve) {
    if (_tutorialRunning) downItems();
    int values[5] = {0, 0, 0, 0, 0};
    std::vector<LineClear> clears;
    const bool joined = !_joins.empty();
    if (resolve) {
        resolveJoins(values, clears);
        // Line clears wait until all joins are resolved; run earlier, one could remove the main
        // tile of a join still to be handled.
        for (const LineClear& clear : clears) clearLine(clear);
    }
    if (values[BRKRules::kGoldKind] != 0) modifyGold(values[BRKRules::kGoldKind], false);

    std::vector<eng::FiniteTimeAction*> sequence;
    // With all four values zero no battle is queued, and the turn goes on to its closing steps.
    if (values[0] || values[1] || values[2] || values[3]) {
        // The values array is gone by the time the action runs, so the lambda carries its own
        // copy.
        const std::array<int, 5> kept = {values[0], values[1], values[2], values[3], values[4]};
        sequence.push_back(eng::CallFunc::create([this, kept] { battle(kept.data()); }));
    }
    // The tutorial advances only after a turn that joined tiles or earned gold. It then holds the
    // locked screen for two seconds, leaving the result in view before the next step.
    const bool advance = _tutorialRunning && (joined || values[BRKRules::kGoldKind] != 0);
    if (advance) {
        sequence.push_back(eng::CallFunc::create([this] { lockTutorialScreen(); }));
        sequence.push_back(eng::DelayTime::create(2.f));
    }
    // Comes last because it lets the player act again and checks for a loss, both of which need
    // the battle's final numbers.
    sequence.push_back(eng::CallFunc::create([this, resolve, advance] { closeTurn(resolve, advance); }));
    runAction(eng::Sequence::createWithActions(sequence));
    // Gives the next frame a time step of zero, so the time spent resolving does not make the new
    // actions jump ahead.
    eng::Director::getInstance()->setNextDeltaTimeZero(true);
    _joins.clear();
}

// Sums the join results by kind into values and collects line clears for the caller. Two joins of
// one kind add up: 30 and 50 leave 80 in that slot.
void BRKBackend::resolveJoins(int values[5], std::vector<LineClear>& clears) {
    // Read once up front, so every join of this turn is valued against the same dragon number,
    // before the battle changes it.
    const int dragonNumber = _characters[BRKCharacter::Dragon]->getNumber();
    for (Join& join : _joins) {
        BRKBlock* main = join.main.get();
        const int col = main->getCol();
        const int row = main->getRow();
        // Sized for a whole board and filled without a bounds check; a join must never absorb more
        // tiles than there are cells.
        int absorbed[kCells];
        int count = 0;
        for (auto& tile : join.absorbed) {
            // The index has to be read before removeItem takes the tile away.
            absorbed[count++] = tile->getIndex();
            removeItem(tile.get());
        }
        const int kind = main->getIndex();
        const BRKRules::Join outcome = BRKRules::joinOf(kind, absorbed, count, _level, dragonNumber);
        if (outcome.lineClear != BRKRules::kNone) clears.push_back({BRKBlock::idOfKind(outcome.lineClear), col, row});
        values[kind] = BRKRules::addCount(values[kind], outcome.value);
        if (outcome.value != 0) {
            addEffectNumber(col, row, main->getBRKID(), outcome.value);
            // Only kinds below kTypes have a character, and so a label for the effect to use.
            if (kind < BRKCharacter::kTypes)
                _effect->addNode(main, _characters[kind]->getLabel(), BRKBlock::getColor(kind));
        }
        // A big join uses up its result tile as well, so the cell is emptied. The grid is stored
        // column by column, hence col * kRows + row. Otherwise the main tile stays on the board.
        if (outcome.big) {
            _grid[col * kRows + row] = nullptr;
            addEffectJoin(col, row, 3, main->getBRKID());
            removeItem(main);
        } else {
            addEffectJoin(col, row, 2, main->getBRKID());
        }
    }
}

// Covers the cross through the clear's cell. For a clear at column 2, row 1, cells (2, 3) and (4,
// 1) are tested while (3, 3) is skipped. Within the cross, lineClearTakes decides by kind which
// tiles go.
void BRKBackend::clearLine(const LineClear& clear) {
    for (int col = 0; col < kCols; ++col) {
        for (int row = 0; row < kRows; ++row) {
            if (col != clear.col && row != clear.row) continue;
            BRKBlock*& cell = _grid[col * kRows + row];
            // The top byte of an id holds the kind: 0x03000000 >> 24 gives 3.
            if (!cell || !BRKRules::lineClearTakes(static_cast<int>(clear.id >> 24), cell->getIndex())) continue;
            addEffectJoin(col, row, 2, cell->getBRKID());
            removeItem(cell);
            cell = nullptr;
        }
    }
    const float c = static_cast<float>(clear.col);
    const float r = static_cast<float>(clear.row);
    // One arrow per direction, left out where the cell already lies on that edge. The targets lie
    // half a cell outside the board; 4.5 and 3.5 are fixed for last indices 4 and 3, so a
    // different board size needs them changed too.
    if (clear.col > 0) flyArrow(clear, -0.5f, r);
    if (clear.row > 0) flyArrow(clear, c, -0.5f);
    if (clear.col < kCols - 1) flyArrow(clear, 4.5f, r);
    if (clear.row < kRows - 1) flyArrow(clear, c, 3.5f);
}

void BRKBackend::flyArrow(const LineClear& clear, float col, float row) {
    const eng::Vec2 from = getLocation(static_cast<float>(clear.col), static_cast<float>(clear.row));
    const eng::Vec2 to = getLocation(col, row);
    NvSprite* arrow = nullptr;
    if (_spareArrows->empty()) {
        arrow = NvSprite::create("arrow.png");
        arrow->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    } else {
        arrow = _spareArrows->back().get();
        // The pool may hold the last reference. Retaining before pop_back keeps the arrow alive,
        // and autorelease gives that reference back later, once the board has taken the arrow.
        arrow->retain();
        arrow->autorelease();
        _spareArrows->pop_back();
    }
    arrow->setPosition(from);
    arrow->setColor(BRKBlock::getColor(static_cast<int>(clear.id >> 24)));
    // atan2 gives radians, which become degrees with the sign turned. A flight to the left gives
    // 0, so the picture is used unrotated in that direction; a flight to the right gives 180, one
    // towards larger y gives 90.
    arrow->setRotation(-std::atan2(to.y - from.y, to.x - from.x) * 180.f / kPi + 180.f);
    // The lambda shares ownership of the pool, so an arrow landing after the board object is gone
    // still has a valid place to go.
    std::shared_ptr<std::vector<eng::RefPtr<NvSprite>>> spare = _spareArrows;
    arrow->runAction(eng::Sequence::create(eng::MoveTo::create(0.2f, to), eng::CallFunc::create([spare, arrow] {
                                               // Must come before removeFromParent, so that the
                                               // pool holds a reference when the board drops its
                                               // own.
                                               spare->emplace_back(arrow);
                                               arrow->removeFromParent();
                                           })));
    _board->addChild(arrow, 10);
}

// Adds all gains before the first attack, so each attacker strikes with this turn's gain included:
// 100 plus a gain of 20 strikes with 120. Characters without a gain do not attack.
void BRKBackend::battle(const int values[5]) {
    for (int t = 0; t < BRKCharacter::kTypes; ++t)
        if (values[t] != 0) changeValue(static_cast<BRKCharacter::Type>(t), values[t], true);
    std::vector<eng::FiniteTimeAction*> queue;
    for (int t = 0; t < BRKCharacter::kTypes; ++t)
        if (values[t] != 0) attack(static_cast<BRKCharacter::Type>(t), queue);
    if (queue.empty()) return;
    // Cuts off an attack animation still running from an earlier turn. The numbers are unaffected,
    // as attack changes them when it is called.
    _board->stopAllActions();
    _board->runAction(eng::Sequence::createWithActions(queue));
}

// The target loses the attacker's number immediately; only the animation goes into the queue. A
// character already hit in this loop therefore strikes with what it has left.
void BRKBackend::attack(BRKCharacter::Type attacker, std::vector<eng::FiniteTimeAction*>& queue) {
    BRKCharacter* self = _characters[attacker];
    const auto target = static_cast<BRKCharacter::Type>(BRKRules::targetOf(attacker));
    const int n = self->getNumber();
    changeValue(target, -n, true);
    // The castle is animated even when its number is 0, and without a delay. It goes through two
    // states, one after the other.
    if (attacker == BRKCharacter::Castle) {
        queue.push_back(eng::CallFunc::create([self] {
            self->setState(BRKCharacter::Attack);
            self->setState(BRKCharacter::KingAttack);
        }));
        return;
    }
    if (n == 0) return;
    // Spaces the strikes: three of these attackers start at 0, 0.2 and 0.4 seconds.
    if (!queue.empty()) queue.push_back(eng::DelayTime::create(0.2f));
    queue.push_back(eng::CallFunc::create([self] { self->setState(BRKCharacter::Attack); }));
}

// Ends every turn, whether it came from joins or from the reinforcement skill. In the tutorial
// there is no spawn, loss check or save, only the step forward.
void BRKBackend::closeTurn(bool resolve, bool advanceTutorial) {
    // Set before onEndTurn, because lose may change it to Ended there and that has to stand.
    _status = Playing;
    for (BRKCharacter* character : _characters) character->updateLevel(true);
    if (!_tutorialRunning) {
        ConfigManager::getInstance()->pullCache();
        onEndTurn(resolve);
        // Saved after onEndTurn, so the new tile is already on the board.
        saveGame();
    } else if (advanceTutorial) {
        nextTutorial();
    }
}

void BRKBackend::onEndTurn(bool spawn) {
    // Checked before the spawn, so a fallen castle ends the game without a new tile appearing.
    if (_characters[BRKCharacter::Castle]->getNumber() == 0) {
        lose(CastleFallen);
        return;
    }
    BRKBlock* spawned = spawn ? spawnTile() : nullptr;
    // Checked after the spawn, since the new tile may have taken the last free cell.
    if (!isLife()) {
        lose(NoMoveLeft);
        return;
    }
    if (_shownLevel != _level) {
        _shownLevel = _level;
        updateNumber();
    }
    // Without a spawn there is nothing to explain. The hint is also skipped for main tiles and for
    // ids that isTileShowed already reports.
    if (_tutorialRunning || !spawned || isTileShowed(spawned->getBRKID()) || spawned->isMain()) return;
    showSuggest(hintText(spawned), spawned);
    bringItem(spawned, true, 4);
}

// Ids not listed give an empty text. The Crystal's figure is fixed here, while the Tower's is
// worked out from the current level.
std::string BRKBackend::hintText(BRKBlock* tile) const {
    switch (tile->getBRKID()) {
        case BRKBlock::Axe:
            return entry::getString(5);
        case BRKBlock::DoubleAxe:
            return entry::getString(6);
        case BRKBlock::Knight:
            return entry::getString(7);
        case BRKBlock::King:
            return entry::getString(8);
        case BRKBlock::Stone:
            return entry::getString(9);
        case BRKBlock::Crystal:
            return entry::fillText(entry::getString(10), {entry::formatMoney(1000, 7)});
        case BRKBlock::Tower:
            return entry::fillText(entry::getString(11),
                                   {entry::formatMoney(scaleScore(BRKRules::towerBonus(_level)), 7)});
        default:
            return std::string();
    }
}

// Ends play at once but spreads the ending over time: the picture blinks, the characters react
// after 1 second, and onDead follows after 4.
void BRKBackend::lose(Ending ending) {
    _status = Ended;
    _ending = ending;
    keepRecord();
    const char* picture = ending == CastleFallen ? "castle_score_zero.png" : "no_move_remain.png";
    for (BRKBlock* tile : _grid)
        if (tile) greyAll(tile);
    NvSprite* image = NvSprite::create(picture);
    image->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    image->setPosition(eng::Vec2(entry::scalef(0), entry::scalef(230)));
    _world->addChild(image);
    _lossPicture = image;
    // Each round lasts 0.05 + 0.1 seconds, so 20 rounds take 3 seconds. The picture ends visible
    // and stays until the action at 4 seconds removes it.
    image->runAction(eng::Repeat::create(eng::Sequence::create(eng::Hide::create(), eng::DelayTime::create(0.05f),
                                                               eng::Show::create(), eng::DelayTime::create(0.1f)),
                                         20));
    scheduleAction(
        [this] {
            _characters[BRKCharacter::Castle]->setState(BRKCharacter::Die);
            _characters[BRKCharacter::Human]->troopRun();
        },
        1.f);
    scheduleAction(
        [this, image] {
            onDead();
            image->removeFromParent();
            // Cleared only if it still points to this picture, so that a newer one is not
            // forgotten.
            if (_lossPicture == image) _lossPicture = nullptr;
        },
        4.f);
}

// Announces the final result; lose calls it once its scene has played.
void BRKBackend::onDead() {
    _board->stopAllActions();
    _status = Ended;
    SoundManager* sound = SoundManager::getInstance();
    sound->stopMusic();
    sound->playSound("gameover.ogg");
    ConfigManager* progress = ConfigManager::getInstance();
    // Must be decided before updateBest, after which the score could no longer exceed the best.
    // Equalling the old best does not count as a new one.
    _newBest = _score > progress->getBest();
    progress->updateBest(_score);
    progress->pullCache();
    if (_onGameOver) _onGameOver(_score, progress->getBest(), _goldShown, _level);
    NvManager::getInstance()->onEndgame();
}

void BRKBackend::onWin() { _status = Ended; }

// Losses are ignored, so the score never falls. A delta of 0 still refreshes labels and bars, just
// without the number animation.
void BRKBackend::modifyScore(int delta) {
    if (delta < 0) return;
    ConfigManager* progress = ConfigManager::getInstance();
    _gameExp = BRKRules::addCount(_gameExp, delta);
    _score = BRKRules::addCount(_score, delta);
    progress->updateLevel(_gameExp, _level, false);
    _scoreLabel->setString(entry::formatMoney(_score, 12));
    // The label's tag remembers the level last shown. A tag of -1 means none has been shown yet,
    // so the first display plays no level-up sound.
    if (_level != _levelLabel->getTag()) {
        _levelLabel->setString(decimal("%d", _level));
        if (_levelLabel->getTag() != -1 && _level > 1) playSound("levelup.ogg");
        _levelLabel->setTag(_level);
    }
    const int gameNeed = progress->getNeedExp(_level + 1, false);
    // The bar shows the share of the next level's need: 30 of 120 gives 0.25. A need of 0 leaves
    // it empty instead of dividing by zero.
    _gameBar->setValue(_level, gameNeed > 0 ? static_cast<float>(_gameExp) / gameNeed : 0.f);
    // Tutorial points count for this game only and add nothing to the king's experience.
    if (!_tutorialRunning) {
        progress->addExp(delta);
        _kingLevel = progress->getKingLevel();
    }
    if (_kingLevel != _kingLevelLabel->getTag()) {
        _kingLevelLabel->setString(decimal("%d", _kingLevel));
        if (_kingLevelLabel->getTag() != -1) playSound("levelup.ogg");
        _kingLevelLabel->setTag(_kingLevel);
        // Skills unlock by king level, so their buttons must follow a change of it.
        refreshSkill(false);
    }
    const int kingNeed = progress->getNeedExp(_kingLevel + 1, true);
    _kingBar->setValue(_kingLevel, kingNeed > 0 ? static_cast<float>(progress->getKingExp()) / kingNeed : 0.f);
    if (progress->getKingExp() != 0) glow(_kingGlow);
    glow(_gameGlow);
    if (delta != 0) playNumber(_scoreNumber, _scoreLabel);
}

// During the tutorial only the displayed gold changes, unless always is set; outside it both
// amounts change.
void BRKBackend::modifyGold(int delta, bool always) {
    if (!_tutorialRunning || always) ConfigManager::getInstance()->addGold(delta);
    if (_tutorialRunning) addTutorialEffect(_goldLabel, delta);
    // Stops at the int range as the stored gold does, whatever a video server credits.
    _goldShown = BRKRules::addCount(_goldShown, delta);
    _goldLabel->setString(entry::formatMoney(_goldShown, 12));
    // What the player can afford depends on the gold just changed.
    refreshSkill(false);
    if (delta != 0) playNumber(_goldNumber, _goldLabel);
}

void BRKBackend::glow(eng::SkeletonAnimation* glow) {
    if (!glow) return;
    glow->setVisible(true);
    glow->setAnimation(0, "animation", true);
    // Drops the pending hide of an earlier glow. One restarted after 0.6 seconds then lasts until
    // 1.6 instead of vanishing at 1.0.
    glow->stopAllActions();
    glow->runAction(eng::Sequence::create(eng::DelayTime::create(1.f), eng::Hide::create()));
}

void BRKBackend::playNumber(eng::SkeletonAnimation* number, eng::Node* label) {
    if (!number) return;
    // Starts half the label's width to the left of its position: x 300 with width 80 gives 260.
    // Callers set the text first, because the width depends on it.
    number->setPosition(label->getPosition() - eng::Vec2(label->getBoundingBox().size.width / 2, 0.f));
    number->setVisible(true);
    number->setAnimation(0, "animation", false);
}

// Sizes below 3 play the small animation, size 3 the large one, which is also drawn higher up on
// the board. If the skeleton is not available, the effect is skipped.
void BRKBackend::addEffectJoin(int col, int row, int size, int id) {
    eng::SkeletonAnimation* effect = ResourceManager::getInstance()->getSkeleton("tiles");
    if (!effect) return;
    effect->setPosition(getLocation(static_cast<float>(col), static_cast<float>(row)));
    effect->setOpacity(180);
    // The unsigned cast keeps an id with its top bit set from shifting down to a negative kind.
    effect->setColor(BRKBlock::getColor(static_cast<int>(static_cast<uint32_t>(id) >> 24)));
    effect->setAnimation(0, size < 3 ? "2block" : "3block", false);
    // Back to the skeleton cache for the next join, through an action: the listener runs inside the effect's
    // own update.
    effect->setCompleteListener([effect](eng::TrackEntry*) {
        effect->runAction(eng::CallFunc::create([effect] {
            if (SkeletonGroup* group = ResourceManager::getInstance()->getSkeletonGroup("tiles"))
                group->addCache(effect);
            else
                effect->removeFromParent();
        }));
    });
    _board->addChild(effect, size <= 2 ? 1 : 10);
}

// Shows the gain rising and fading over one second, then returns the label to the pool.
void BRKBackend::addEffectNumber(int col, int row, int id, int value) {
    NvLabelImage* label = nullptr;
    if (_spareNumbers->empty()) {
        label = createBrkFont("brk3_%c.png", _joinGlyphs.get());
    } else {
        // Handed on like a new label: owned by the frame's pool until the board takes it.
        label = _spareNumbers->back().get();
        label->retain();
        label->autorelease();
        _spareNumbers->pop_back();
        // The last fade left a pooled label at opacity 0; without this reset it would stay
        // invisible.
        label->setOpacity(255);
    }
    label->setString(decimal("+%d", value));
    label->setPosition(getLocation(static_cast<float>(col), static_cast<float>(row)));
    label->setColor(_scoreLabel->getColor());
    label->setScale(1.25f);
    std::shared_ptr<std::vector<eng::RefPtr<NvLabelImage>>> spare = _spareNumbers;
    eng::CallFunc* recycle = eng::CallFunc::create([spare, label] {
        // The pool takes its reference before the board lets go, so the label survives for its
        // next use.
        spare->emplace_back(label);
        label->removeFromParent();
    });
    label->runAction(eng::Sequence::create(eng::EaseSineIn::create(eng::FadeOut::create(1.f)), recycle));
    label->runAction(eng::EaseSineOut::create(eng::MoveBy::create(1.f, eng::Vec2(0.f, entry::scalef(100)))));
    _board->addChild(label, 10);
}

// The floating text joins the node's own parent, so the node's position can be used directly.
void BRKBackend::addTutorialEffect(eng::Node* node, int value) {
    // Nothing changed, nothing to float ("-0").
    if (value == 0 || !node || !node->getParent()) return;
    NvLabelImage* label = createBrkFont("brk2_%c.png", _labelGlyphs.get());
    char text[32];
    // The sign is written by hand, so gains carry a plus: 30 gives "+30" and -30 gives "-30".
    std::snprintf(text, sizeof text, "%c%d", value >= 1 ? '+' : '-', std::abs(value));
    label->setString(text);
    label->setPosition(node->getPosition() + eng::Vec2(0.f, entry::scalef(40)));
    label->setScale(1.25f);
    label->setColor(node->getColor());
    // The fade lasts 1.2 seconds and the rise 0.8, so the text stands still while it finishes
    // fading. This label is not pooled and removes itself.
    label->runAction(
        eng::Sequence::create(eng::EaseSineIn::create(eng::FadeOut::create(1.2f)), eng::RemoveSelf::create()));
    label->runAction(eng::EaseSineOut::create(eng::MoveBy::create(0.8f, eng::Vec2(0.f, entry::scalef(80)))));
    node->getParent()->addChild(label, 10);
}

// Skills: the click flow with its refusals, the preview, and the four effects with their payment.
#include "board/BRKBackend.h"
#include "board/BRKSkill.h"
#include "board/BRKTutorial.h"
#include "board/SkillPreview.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "services/NvManager.h"
#include "services/ResourceManager.h"
#include "services/SoundManager.h"
#include "ui/ConfirmPopup.h"

namespace {

// These values are the indices into _skills and also what _record.addSkill stores, so renumbering
// them changes the meaning of both.
enum { kCastleBoost = 0, kReinforcement = 1, kDragonThunder = 2, kCatapultThunder = 3 };
constexpr int kTutorialSkill = kDragonThunder;
constexpr int kTutorialSkillStep = 10;
constexpr int kNotEnoughGoldText = 14, kBoardFullText = 15, kNoCatapultText = 16, kNoDragonText = 17;
constexpr int kThunderZ = 10;

void playSound(const char* file) { SoundManager::getInstance()->playSound(file); }

// Null data gives an empty text, so the preview still opens for a skill without data.
std::string textOf(Obj* data, const char* key) { return data ? data->getString(key, "") : std::string(); }

}  // namespace

void BRKBackend::hint(const std::string& text) {
    if (_onHint) _onHint(text, kHintSeconds);
}

// Refuses in a fixed order: locked, used up, too expensive. Only then does it open the preview.
// Nothing is paid or applied here; the preview's callback hands over to useSkill for that.
void BRKBackend::skillClicked(int index) {
    if (_status != Playing) return;
    playSound("clickbutton.ogg");
    // Made on the first click and retained, so later clicks reuse the same preview together with
    // any hooks still set on it.
    if (!_preview) {
        _preview = SkillPreview::create();
        _preview->retain();
    }
    BRKSkill* skill = _skills[index];
    // In the tutorial only the dragon thunder at step 10 gets past this point; other clicks end
    // here without a hint.
    if (_tutorialRunning) {
        if (index != kTutorialSkill || _tutorial->getStep() != kTutorialSkillStep) return;
        // The hooks stay on the reused preview until clearPreviewHooks drops them, otherwise later
        // previews would go on moving the tutorial hand.
        _preview->setPreShow([this] {
            downItems();
            NvButton* use = _preview->getUseButton();
            _tutorial->handPress(eng::Vec2(use->getContentSize().width / 2, use->getContentSize().height / 2), use);
        });
        // Closing the preview leads the player back to the skill button, so that the step can be
        // tried again.
        _preview->setPreHide([this] {
            BRKSkill* thunder = _skills[kTutorialSkill];
            bringItem(thunder, true, 4);
            _tutorial->handPress(thunder->getPosition(), _hud);
            _tutorial->showExistText();
        });
    }
    if (skill->getLevel() == 0) {
        hint(entry::fillText("Unlock at king level %s", {std::to_string(skill->getThres(0))}));
        return;
    }
    if (skill->getRemain() < 1) {
        hint("This skill is out of times");
        return;
    }
    // Compares with the displayed gold, because tutorial changes may never reach the stored
    // amount. Having exactly the cost is enough.
    if (_goldShown < skill->getCost()) {
        ConfirmPopup::create()->show(
            "You need more Gold to use this skill, watch video now?", [] { NvManager::getInstance()->showVideoAds(); },
            "Watch Now!", nullptr, "No, thanks");
        return;
    }
    const int amount = BRKRules::skillAmount(_level, skill->getRatio());
    std::string description = textOf(skill->getData(), "description");
    if (index == kCastleBoost) description = entry::fillText(description, {entry::formatMoney(amount, 7)});
    _preview->show(index, textOf(skill->getData(), "name"), description, [this, index] { useSkill(index); });
}

// Repeats the checks of skillClicked, then applies, records, pays and counts the use, in that
// order. A skill that applySkill refuses is neither recorded nor paid for.
void BRKBackend::useSkill(int index) {
    if (_preview) _preview->hide();
    BRKSkill* skill = _skills[index];
    // The preview may have stayed open while the game moved on.
    if (_status != Playing || skill->getRemain() <= 0) return;
    if (skill->getCost() > _goldShown) {
        hint(entry::getString(kNotEnoughGoldText));
        return;
    }
    // Worked out again instead of taken from the preview, since _level may have changed while it
    // was open.
    const int amount = BRKRules::skillAmount(_level, skill->getRatio());
    if (!applySkill(index, amount)) return;
    if (_recording) _record.addSkill(index);
    modifyGold(-skill->getCost(), false);
    skill->applied();
}

// Returns true only if the effect took place, which is what makes useSkill charge for it. Only the
// reinforcement starts endTurn; the other skills leave the turn as it is.
bool BRKBackend::applySkill(int index, int amount) {
    switch (index) {
        case kCastleBoost:
            playSound("skill1.ogg");
            changeValue(BRKCharacter::Castle, amount, true);
            _characters[BRKCharacter::Castle]->updateLevel(true);
            return true;
        case kReinforcement: {
            // Must come before the draw below, which would never end on a board without a free
            // cell.
            if (_tiles->getChildrenCount() >= kCells) {
                hint(entry::getString(kBoardFullText));
                return false;
            }
            playSound("skill2.ogg");
            int col, row;
            // Draws a column, then a row, and repeats until the cell is free. The number of values
            // taken from _random therefore depends on how full the board is.
            do {
                col = static_cast<int>(_random.next() % kCols);
                row = static_cast<int>(_random.next() % kRows);
            } while (getTile(col, row));
            addItem(BRKBlock::Human, col, row);
            // Blocks further skills until closeTurn sets Playing again. Passing false makes
            // endTurn skip the joins and the spawn.
            _status = Resolving;
            scheduleAction([this] { endTurn(false); }, kMoveTime);
            return true;
        }
        case kDragonThunder:
            return thunderOnDragons();
        case kCatapultThunder:
            return thunderOnCatapult();
        default:
            return false;
    }
}

bool BRKBackend::thunderOnDragons() {
    if (_tutorialRunning) {
        // Without the dimming nothing needs raising; a raised label would hide its new glyphs under its badge.
        downItems();
        lockTutorialScreen();
        clearPreviewHooks();
    }
    bool found = false;
    // The loop variable is a reference, so setting it to null empties the grid cell itself. The
    // effect reads the tile's place and id before removeItem.
    for (BRKBlock*& cell : _grid) {
        if (!cell || cell->getBRKID() != BRKBlock::Dragon) continue;
        addEffectJoin(cell->getCol(), cell->getRow(), 1, cell->getBRKID());
        removeItem(cell);
        cell = nullptr;
        found = true;
    }
    if (!found) {
        hint(entry::getString(kNoDragonText));
        return false;
    }
    _characters[BRKCharacter::Castle]->setState(BRKCharacter::KingAttackThunder);
    BRKCharacter* dragon = _characters[BRKCharacter::Dragon];
    dragon->setState(BRKCharacter::HurtThunder);
    if (eng::SkeletonAnimation* thunder = ResourceManager::getInstance()->getSkeleton("thunder")) {
        thunder->setPosition(dragon->getPosition());
        thunder->setAnimation(0, "animation", false);
        // Removed through an action: the listener runs inside the thunder's own update.
        thunder->setCompleteListener([this, thunder](eng::TrackEntry*) {
            thunder->runAction(eng::RemoveSelf::create());
            // A skip while it struck has already finished the tutorial.
            if (_tutorialRunning && _tutorial->getStep() == kTutorialSkillStep) nextTutorial();
        });
        // With the animation, the tutorial moves on when the strike completes; without a skeleton
        // there is no such event, so the branch below advances it at once.
        _world->addChild(thunder, kThunderZ);
    } else if (_tutorialRunning) {
        nextTutorial();
    }
    playSound("skill3and4.ogg");
    return true;
}

void BRKBackend::clearPreviewHooks() {
    if (!_preview) return;
    _preview->setPreShow(nullptr);
    _preview->setPreHide(nullptr);
}

// Strikes a single catapult, the one scanCells returns, whereas thunderOnDragons clears every
// dragon on the board. A negative index means there is none, and the skill is refused.
bool BRKBackend::thunderOnCatapult() {
    const int found = scanCells([](BRKBlock* tile) { return tile && tile->getBRKID() == BRKBlock::Catapult; });
    if (found < 0) {
        hint(entry::getString(kNoCatapultText));
        return false;
    }
    BRKBlock*& cell = _grid[found];
    addEffectJoin(cell->getCol(), cell->getRow(), 1, cell->getBRKID());
    removeItem(cell);
    cell = nullptr;
    _characters[BRKCharacter::Castle]->setState(BRKCharacter::KingAttackThunder);
    playSound("skill3and4.ogg");
    return true;
}

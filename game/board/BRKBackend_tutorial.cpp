// The tutorial script: eleven steps on the real board, each laying out a few tiles, raising what it is about
// above the dimming, and allowing one swipe direction, taps, or one skill; then the reward panel. Also the
// first-appearance hints of normal games.
#include "board/BRKBackend.h"
#include "board/BRKSkill.h"
#include "board/BRKTutorial.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "services/ConfigManager.h"
#include "widgets/NvLabelImage.h"

namespace {

constexpr int kRaisedZ = 4;
constexpr int kLastStep = 11;
// Index into _skills of the skill that step 10 raises and points the hand at.
constexpr int kThunderSkill = 2;
// Text widths that keep beside the hand's column (step 8) or in the board's corner (step 10), design units.
constexpr float kNarrowText = 380;
constexpr float kCornerText = 260;

}  // namespace

// Begins the script and installs the two ways to move it by hand: a tap, which counts only in
// steps 1 to 3, and the skip action, which goes straight to the reward. Both actions are set
// before nextTutorial() lays out the first step, so that step can already be tapped or skipped.
void BRKBackend::startTutorial() {
    _tutorial->start();
    _tutorial->setClickAction([this] {
        const int step = _tutorial->getStep();
        // Steps 4 to 10 ignore a plain tap, since they wait for a swipe or a skill.
        if (step >= 1 && step <= 3) nextTutorial();
    });
    _tutorial->setSkipAction([this] { finishTutorial(); });
    showButtons(false);
    nextTutorial();
}

// Advances the step, sets the locks that belong to it and lays it out on an emptied board. Step 11
// passes through here too, so the board is already clear when runTutorialStep() hands over to
// finishTutorial().
void BRKBackend::nextTutorial() {
    _tutorial->next();
    const int step = _tutorial->getStep();
    _tutorial->lockScreen(step >= 1 && step <= 3, true);
    // Step 3 raises the skills only to explain them; they stay disabled until step 10, where one
    // has to be pressed.
    _hud->setEnable(step == 10);
    // Raised items are lowered before the tiles go, because tiles from placeRaised() are among
    // them.
    downItems();
    clearTiles();
    runTutorialStep(step);
}

// Reached both from the skip action and from step 11, so it has to clean up after a step broken
// off at any point. It grants the reward, lowers what is raised and shows the finish panel.
void BRKBackend::finishTutorial() {
    stopAllActions();
    ConfigManager* progress = ConfigManager::getInstance();
    int amount = 0;
    // The flag makes the gold a one-time gift. On a repeated tutorial amount stays 0, and the
    // panel is given that 0; a missing config also gives 0.
    if (!progress->getTutorialReward()) {
        Obj* config = progress->at("config");
        amount = config ? config->getInt("goldTutorial", 0) : 0;
        progress->addGold(amount);
        progress->setTutorialReward(true);
        progress->pullCache();
    }
    clearPreviewHooks();
    downItems();
    // The purse beside the reward panel shows the player's own gold, the reward in it.
    _goldShown = progress->getGold();
    _goldLabel->setString(entry::formatMoney(_goldShown, 12));
    _tutorial->finish();
    // Comes after finish() so that the tutorial layer is visible for the panel, whatever finish()
    // did to it.
    _tutorial->setVisible(true);
    _tutorial->showFinish(
        amount,
        [this] {
            start(false);
            _tutorial->finish();
        },
        _board);
}

// Holds the screen while no hand is shown. nextTutorial() sets the lock afresh for its step, so a
// lock made here does not carry over into the next one.
void BRKBackend::lockTutorialScreen() {
    _tutorial->lockScreen(true, false);
    _tutorial->handHide();
}

// Shows a hint outside the scripted steps. It replaces the tap action, so a tap closes the hint
// and lowers the raised items instead of advancing a step; startTutorial() installs its own action
// again.
void BRKBackend::showSuggest(const std::string& text, BRKBlock* tile) {
    _tutorial->setClickAction([this] {
        _tutorial->hideSuggest();
        downItems();
    });
    _tutorial->showSuggest(text, tile);
}

// Raises a whole character. Its label and light are raised one by one because BRKCharacter does
// not make them its children, so raising the character alone would leave them under the dimming.
// The type indexes _characters and must be 0 to 3.
void BRKBackend::raiseCharacter(int type) {
    BRKCharacter* character = _characters[type];
    bringItem(character, true, kRaisedZ);
    bringItem(character->getLabel(), true, kRaisedZ);
    if (eng::SkeletonAnimation* light = character->getLight()) bringItem(light, true, kRaisedZ);
}

// Adds a tile and raises it above the dimming; when addItem() returns null, nothing is raised.
void BRKBackend::placeRaised(BRKBlock::ID id, int col, int row) {
    if (BRKBlock* tile = addItem(id, col, row)) bringItem(tile, true, kRaisedZ);
}

// Lays out one step; nextTutorial() has already emptied the board. Tiles from addItem() stay under
// the dimming, those from placeRaised() stand out. The texts run in parallel with the steps: step
// n shows string n + 17, so step 1 shows 18 and step 10 shows 27. A new step in between would
// shift that pairing.
void BRKBackend::runTutorialStep(int step) {
    // Takes fractions, so a hand or text can sit between cells: row 2.5 is halfway between rows 2
    // and 3. Rows count upwards, as the Down drags run from a higher row to a lower one.
    const auto cell = [this](float col, float row) { return getLocation(col, row); };
    const auto design = [](float x, float y) { return eng::Vec2(entry::scalef(x), entry::scalef(y)); };
    BRKTutorial* t = _tutorial;
    switch (step) {
        case 1: {
            addItem(BRKBlock::Castle, 2, 2);
            addItem(BRKBlock::Human, 2, 3);
            // Must follow the order of BRKCharacter::Type, because the loop uses the type as the
            // index.
            const int numbers[BRKCharacter::kTypes] = {30, 60, 40, 50};  // castle, dragon, human, catapult
            for (int type = 0; type < BRKCharacter::kTypes; ++type)
                _characters[type]->setNumber(scaleScore(numbers[type]));
            bringItem(_world, true, kRaisedZ);
            t->handPoint(design(0, -15), 0.f, _world);
            t->showText(18, _world, design(50, -205));
            t->showImage(_world, design(0, -24));
            // A direction of 0 allows no swipe; the tap steps and the skill step pass it.
            setTutorial(true, 0);
            break;
        }
        case 2:
            addItem(BRKBlock::Human, 1, 2);
            addItem(BRKBlock::Dragon, 3, 3);
            bringItem(_board, true, kRaisedZ);
            t->handPoint(design(0, 220), 180.f, _board);
            // On the raised board's empty rows: the hand points at its top edge.
            t->showText(19, _board, cell(2, 0.5f));
            setTutorial(true, 0);
            break;
        case 3:
            addItem(BRKBlock::Dragon, 1, 2);
            addItem(BRKBlock::Castle, 2, 1);
            bringItem(_hud, true, kRaisedZ);
            t->handPoint(design(0, 230), 180.f, _hud);
            // Over the board, which stays clear of the raised skills at any screen height.
            t->showText(20, _board, cell(2, 1.5f));
            setTutorial(true, 0);
            break;
        // The hand drags in the same direction that setTutorial() allows; the two must be changed
        // together in each swipe step.
        case 4:
            placeRaised(BRKBlock::Castle, 2, 3);
            placeRaised(BRKBlock::Castle, 3, 3);
            raiseCharacter(BRKCharacter::Castle);
            raiseCharacter(BRKCharacter::Dragon);
            t->handDrag(cell(0.5f, 2.5f), cell(4, 2.5f), _board);
            t->showText(21, _board, cell(2, 0));
            setTutorial(true, Right);
            break;
        case 5:
            placeRaised(BRKBlock::Human, 1, 1);
            placeRaised(BRKBlock::Human, 1, 2);
            addItem(BRKBlock::Catapult, 4, 3);
            raiseCharacter(BRKCharacter::Human);
            raiseCharacter(BRKCharacter::Catapult);
            t->handDrag(cell(2, 3.5f), cell(2, 2.1f), _board);
            t->showText(22, _board, cell(1.5f, 0));
            setTutorial(true, Down);
            break;
        case 6:
            placeRaised(BRKBlock::Dragon, 2, 1);
            placeRaised(BRKBlock::Dragon, 3, 1);
            addItem(BRKBlock::Catapult, 4, 0);
            raiseCharacter(BRKCharacter::Dragon);
            raiseCharacter(BRKCharacter::Human);
            t->handDrag(cell(4, 0), cell(0.5f, 0), _board);
            t->showText(23, _board, cell(2, 2.5f));
            setTutorial(true, Left);
            break;
        // The two catapults stand in columns 1 and 3 of row 1 with column 2 empty, so the swipe
        // has to close a gap, unlike in steps 4 to 6, where the pair is adjacent.
        case 7:
            placeRaised(BRKBlock::Catapult, 1, 1);
            placeRaised(BRKBlock::Catapult, 3, 1);
            addItem(BRKBlock::Castle, 0, 1);
            raiseCharacter(BRKCharacter::Catapult);
            raiseCharacter(BRKCharacter::Castle);
            t->handDrag(cell(1, 0), cell(3, 0), _board);
            t->showText(24, _board, cell(2, 2.5f));
            setTutorial(true, Right);
            break;
        case 8:
            placeRaised(BRKBlock::Gold, 3, 0);
            placeRaised(BRKBlock::Gold, 3, 1);
            addItem(BRKBlock::Catapult, 0, 0);
            addItem(BRKBlock::Castle, 0, 1);
            bringItem(_goldLabel, true, kRaisedZ);
            t->handDrag(cell(4, 3), cell(4, 0), _board);
            t->showText(25, _board, cell(1, 2), kNarrowText);
            setTutorial(true, Down);
            break;
        // Stone and Catapult are different kinds in the same colour group (3), so canJoin()
        // accepts the pair.
        case 9:
            placeRaised(BRKBlock::Catapult, 1, 1);
            placeRaised(BRKBlock::Catapult, 2, 1);
            placeRaised(BRKBlock::Stone, 3, 1);
            t->handDrag(cell(1, 0), cell(3, 0), _board);
            t->showText(26, _board, cell(2, 2.5f));
            setTutorial(true, Right);
            break;
        // The dragons stand on a diagonal, no two in the same row or column, and the step asks for
        // the skill instead of a swipe.
        case 10: {
            placeRaised(BRKBlock::Dragon, 1, 0);
            placeRaised(BRKBlock::Dragon, 2, 1);
            placeRaised(BRKBlock::Dragon, 3, 2);
            placeRaised(BRKBlock::Dragon, 4, 3);
            addItem(BRKBlock::Catapult, 0, 2);
            addItem(BRKBlock::Castle, 0, 3);
            // The text takes its cost from the skill itself, so it stays right when the cost
            // changes.
            BRKSkill* thunder = _skills[kThunderSkill];
            bringItem(thunder, true, kRaisedZ);
            raiseCharacter(BRKCharacter::Dragon);
            t->handPress(thunder->getPosition(), _hud);
            // Over the dimmed corner of the board: there may be no room between the skills and the board.
            t->showText(entry::fillText(entry::getString(27), {std::to_string(thunder->getCost())}), _board,
                        cell(1, 2.5f), kCornerText);
            setTutorial(true, 0);
            break;
        }
        case kLastStep:
            finishTutorial();
            break;
        default:
            break;
    }
}

// The board's layers and elements, the characters with their fire handler, the skills, the buttons, and the
// start of a game.
#include <algorithm>

#include "board/BRKBackend.h"
#include "board/BRKBullet.h"
#include "board/BRKEffect.h"
#include "board/BRKFont.h"
#include "board/BRKProgress.h"
#include "board/BRKSkill.h"
#include "board/BRKTutorial.h"
#include "board/SkillPreview.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/base/UserDefault.h"
#include "eng/scene/ParticleSystem.h"
#include "eng/scene/SpriteFrameCache.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "services/ConfigManager.h"
#include "services/NvManager.h"
#include "services/ResourceManager.h"
#include "services/SoundManager.h"
#include "widgets/NvButton.h"
#include "widgets/NvFrameCache.h"
#include "widgets/NvLabelImage.h"
#include "widgets/NvScale9Sprite.h"
#include "widgets/NvSprite.h"

namespace {

// Builds the scene once and readies it for each new game. init makes three layers, _world, _board
// and _hud, fills them in that order and then has placeLayers fit them to the screen; buildHud
// measures the game bar, so the board must exist before it. Buttons, skills and characters report
// back through callbacks that capture the backend. start resets everything left from the previous
// game, seeds the generator, sets the opening numbers and tiles, and saves; resume shares
// resetGame and showGameNumbers with it.
const eng::Vec2 kCentre(0.5f, 0.5f);
const eng::Vec2 kMiddleLeft(0.f, 0.5f);
const eng::Vec2 kMiddleRight(1.f, 0.5f);
const eng::Vec2 kMiddleBottom(0.5f, 0.f);

eng::Vec2 at(float x, float y) { return eng::Vec2(entry::scalef(x), entry::scalef(y)); }

// Returns the node with its own type, so a caller can store it in a typed member or chain a call
// such as setMaxWidth or setColor.
template <typename T>
T* place(eng::Node* parent, T* node, const eng::Vec2& position, const eng::Vec2& anchor, int z = 0) {
    node->setAnchorPoint(anchor);
    node->setPosition(position);
    parent->addChild(node, z);
    return node;
}

NvSprite* sprite(eng::Node* parent, const char* image, const eng::Vec2& position, const eng::Vec2& anchor = kCentre,
                 int z = 0) {
    return place(parent, NvSprite::create(image), position, anchor, z);
}

// A box's number keeps to the room between the box's caption and its own right edge.
void fitAfter(NvLabelImage* label, eng::Node* caption) {
    constexpr float kGap = 6;
    // The label is anchored at its right edge, so its x is that edge and the number grows
    // leftwards to the caption. Both nodes must already be in place and share a parent, or the two
    // x values cannot be compared.
    const float room = label->getPositionX() - caption->getBoundingBox().getMaxX() - entry::scalef(kGap);
    // At least one scaled unit is kept, so the width stays positive even when the caption reaches
    // the label.
    label->setMaxWidth(std::max(entry::scalef(1), room));
}

// A hidden skeleton that hides itself again when its animation completes.
eng::SkeletonAnimation* hiddenSkeleton(eng::Node* parent, const char* name, const eng::Vec2& position, int z) {
    eng::SkeletonAnimation* node = ResourceManager::getInstance()->getSkeleton(name);
    // Callers keep the null and test it before each use, so a missing skeleton costs only its
    // effect.
    if (!node) return nullptr;
    node->setPosition(position);
    node->setVisible(false);
    // The plain pointer is enough, since the node holds its own listener; a counted reference here
    // would keep the node alive through itself.
    node->setCompleteListener([node](eng::TrackEntry*) { node->setVisible(false); });
    parent->addChild(node, z);
    return node;
}

// The three layers are added without a z of their own, so the tutorial lies over all of them and
// the effects lie over the tutorial.
constexpr int kTutorialZ = 50;
constexpr int kEffectZ = 99;

// Indexed by BRKCharacter::Type in onFire, so the order must follow that enum.
const char* const kLaunchSounds[] = {"cannonshoot.ogg", "dragonfire.ogg", "troopattack.ogg", "catapultfire.ogg"};

}  // namespace

// The names must match those later passed to getSkeleton while the board is built.
void BRKBackend::preload() {
    for (const char* name : {"thunder", "tiles", "bar", "skill_unlock", "bar_explosion1", "bar_explosion2"})
        ResourceManager::getInstance()->addSpine(name, 1.0f);
    BRKCharacter::preload();
    BRKBullet::preload();
}

bool BRKBackend::init() {
    if (!NvTouchGroup::init()) return false;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("brk.plist");
    _existed = static_cast<uint32_t>(eng::UserDefault::getInstance()->getIntegerForKey("existed", 0));
    _cellSize = entry::scalef(90);
    // The glyph caches have to exist before the build calls below, which hand them to the labels,
    // characters and skills they create.
    _tileGlyphs = NvFrameCache::create();
    _labelGlyphs = NvFrameCache::create();
    _joinGlyphs = NvFrameCache::create();
    _skillGlyphs = NvFrameCache::create();
    _icons = NvFrameCache::create();
    _movable = ConfigManager::getInstance()->at("movable");
    _world = NvTouchGroup::create();
    _board = NvTouchGroup::create();
    _hud = NvTouchGroup::create();
    addChild(_world);
    addChild(_board);
    addChild(_hud);
    buildWorld();
    buildBoard();
    buildHud();
    _tutorial = BRKTutorial::create();
    place(this, _tutorial, eng::Vec2::ZERO, kMiddleBottom, kTutorialZ);
    _effect = BRKEffect::create();
    addChild(_effect, kEffectZ);
    // Comes last because it positions the sky, background, pause button and tutorial made above.
    placeLayers();
    return true;
}

void BRKBackend::placeLayers() {
    const eng::Size& screen = entry::ScreenSize();
    // The backend's origin is the middle of the screen's bottom edge, which is why positions in
    // the layers have negative x on the left.
    setPosition(eng::Vec2(screen.width / 2, 0.f));

    // Board and hud shrink together on short screens and never grow past 1. A scaled height of 940
    // gives (940 - 320) / 620 = 1, and 630 gives 310 / 620 = 0.5.
    const float s = std::min(1.f, (screen.height * entry::_scale - 320.f) / 620.f);
    _board->setScale(s);
    _hud->setScale(s);
    // The distance from the top has a fixed part of 260 and a part that shrinks with the board:
    // 480 at scale 1, 370 at scale 0.5.
    _board->setPosition(eng::Vec2(0.f, screen.height - entry::scalef(260 + 220 * s)));
    _hud->setPosition(eng::Vec2::ZERO);

    // The top of the sky touches the top of the screen.
    const float worldY = screen.height - entry::scalef(45) - _sky->getContentSize().height;
    // The sky stands 45 above the world's origin, so that offset comes off along with its height.
    _world->setPosition(eng::Vec2(0.f, worldY));
    // The button is a child of the centred world, so minus half the width is the left screen edge.
    _pauseButton->setPosition(eng::Vec2(-screen.width / 2, entry::scalef(260)));

    // The background covers the screen; only its bottom shows, up to the world's origin + 5.
    NvSprite* background = _background;
    // The background is a child of the world; -worldY cancels the world's own offset and puts its
    // bottom on the bottom of the screen.
    background->setPosition(eng::Vec2(0.f, -worldY));
    const eng::Size size = _backgroundRect.size;
    if (size.width > 0 && size.height > 0) {
        // The larger ratio is taken so that neither side falls short. For a 640 x 960 image on a
        // 640 x 1200 screen the ratios are 1 and 1.25, and 1.25 is used.
        const float scale = std::max(screen.width / size.width, screen.height / size.height);
        background->setScale(scale);
        // Measured in the image's own units, hence the division by the scale: 500 on screen at
        // scale 1.25 is 400 of the image. The clamp keeps it between nothing and the full image.
        const float shown = std::max(0.f, std::min(size.height, (worldY + entry::scalef(5)) / scale));
        const eng::Rect& full = _backgroundRect;
        // Texture rows count from the top, so the cut starts at full height minus the shown part
        // to keep the bottom. It is taken from the remembered full rectangle, not the current one,
        // so a repeated layout does not cut an already cut image.
        background->setTextureRect(
            eng::Rect(full.origin.x, full.origin.y + full.size.height - shown, full.size.width, shown));
        // _sparkleY is a fraction of the height, so the effect moves with the cut: 0.5 of 400
        // shown puts it at 200.
        if (_sparkles) _sparkles->setPosition(eng::Vec2(size.width / 2, _sparkleY * shown));
    }
    _tutorial->layout();
}

BRKBackend::~BRKBackend() {
    if (_preview) _preview->release();
}

// Only reports whether the tutorial is working or on screen; nothing is closed or changed here.
bool BRKBackend::back() { return _tutorial->isWorking() || _tutorial->isVisible(); }

void BRKBackend::pauseGame() {
    if (_onPause) _onPause();
}

void BRKBackend::showButtons(bool visible) {
    for (NvButton* button : {_pauseButton, _freeGoldButton, _facebookButton, _twitterButton, _helpButton})
        button->setVisible(visible);
}

void BRKBackend::buildWorld() {
    _sky = sprite(_world, "brk_sky.png", at(0, 45), kMiddleBottom, -3);
    sprite(_world, "brk_land.png", at(0, 0), kMiddleBottom, 1);
    NvSprite* background = sprite(_world, "bg.jpg", eng::Vec2::ZERO, kMiddleBottom, -4);
    // Kept before any cut is made, because placeLayers narrows the sprite's rectangle and needs
    // the full one each time.
    _backgroundRect = background->getTextureRect();
    const eng::Size size = background->getContentSize();
    if (size.width > 0 && size.height > 0) {
        if (eng::ParticleSystem* sparkles = eng::ParticleSystem::create("particle1.plist")) {
            // The effect is laid out on the 640 x 960 design screen.
            _sparkleY = sparkles->getPosition().y / 960.f;
            background->addChild(sparkles);
            _sparkles = sparkles;
        }
    }
    _background = background;
    createCharacters();
    // The zero position is a placeholder until placeLayers moves the button to the screen's left
    // edge.
    _pauseButton = place(_world, entry::addButton(nullptr, "btn_pause.png", eng::Vec2::ZERO, kCentre), eng::Vec2::ZERO,
                         eng::Vec2(0.f, 1.f), 10);
    _pauseButton->setOnClick([this] { pauseGame(); });
    _helpButton =
        place(_world, entry::addButton(nullptr, "btn_ask.png", eng::Vec2::ZERO, kCentre), at(285, 220), kCentre);
    _helpButton->setOnClick([this] {
        if (_onHelp) _onHelp();
    });
}

void BRKBackend::createCharacters() {
    struct Placement {
        float x, y;
        int z;
    };
    // Indexed by type. The land has z 1, so the first character at -1 stands behind it and the
    // others at 2 in front, while the sky at -3 and the background at -4 stay behind them all.
    const Placement placements[BRKCharacter::kTypes] = {{-220, 50, -1}, {210, 45, 2}, {-85, 40, 2}, {55, 40, 2}};
    // Lights and labels in a row: castle, human, catapult, dragon; each label keeps to its slot.
    const int rowSlot[BRKCharacter::kTypes] = {0, 3, 1, 2};
    // Four slots are centred on x = 0 by subtracting 1.5: slot 0 lies at -247.5 and slot 3 at
    // 247.5. A label may be 165 - 10 = 155 wide, which leaves a gap to its neighbour.
    constexpr float kSlot = 165, kSlotGap = 10;
    // The list holds two thresholds per type, side by side: type 2 reads entries 4 and 5. Without
    // the list the characters keep the thresholds they were created with.
    Obj* upgrade = ConfigManager::getInstance()->at("upgrade");
    for (int t = 0; t < BRKCharacter::kTypes; ++t) {
        const auto type = static_cast<BRKCharacter::Type>(t);
        BRKCharacter* character = BRKCharacter::create(type);
        character->setLabelCache(_labelGlyphs.get());
        character->setPosition(at(placements[t].x, placements[t].y));
        if (upgrade)
            character->setUpgradeThres(scaleScore(upgrade->getInt(2 * t)), scaleScore(upgrade->getInt(2 * t + 1)));
        // type is captured by value because it belongs to one pass of the loop, while the handler
        // runs long after.
        character->setOnFire([this, type](const eng::Vec2& position, int figure) { onFire(type, position, figure); });
        _world->addChild(character, placements[t].z);
        _characters[t] = character;
        const eng::Vec2 slot((rowSlot[t] - 1.5f) * entry::scalef(kSlot), entry::scalef(15));
        if (eng::SkeletonAnimation* light = character->getLight()) place(_world, light, slot, kCentre, 10);
        place(_world, character->getLabel(), slot, kCentre, 10)->setMaxWidth(entry::scalef(kSlot - kSlotGap));
    }
}

void BRKBackend::onFire(BRKCharacter::Type type, const eng::Vec2& position, int figure) {
    // Figures of one volley are numbered from 0, and only the first makes the sound, so the volley
    // is heard once.
    if (figure == 0) SoundManager::getInstance()->playSound(kLaunchSounds[type]);
    // Each type fires at the next one, and the remainder sends the last type's shots to type 0.
    BRKBullet::create()->fire(_world, position, _characters[type], _characters[(type + 1) % BRKCharacter::kTypes]);
}

void BRKBackend::buildBoard() {
    place(_board, NvScale9Sprite::create("border.png", entry::scalef(465, 375)), at(0, 0), kCentre)
        ->setColor(entry::color(0x584559));
    // The empty cells take their places from getLocation with whole column and row numbers, so
    // they follow the board's own cell geometry.
    for (int col = 0; col < kCols; ++col)
        for (int row = 0; row < kRows; ++row)
            sprite(_board, "blank.png", getLocation(static_cast<float>(col), static_cast<float>(row)));
    // Tiles get a node of their own at z 5, above the cells, bars and bar effects, which lie at 0
    // to 2.
    _tiles = eng::Node::create();
    _board->addChild(_tiles, 5);

    _levelCaption = sprite(_board, "text_level.png", at(-270, 180));
    _levelLabel = place(_board, createBrkFont("brk2_%c.png", _labelGlyphs.get()), at(-270, 150), kCentre);
    _gameBar = place(_board, BRKProgress::create("game_exp_fr.png", "game_exp_bg.png"), at(-270, 120), kMiddleRight);
    // The turn is about the right-middle anchor, so the bar's right end stays at the top.
    _gameBar->setRotation(-90.f);
    _gameGlow = ResourceManager::getInstance()->getSkeleton("bar");
    if (_gameGlow) {
        // Along the bar, which hangs down from its anchor.
        const float length = _gameBar->getContentSize().width;
        place(_board, _gameGlow, at(-270, 120) - eng::Vec2(0.f, length / 2), kCentre, 1);
        _gameGlow->setRotation(-90.f);
        _gameGlow->setVisible(false);
    }
    BRKProgress::Effects breaks;
    const char* const breakNames[] = {"bar_explosion2", "bar_explosion1", "bar_explosion2", "bar_explosion1"};
    for (int k = 0; k < 4; ++k) {
        eng::SkeletonAnimation* effect = ResourceManager::getInstance()->getSkeleton(breakNames[k]);
        // A missing skeleton is skipped, so the list may hold fewer than four effects or none, and
        // the front() call below is guarded for that.
        if (!effect) continue;
        // The effects are spread down the upright bar at y 80, -20, -120 and -220.
        place(_board, effect, at(-270, 120 - 100 * k - 40), kCentre, 2);
        effect->setVisible(false);
        breaks.emplace_back(effect);
    }
    // All hide again when the first one completes. Plain pointers: the first holds the listener, and held
    // references would keep it alive for ever; all are children of the board layer, which outlives the call.
    if (!breaks.empty()) {
        std::vector<eng::SkeletonAnimation*> all;
        for (auto& effect : breaks) all.push_back(effect.get());
        breaks.front()->setCompleteListener([all](eng::TrackEntry*) {
            for (eng::SkeletonAnimation* effect : all) effect->setVisible(false);
        });
    }
    _gameBar->setBreakEffect(breaks);

    _nextCaption = sprite(_board, "text_next.png", at(275, 180));
    NvSprite* nextBorder = sprite(_board, "next_border.png", at(275, 130));
    _next = NvSprite::create("");
    _next->setScale(0.72f);
    place(_board, _next, nextBorder->getPosition(), kCentre, 1);

    place(_board, NvScale9Sprite::create("brk_scorebg.png", entry::scalef(230, 37)), at(-235, -212), kMiddleLeft);
    NvSprite* scoreCaption = sprite(_board, "text_score.png", at(-225, -212), kMiddleLeft);
    _scoreLabel = place(_board, createBrkFont("brk2_%c.png", _labelGlyphs.get()), at(-15, -212), kMiddleRight, 1);
    _scoreLabel->setColor(entry::color(0xF5FF2E));
    // Called after both nodes are placed, since the room is worked out from their positions. The
    // box runs from -235 to -5, so the label's edge at -15 leaves 10 inside it.
    fitAfter(_scoreLabel, scoreCaption);
    place(_board, NvScale9Sprite::create("brk_scorebg.png", entry::scalef(230, 37)), at(235, -212), kMiddleRight);
    NvSprite* bestCaption = sprite(_board, "text_best.png", at(15, -212), kMiddleLeft);
    _bestLabel = place(_board, createBrkFont("brk2_%c.png", _labelGlyphs.get()), at(225, -212), kMiddleRight, 1);
    _bestLabel->setColor(entry::color(0xFF00CC));
    fitAfter(_bestLabel, bestCaption);
    _facebookButton =
        place(_board, entry::addButton(nullptr, "facebook.png", eng::Vec2::ZERO, kCentre), at(275, -105), kCentre);
    _facebookButton->setOnClick([this] {
        if (_onShare) _onShare(true);
    });
    _twitterButton =
        place(_board, entry::addButton(nullptr, "twitter.png", eng::Vec2::ZERO, kCentre), at(275, -186), kCentre);
    _twitterButton->setOnClick([this] {
        if (_onShare) _onShare(false);
    });
    // Lies exactly over the score label and starts hidden; resetGame hides it again in case a new
    // game begins in mid-animation.
    _scoreNumber = hiddenSkeleton(_board, "number", _scoreLabel->getPosition(), 2);
    if (_scoreNumber) {
        _scoreNumber->setColor(entry::color(0xF5FF2E));
        _scoreNumber->setOpacity(130);
    }
}

void BRKBackend::buildHud() {
    sprite(_hud, "king_avatar.png", at(-215, 150));
    _kingBar = place(_hud, BRKProgress::create("king_exp_fr.png", "king_exp_bg.png"), at(-215, 78), kCentre);
    _kingGlow = ResourceManager::getInstance()->getSkeleton("bar");
    if (_kingGlow) {
        place(_hud, _kingGlow, at(-215, 78), kCentre, 1);
        // The glow spans the game bar at scale 1; the king's bar is shorter, so it is fitted to it.
        const float game = _gameBar->getContentSize().width;
        // A king's bar of 300 beside a game bar of 400 gives 0.75. A game bar without width leaves
        // the scale at 1 instead of dividing by zero.
        _kingGlow->setScale(game > 0 ? _kingBar->getContentSize().width / game : 1.f);
        _kingGlow->setVisible(false);
    }
    place(_hud, NvScale9Sprite::create("brk_scorebg.png", entry::scalef(200, 37)), at(-140, 190), kMiddleLeft);
    NvSprite* goldIcon = sprite(_hud, "icon_gold.png", at(-130, 190));
    _goldLabel = place(_hud, createBrkFont("brk2_%c.png", _labelGlyphs.get()), at(50, 190), kMiddleRight, 1);
    _goldLabel->setColor(entry::color(0xFFB60E));
    fitAfter(_goldLabel, goldIcon);
    _freeGoldButton =
        place(_hud, entry::addButton(nullptr, "free_gold.png", eng::Vec2::ZERO, kCentre), at(70, 190), kMiddleLeft);
    _freeGoldButton->setOnClick([] { NvManager::getInstance()->showVideoAds(); });
    _goldNumber = hiddenSkeleton(_hud, "number", _goldLabel->getPosition(), 2);
    if (_goldNumber) {
        _goldNumber->setColor(entry::color(0xFFB60E));
        _goldNumber->setOpacity(130);
    }
    sprite(_hud, "text_level.png", at(-275, 45), kMiddleLeft);
    _kingLevelLabel = place(_hud, createBrkFont("brk2_%c.png", _labelGlyphs.get()), at(-210, 45), kMiddleLeft);
    createSkills();
}

void BRKBackend::createSkills() {
    // Left to right: skill 1, 0, 3, 2.
    const float xs[kSkills] = {17, -90, 231, 124};
    Obj* config = ConfigManager::getInstance()->at("skill");
    for (int i = 0; i < kSkills; ++i) {
        BRKSkill* skill = BRKSkill::create(i, config ? config->at(i) : nullptr, _skillGlyphs.get());
        skill->setBackend(this);
        // The index identifies the skill in clicks, in the saved game and in the record's prices
        // alike, so renumbering skills would mismatch kept games.
        skill->setOnClick([this, i] { skillClicked(i); });
        place(_hud, skill, at(xs[i], 110), kCentre);
        _skills[i] = skill;
    }
}

void BRKBackend::refreshSkill(bool reset) {
    for (BRKSkill* skill : _skills) skill->updateState(reset);
}

void BRKBackend::resetGame() {
    SoundManager::getInstance()->playMusic("battletheme.mp3", 0.25f);
    // A turn or a loss still under way belongs to the previous game.
    stopAllActions();
    // The picture exists only after a loss; the pointer is cleared with it so that the next reset
    // does not remove it twice.
    if (_lossPicture) {
        _lossPicture->removeFromParent();
        _lossPicture = nullptr;
    }
    clearTiles();
    // doMove appends to this list and picks its sound by whether it is empty, so joins from a
    // cancelled turn must not carry over.
    _joins.clear();
    for (BRKCharacter* character : _characters) {
        character->resetAnim();
        character->setNumber(0);
        character->updateLevel(false);
        character->setState(BRKCharacter::Idle);
    }
    _level = 1;
    _shownLevel = 1;
    _gameExp = 0;
    _score = 0;
    _levelLabel->setTag(-1);
    _kingLevelLabel->setTag(-1);
    // Opens the board to swipes again, as the touch handlers accept them only in this state.
    _status = Playing;
    _ending = NotEnded;
    _newBest = false;
    _hud->setEnable(true);
    showButtons(true);
    if (_scoreNumber) _scoreNumber->setVisible(false);
    if (_goldNumber) _goldNumber->setVisible(false);
    _bestLabel->setString(entry::formatMoney(ConfigManager::getInstance()->getBest(), 12));
}

void BRKBackend::start(bool tutorial, uint32_t seed) {
    resetGame();
    _seed = seed;
    // Seeded before any tile is placed. startRecorded passes on only the seed, so the same seed
    // has to lead to the same opening.
    _random.reseed(seed);
    ConfigManager* progress = ConfigManager::getInstance();
    // The tutorial overlay takes over from here in a tutorial game.
    setTutorial(tutorial, 0);
    // Tutorial games are not recorded, so creditVideoGold, doMove and keepRecord leave the record
    // alone in them.
    _recording = !tutorial;
    _recordWhole = false;
    if (_recording) readBestKept();
    if (!tutorial) {
        Obj* config = progress->at("config");
        Obj* initial = config ? config->at("initNumber") : nullptr;
        for (int t = 0; t < BRKCharacter::kTypes; ++t) {
            // Without the configured numbers each character starts from 0; updateLevel follows so
            // that its level fits the number just set.
            _characters[t]->modifyNumber(scaleScore(initial ? initial->getInt(t) : 0), true);
            _characters[t]->updateLevel(false);
        }
        // Notes the player's gold, king level and experience before play can change them;
        // restoreProgress later brings a player to these same values.
        _record.begin(seed, progress->getGold(), progress->getKingLevel(), progress->getKingExp());
        placeStartingTiles();
        _goldShown = progress->getGold();
        _kingLevel = progress->getKingLevel();
    } else {
        // The tutorial shows fixed gold and a fixed king level in place of the player's own.
        _goldShown = kTutorialGold;
        _kingLevel = kTutorialKingLevel;
        startTutorial();
    }
    showGameNumbers();
    for (int i = 0; i < kSkills; ++i) _record.setSkillCost(i, _skills[i]->getBaseCost());
    createNext();
    // Comes after createNext because the saved state includes the upcoming tile. A tutorial skips
    // it, so starting one does not overwrite a kept game.
    if (!tutorial) saveGame();
}

// Reads _level, _gameExp, _kingLevel and the gold and score fields, so start and resume must set
// them first.
void BRKBackend::showGameNumbers() {
    ConfigManager* progress = ConfigManager::getInstance();
    // The bar shows the share of the way to the next level: 30 of 120 needed is 0.25. A need of
    // zero or less gives an empty bar and avoids the division.
    const int gameNeed = progress->getNeedExp(_level + 1, false);
    _gameBar->reset(_level, gameNeed > 0 ? static_cast<float>(_gameExp) / gameNeed : 0.f);
    const int kingNeed = progress->getNeedExp(_kingLevel + 1, true);
    _kingBar->reset(_kingLevel, kingNeed > 0 ? static_cast<float>(progress->getKingExp()) / kingNeed : 0.f);
    // Skills restart first: the label refreshes below re-read them, and the restart must see last game's levels.
    refreshSkill(true);
    // The restart can change prices, so they are noted right after it. On a resume takeUpRecord
    // may then replace the whole record, prices included.
    for (int i = 0; i < kSkills; ++i) _record.setSkillCost(i, _skills[i]->getBaseCost());
    // Zero amounts leave gold and score as they are and serve only to redraw their labels.
    modifyGold(0, false);
    modifyScore(0);
}

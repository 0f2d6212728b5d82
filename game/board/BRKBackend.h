// The board: the 5 x 4 grid of tiles and its moves, turn resolution (join values, item effects, line clears,
// the battle cycle, spawn and loss), score, level, king level and gold, skills, the tutorial script, and the
// layers that show them (world with the characters, board with the grid, HUD, tutorial overlay, effect layer).
// Touch group of the board screen, which it reaches only through the callbacks it is given; may touch the
// progress, sound, platform and skeleton services. Main thread only; a turn is chained through actions on this node.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/BRKBlock.h"
#include "board/BRKCharacter.h"
#include "board/BRKRandom.h"
#include "board/BRKRecord.h"
#include "board/BRKRules.h"
#include "eng/base/Ref.h"
#include "services/GameSave.h"
#include "widgets/NvFrameCache.h"
#include "widgets/NvTouchGroup.h"

namespace eng {
class FiniteTimeAction;
class ParticleSystem;
class SkeletonAnimation;
}  // namespace eng
class BRKEffect;
class BRKProgress;
class BRKSkill;
class BRKTutorial;
class NvButton;
class SkillPreview;
class NvLabelImage;
class NvSprite;
class Obj;

class BRKBackend : public NvTouchGroup {
public:
    enum Straight { Up = 1, Down = 2, Left = 4, Right = 8 };
    enum Status { NotStarted = 0, Playing = 1, Resolving = 3, Ended = 4 };
    // Why the last game ended.
    enum Ending { NotEnded = 0, CastleFallen = 1, NoMoveLeft = 2 };
    static constexpr int kCols = 5;
    static constexpr int kRows = 4;
    static constexpr int kCells = kCols * kRows;
    static constexpr int kMoveTag = 9999;
    static constexpr float kMoveTime = 0.075f;
    static constexpr float kSwipeGap = 0.1f;
    static constexpr float kSwipeDistance = 50.f;

    // A join: the tile that stays, and the tiles it took in, in run order.
    struct Join {
        eng::RefPtr<BRKBlock> main;
        std::vector<eng::RefPtr<BRKBlock>> absorbed;
    };
    // A knight or king line clear centred on a join cell.
    struct LineClear {
        BRKBlock::ID id;
        int col;
        int row;
    };
    using GameOverCallback = std::function<void(int score, int best, int gold, int level)>;
    using Callback = std::function<void()>;
    using ShareCallback = std::function<void(bool facebook)>;
    using HintCallback = std::function<void(const std::string& text, float seconds)>;
    static constexpr int kSkills = 4;
    static constexpr int kTutorialGold = 500;
    static constexpr int kTutorialKingLevel = 5;
    static constexpr float kHintSeconds = 3.f;

    static BRKBackend* create();
    // Queues every skeleton a game shows (the board's, the characters', the projectiles') for the resource
    // manager's next start.
    static void preload();
    static int scaleScore(int v) { return BRKRules::scaleScore(v); }

    bool init() override;
    // Places the layers on the current screen: the node's position, the board and HUD layers' scale and
    // height, the world's height, the background's cover and crop, the pause button and the tutorial
    // overlay. At the end of `init` and after every resize; the game in progress is untouched.
    void placeLayers();
    ~BRKBackend() override;
    // A new game; in a tutorial game gold shows 500 and the king level 5. Without a seed the game takes the
    // next game seed.
    void start(bool tutorial) { start(tutorial, BRKRandom::nextGameSeed()); }
    void start(bool tutorial, uint32_t seed);
    // The normal game in progress, as the resume file keeps it.
    GameSave::State captureGame() const;
    // Goes on with a saved game instead of starting one; false (nothing changed) for a state this board cannot
    // hold. The game goes on recorded, drawing what it would have drawn, when the record kept with it is whole and
    // agrees with it and with the player's progress; else from a fresh seed, unrecorded, with one log line.
    bool resume(const GameSave::State& state);
    // Whether the back key is swallowed: while the tutorial runs or its overlay shows.
    bool back();
    void pauseGame();
    void resumeGame() {}

    virtual BRKBlock* newBlock(BRKBlock::ID id);
    virtual void changeValue(BRKCharacter::Type type, int delta, bool addScore);
    virtual eng::Vec2 getLocation(float col, float row) const;
    virtual void onDead();
    virtual void onWin();
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    // --- grid and moves --------------------------------------------------------------------------------
    // Null when the cell is occupied: the occupant is removed and the call fails.
    BRKBlock* addItem(BRKBlock::ID id, int col, int row);
    void removeItem(BRKBlock* tile);
    bool moveItem(BRKBlock* tile, int col, int row, bool store);
    void clearTiles();
    void updateNumber();
    BRKBlock::ID getNextID();
    void createNext();
    // The next-tile preview shows `id`.
    void setNext(BRKBlock::ID id);
    bool isTileShowed(int id);
    bool isLife() const;
    // Empty when the grid and the tile container agree (every grid tile is on the board in the cell it
    // records, and the board holds no other tile); else what differs. Between turns only.
    std::string gridFault() const;
    void bringItem(eng::Node* node, bool recursive, int z);
    void downItems();
    void scheduleAction(std::function<void()> function, float delay);
    void setStatus(Status status) { _status = status; }
    void doMove(Straight d);
    // One tile on a free cell in the spawn order; null on a full board.
    BRKBlock* spawnTile();
    // "block" starting tiles on random free cells.
    void placeStartingTiles();

    // --- turn resolution -------------------------------------------------------------------------------
    void endTurn(bool resolveJoins);
    void onEndTurn(bool spawn);
    void modifyScore(int delta);
    void modifyGold(int delta, bool always);
    void addEffectJoin(int col, int row, int size, int id);
    void addEffectNumber(int col, int row, int id, int value);
    void addTutorialEffect(eng::Node* node, int value);
    // The hint shown the first time an item kind spawns: client texts 5-11.
    std::string hintText(BRKBlock* tile) const;

    // --- skills ----------------------------------------------------------------------------------------
    // Every skill re-reads its level; `reset` at a game start restarts their uses and prices.
    virtual void refreshSkill(bool reset);
    void skillClicked(int index);
    // The skill used at once, as the preview's USE button does; turned down as there when it cannot be.
    void useSkill(int index);
    BRKSkill* getSkill(int index) const { return _skills[index]; }
    SkillPreview* getPreview() const { return _preview; }

    // --- tutorial --------------------------------------------------------------------------------------
    // Whether a tutorial game runs and which swipe directions it allows.
    void setTutorial(bool running, int straight) {
        _tutorialRunning = running;
        _tutorialStraight = straight;
    }
    bool isTutorialRunning() const { return _tutorialRunning; }
    void startTutorial();
    virtual void nextTutorial();
    void finishTutorial();
    // While a tutorial turn shows its result: the screen locked without dimming, the hand hidden.
    virtual void lockTutorialScreen();
    // A first-appearance hint over `tile`, dismissed by a tap anywhere.
    virtual void showSuggest(const std::string& text, BRKBlock* tile);
    BRKTutorial* getTutorial() const { return _tutorial; }

    // --- the screen's side -----------------------------------------------------------------------------
    BRKBackend* setOnGameOver(GameOverCallback callback);
    BRKBackend* setOnPause(Callback callback);
    BRKBackend* setOnHelp(Callback callback);
    BRKBackend* setOnShare(ShareCallback callback);
    // A toast on the screen.
    BRKBackend* setOnHint(HintCallback callback);
    NvButton* getPauseButton() const { return _pauseButton; }
    NvButton* getHelpButton() const { return _helpButton; }
    NvButton* getFacebookButton() const { return _facebookButton; }
    NvButton* getTwitterButton() const { return _twitterButton; }
    NvButton* getFreeGoldButton() const { return _freeGoldButton; }

    // --- state -----------------------------------------------------------------------------------------
    BRKBlock* getTile(int col, int row) const { return _grid[col * kRows + row]; }
    eng::Node* getTileContainer() const { return _tiles; }
    const std::vector<Join>& getJoins() const { return _joins; }
    Status getStatus() const { return _status; }
    int getLevel() const { return _level; }
    int getGameExp() const { return _gameExp; }
    int getScore() const { return _score; }
    uint32_t getSeed() const { return _seed; }
    // The game stream as it stands: a copy draws what the board will draw next.
    const BRKRandom& getRandom() const { return _random; }
    int getGoldShown() const { return _goldShown; }
    int getKingLevel() const { return _kingLevel; }
    int getShownLevel() const { return _shownLevel; }
    float getCellSize() const { return _cellSize; }
    uint32_t getExisted() const { return _existed; }
    NvSprite* getNext() const { return _next; }
    BRKCharacter* getCharacter(int type) const { return _characters[type]; }
    NvTouchGroup* getWorldLayer() const { return _world; }
    NvTouchGroup* getBoardLayer() const { return _board; }
    NvTouchGroup* getHudLayer() const { return _hud; }
    BRKEffect* getEffectLayer() const { return _effect; }
    NvLabelImage* getScoreLabel() const { return _scoreLabel; }
    NvLabelImage* getLevelLabel() const { return _levelLabel; }
    NvLabelImage* getKingLevelLabel() const { return _kingLevelLabel; }
    NvLabelImage* getGoldLabel() const { return _goldLabel; }
    NvLabelImage* getBestLabel() const { return _bestLabel; }
    // The "LEVEL" and "NEXT" captions over the game level and the next tile.
    NvSprite* getLevelCaption() const { return _levelCaption; }
    NvSprite* getNextCaption() const { return _nextCaption; }
    BRKProgress* getGameBar() const { return _gameBar; }
    BRKProgress* getKingBar() const { return _kingBar; }
    eng::Node* getLossPicture() const { return _lossPicture; }
    Ending getEnding() const { return _ending; }
    // The normal game's record so far; whole once the game is lost.
    const BRKRecord& getRecord() const { return _record; }
    // Whether the game that ended kept its whole record (a normal game played from its start).
    bool hasWholeRecord() const { return _recordWhole; }
    // Gold a watched video paid, noted in the game's record.
    void creditVideoGold(int amount);
    // Sets the progress to what `record` started from (gold, king level and experience); false when no player
    // can have it.
    static bool restoreProgress(const BRKRecord& record);
    // A new normal game as `record` started: its seed and its skills' base prices; false when a price is not
    // one the skill has.
    bool startRecorded(const BRKRecord& record);
    // Whether the game that ended beat the best score it started with.
    bool isNewBest() const { return _newBest; }

protected:
    BRKBackend() = default;

private:
    // Moves
    // The first cell `wanted` in the spawn order (columns from a random one, rows from a random offset, both
    // cyclic), or -1.
    int scanCells(const std::function<bool(BRKBlock*)>& wanted);
    int cellOf(bool horizontal, int line, int position) const;
    // Turn
    void resolveJoins(int values[5], std::vector<LineClear>& clears);
    void clearLine(const LineClear& clear);
    void flyArrow(const LineClear& clear, float col, float row);
    void battle(const int values[5]);
    void attack(BRKCharacter::Type attacker, std::vector<eng::FiniteTimeAction*>& queue);
    void lose(Ending ending);
    // Finishes the record and hands it to the save writer as the last game's and, if it scores more, the best's.
    void keepRecord();
    // The record's result for the game as it stands.
    BRKRecord::Result resultSoFar() const;
    // Takes up the record kept with the saved game `state` and the stream's state with it; why not, else "".
    std::string takeUpRecord(const GameSave::State& state);
    // Reads the best kept record's score when the writable folder is not the one read last.
    void readBestKept();
    void closeTurn(bool resolveJoins, bool advanceTutorial);
    void glow(eng::SkeletonAnimation* glow);
    void playNumber(eng::SkeletonAnimation* number, eng::Node* label);
    // Scene
    void buildWorld();
    void buildBoard();
    void buildHud();
    void createSkills();
    void createCharacters();
    void showButtons(bool visible);
    // The start of every game: actions, tiles, characters, numbers and labels back to a new game's.
    void resetGame();
    // The bars, skills and labels once the game's numbers are set.
    void showGameNumbers();
    // After a turn of a normal game: the game as it stands with its record so far, or no game once it is lost.
    void saveGame();
    // Skills
    bool applySkill(int index, int amount);
    bool thunderOnDragons();
    bool thunderOnCatapult();
    // The tutorial's hooks on the skill preview, which later games must not run.
    void clearPreviewHooks();
    void hint(const std::string& text);
    // Tutorial
    void runTutorialStep(int step);
    void raiseCharacter(int type);
    void placeRaised(BRKBlock::ID id, int col, int row);
    void onFire(BRKCharacter::Type type, const eng::Vec2& position, int figure);

    BRKBlock* _grid[kCells] = {};
    BRKRandom _random;  // the game stream
    uint32_t _seed = 0;
    BRKRecord _record;
    bool _recording = false;  // a normal game in progress
    bool _recordWhole = false;
    // The score of the best record kept in `_bestKeptFolder`, -1 for none: read once, then kept up to date.
    std::string _bestKeptFolder;
    int _bestKept = -1;
    float _cellSize = 0.f;
    eng::Node* _tiles = nullptr;
    std::vector<Join> _joins;
    Obj* _movable = nullptr;  // the configuration's, which outlives the board
    uint32_t _existed = 0;
    NvSprite* _next = nullptr;
    eng::Vec2 _beginPoint;
    bool _tracking = false;
    double _lastSwipe = -1.;
    Status _status = NotStarted;
    Ending _ending = NotEnded;
    bool _newBest = false;
    int _level = 1;

    int _gameExp = 0;
    int _shownLevel = 1;
    int _score = 0;
    int _goldShown = 0;
    int _kingLevel = 1;
    NvLabelImage* _scoreLabel = nullptr;
    NvLabelImage* _bestLabel = nullptr;
    NvSprite* _levelCaption = nullptr;
    NvSprite* _nextCaption = nullptr;
    NvLabelImage* _levelLabel = nullptr;
    NvLabelImage* _kingLevelLabel = nullptr;
    NvLabelImage* _goldLabel = nullptr;
    BRKProgress* _gameBar = nullptr;
    BRKProgress* _kingBar = nullptr;
    eng::SkeletonAnimation* _gameGlow = nullptr;
    eng::SkeletonAnimation* _kingGlow = nullptr;
    eng::SkeletonAnimation* _scoreNumber = nullptr;
    eng::SkeletonAnimation* _goldNumber = nullptr;
    BRKCharacter* _characters[BRKCharacter::kTypes] = {};

    // Touch groups, so that the buttons and skills placed on them take their taps before a swipe starts.
    NvTouchGroup* _world = nullptr;
    NvTouchGroup* _board = nullptr;
    NvTouchGroup* _hud = nullptr;
    BRKEffect* _effect = nullptr;
    NvSprite* _sky = nullptr;
    NvSprite* _background = nullptr;
    eng::Rect _backgroundRect;  // the whole picture, before the crop
    eng::ParticleSystem* _sparkles = nullptr;
    float _sparkleY = 0.f;  // the effect's height as a share of the shown picture
    eng::Node* _lossPicture = nullptr;
    eng::RefPtr<NvFrameCache> _tileGlyphs;   // "brk_%c.png"
    eng::RefPtr<NvFrameCache> _labelGlyphs;  // "brk2_%c.png"
    eng::RefPtr<NvFrameCache> _joinGlyphs;   // "brk3_%c.png"
    // Join numbers whose flight ended, for the next joins; shared with the flights still going, which may
    // end after the board is gone.
    std::shared_ptr<std::vector<eng::RefPtr<NvLabelImage>>> _spareNumbers =
        std::make_shared<std::vector<eng::RefPtr<NvLabelImage>>>();
    // Line-clear arrows whose flight ended, shared the same way.
    std::shared_ptr<std::vector<eng::RefPtr<NvSprite>>> _spareArrows =
        std::make_shared<std::vector<eng::RefPtr<NvSprite>>>();
    eng::RefPtr<NvFrameCache> _skillGlyphs;  // "brk4_%c.png"
    eng::RefPtr<NvFrameCache> _icons;
    std::vector<eng::RefPtr<eng::Node>> _raised;

    BRKSkill* _skills[kSkills] = {};   // children of the HUD layer
    SkillPreview* _preview = nullptr;  // retained, made on the first skill click
    BRKTutorial* _tutorial = nullptr;  // child
    NvButton* _pauseButton = nullptr;  // children of their layers from here on
    NvButton* _helpButton = nullptr;
    NvButton* _facebookButton = nullptr;
    NvButton* _twitterButton = nullptr;
    NvButton* _freeGoldButton = nullptr;

    bool _tutorialRunning = false;
    int _tutorialStraight = 0;
    GameOverCallback _onGameOver;
    Callback _onPause, _onHelp;
    ShareCallback _onShare;
    HintCallback _onHint;
};

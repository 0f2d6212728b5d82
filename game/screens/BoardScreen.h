// The screen that hosts one board for its lifetime: starts and restarts games, shows the pause, game-over and
// help popups, shares screenshots, copies the finished game's replay link, and credits video gold onto the
// board. Main thread only.
#pragma once

#include <string>

#include "eng/base/Ref.h"
#include "screens/GameScreen.h"

class BRKBackend;
class GameOverPopup;
class NvPopup;
class PausePopup;

class BoardScreen : public GameScreen {
public:
    // The file a share captures into: a phone's shared storage, else the writable folder.
    static const char* const kCaptureFile;

    // `resume`: the kept game goes on (a new game when none can be played).
    static BoardScreen* create(bool tutorial, bool resume = false);

    bool init() override;
    bool onEvent(NvEvent* event) override;
    bool back() override;
    // A new screen size: the board, the pause and game-over popups and the dimming follow it, and the game
    // in progress and the open popups stay as they are.
    void onResize() override;
    // In the sky, above the fighters and off every number.
    eng::Vec2 getHintPosition() const override;

    void showPause();
    void showGameOver(int score, int best, int gold, int level);
    void showHelp();
    void shareScreenShot(bool facebook);
    // The finished game's record as a link to the clipboard, with a hint that says whether it got there.
    void copyReplayLink();
    // Where a replay link points: the page the game runs in, else the game's web address from the dynamic
    // configuration ("shareLink"); empty when there is neither, and the link is the record's text alone.
    static std::string replayAddress();

    BRKBackend* getBoard() const { return _board; }
    GameOverPopup* getGameOverPopup() const { return _gameOver; }
    PausePopup* getPausePopup() const { return _pause; }
    bool isTutorial() const { return _tutorial; }

protected:
    BoardScreen(bool tutorial, bool resume) : _tutorial(tutorial), _resume(resume) {}
    ~BoardScreen() override;

private:
    void onGameOverClick(int code);
    void onPauseClick(int code);
    // The help popup, without the click that asks for it.
    void openHelp();

    GameOverPopup* _gameOver = nullptr;  // retained, made on first use
    PausePopup* _pause = nullptr;        // retained, made on first use
    BRKBackend* _board = nullptr;        // child
    eng::RefPtr<NvPopup> _help;          // the last help popup shown
    bool _tutorial;
    bool _resume;
};

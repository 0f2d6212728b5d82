// The main menu: background, particles, the animated logo and the menu (tutorial, play, leaderboard, settings
// with the music and sound switches sliding in, more games, and continue while a game is kept). Play loads the board's
// sounds and pictures, asks a first-time player about the tutorial, and opens the board once both are done. Back twice
// within 1 s quits. Main thread; the sound preloading runs on the manager's pack worker.
#pragma once

#include "screens/GameScreen.h"

namespace eng {
class SkeletonAnimation;
}
class NvButton;
class NvTouchGroup;

class HomeScreen : public GameScreen {
public:
    enum Code { Tutorial = 0, Play = 1, Rank = 2, Setting = 3, More = 4, Continue = 5, Music = 6, Sound = 7 };
    static constexpr int kButtonCount = 8;
    enum Pending { Loading = 1, Asking = 2 };
    static constexpr float kUnit = 180.f;
    static constexpr float kBackInterval = 1.f;
    static constexpr float kHintSeconds = 3.f;
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kSlideStep = 0.025f;

    static HomeScreen* create();

    bool init() override;
    void globalClick(NvTouch* sender) override;
    bool back() override;
    bool onEvent(NvEvent* event) override { return false; }
    // Under the menu, off its buttons.
    eng::Vec2 getHintPosition() const override;

    // `resume`: the kept game goes on instead of a new one.
    void gotoBoard(bool tutorial, bool resume = false);
    void checkForPlay();
    void showSetting();
    void showMenu();
    void moveButton(int index, float x, int delaySteps);

    int getPending() const { return _pending; }
    bool isTutorialChosen() const { return _tutorialChosen; }
    bool isResumeChosen() const { return _resumeChosen; }
    int getMenuState() const { return _menuState; }
    NvTouchGroup* getMenu() const { return _menu; }
    NvButton* getButton(int code) const { return code >= 0 && code < kButtonCount ? _buttons[code] : nullptr; }
    eng::SkeletonAnimation* getLogo() const { return _logo; }

protected:
    HomeScreen() = default;

private:
    void buildMenu();
    void loadBoard();
    void openMoreGames();

    int _pending = 0;
    bool _tutorialChosen = false;
    bool _resumeChosen = false;
    int _menuState = 0;
    eng::SkeletonAnimation* _logo = nullptr;  // child
    NvTouchGroup* _menu = nullptr;            // child
    NvButton* _buttons[kButtonCount] = {};    // children of the menu
    float _unit = 0.f;
};

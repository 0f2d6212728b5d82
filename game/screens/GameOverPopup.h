// The full-screen result of a finished game over the board: score, best, gold and king level, the buttons home,
// retry, share to Facebook or Twitter and watch a video, each reported to its owner as a code; credits video
// gold while it is open. Only its buttons close it. Main thread only.
#pragma once

#include <functional>

#include "ui/NvPopup.h"

namespace eng {
class Label;
class SkeletonAnimation;
}  // namespace eng
class NvSprite;
class NvTouch;

class GameOverPopup : public NvPopup {
public:
    enum Code { Home = 0, Retry = 1, Facebook = 2, Video = 3, Twitter = 4 };
    using ClickCallback = std::function<void(int code)>;

    static GameOverPopup* create();

    void show(int score, int best, int gold, int level);
    // Places the popup, its background and its content group on the current screen; after a resize too.
    void layout();
    using NvPopup::show;
    // Gold credited for a video (-1000): added to the player's gold and shown in the gold row.
    bool onEvent(NvEvent* event) override;
    void globalClick(NvTouch* sender) override;

    const ClickCallback& getOnClick() const { return _onClick; }
    GameOverPopup* setOnClick(ClickCallback callback);
    NvTouchGroup* getContent() const { return _content; }
    eng::SkeletonAnimation* getAnimation() const { return _animation; }
    eng::Label* getScoreLabel() const { return _values[0]; }
    eng::Label* getBestLabel() const { return _values[1]; }
    eng::Label* getGoldLabel() const { return _values[2]; }
    eng::Label* getLevelLabel() const { return _level; }

protected:
    GameOverPopup() = default;
    bool init() override;

private:
    // Children.
    NvSprite* _background = nullptr;
    NvTouchGroup* _content = nullptr;
    eng::SkeletonAnimation* _animation = nullptr;
    eng::Label* _values[3] = {};
    eng::Label* _level = nullptr;
    ClickCallback _onClick;
};

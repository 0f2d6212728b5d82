// The full-screen result of a finished game over the board: why it ended, score, best (marked when the game set
// it), gold and king level, the buttons home, retry, share to Facebook or Twitter and watch a video, each
// reported to its owner as a code; credits video gold while it is open. Only its buttons close it. Its buttons
// stay above the banner strip it is shown with. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "ui/NvPopup.h"

namespace eng {
class Label;
class SkeletonAnimation;
}  // namespace eng
class NvButton;
class NvSprite;
class NvTouch;

class GameOverPopup : public NvPopup {
public:
    enum Code { Home = 0, Retry = 1, Facebook = 2, Video = 3, Twitter = 4, CopyLink = 5 };
    using ClickCallback = std::function<void(int code)>;

    static GameOverPopup* create();

    // `reason` is the line that says why the game ended; `newBest` marks the best row; `hasReplay` shows the copy
    // link button.
    void show(int score, int best, int gold, int level, const std::string& reason, bool newBest, bool hasReplay);
    // Places the popup, its background and its content group on the current screen; after a resize too.
    void layout();
    // The banner strip along the bottom (design units, 0 for none): the content is raised, and shrunk where the
    // screen is short, so that nothing sits under it. Laid out again at once.
    void setBannerRoom(float designUnits);
    float getBannerRoom() const { return _bannerRoom; }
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
    eng::Label* getReasonLabel() const { return _reason; }
    eng::Label* getBestCaption() const { return _bestCaption; }
    NvButton* getLinkButton() const { return _linkButton; }
    bool isNewBest() const { return _newBest; }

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
    eng::Label* _reason = nullptr;
    eng::Label* _bestCaption = nullptr;
    NvButton* _linkButton = nullptr;
    float _bannerRoom = 0.f;
    bool _newBest = false;
    ClickCallback _onClick;
};

// The tutorial overlay over the whole screen: the dimming, the animated hand, the step text and picture, the
// tap catcher, the skip button and the finish panel, and the step counter (11 when not running). The board
// holds the script; the same overlay shows the first-appearance hints of normal games. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "eng/base/Ref.h"
#include "widgets/NvTouchGroup.h"

class NvButton;
namespace eng {
class Label;
}
class NvSprite;

class BRKTutorial : public NvTouchGroup {
public:
    using Action = std::function<void()>;
    static constexpr int kIdle = 11;
    static constexpr float kHandZ = 100;

    static BRKTutorial* create();
    // Builds the hidden overlay; `showText` false keeps the text label at scale 0.
    bool init(bool showText);

    void start();
    void next() { ++_step; }
    void finish();
    // Covers the current screen: the dimming, the click catcher, the skip button and any finish panel.
    // At `init` and after a resize.
    void layout();
    bool isWorking() const { return _step != kIdle; }
    int getStep() const { return _step; }

    // `lock`: every tap goes to the click action; `dim`: the dimming shows.
    void lockScreen(bool lock, bool dim);
    void handHide();
    // Points are in `node`'s space.
    void handPress(const eng::Vec2& p, eng::Node* node);
    void handDrag(const eng::Vec2& from, const eng::Vec2& to, eng::Node* node);
    void handPoint(const eng::Vec2& p, float angle, eng::Node* node);
    // `width`: how wide the lines may run, in design units, so that a text can keep beside the hand; the
    // default keeps clear of the level and next-tile columns beside the board.
    static constexpr float kTextWidth = 500.f;
    void showText(const std::string& text, eng::Node* node, const eng::Vec2& p, float width = kTextWidth);
    void showText(int id, eng::Node* node, const eng::Vec2& p, float width = kTextWidth);
    void showExistText();
    // The step picture, added once.
    void showImage(eng::Node* node, const eng::Vec2& p);
    // The text above `tile`, kept inside the screen, over a locked, dimmed screen.
    void showSuggest(const std::string& text, eng::Node* tile);
    void hideSuggest();
    void setSkipAction(Action action) { _skipAction = std::move(action); }
    void setClickAction(Action action) { _clickAction = std::move(action); }
    // The reward panel: client text 28, the gold line when `gold` is not 0, and a play button running `onPlay`,
    // centred on the origin of `over` (the board, so that it keeps clear of the numbers around it), or on the
    // screen without one.
    void showFinish(int gold, Action onPlay, eng::Node* over = nullptr);

    eng::Node* getDim() const { return _dim; }
    NvSprite* getHand() const { return _hand; }
    eng::Label* getText() const { return _text; }
    NvButton* getClickCatcher() const { return _clickCatcher; }
    NvButton* getSkipButton() const { return _skipButton; }
    NvTouchGroup* getFinishPanel() const { return _finishPanel; }
    NvSprite* getStepImage() const { return _stepImage; }

protected:
    BRKTutorial() = default;
    using NvTouchGroup::init;

private:
    eng::Vec2 toOverlay(const eng::Vec2& p, eng::Node* node) const;
    // Centred on p, moved sideways as far as the screen's edges need.
    void placeText(const eng::Vec2& p);
    void removeFinishPanel();
    // Hides the hand and what goes with it, then shows it with `place`, kept for a new screen size.
    void showHand(Action place);

    int _step = kIdle;
    eng::Node* _dim = nullptr;  // children from here on
    NvSprite* _hand = nullptr;
    eng::Label* _text = nullptr;
    NvButton* _clickCatcher = nullptr;
    NvButton* _skipButton = nullptr;
    NvTouchGroup* _finishPanel = nullptr;
    NvSprite* _stepImage = nullptr;
    Action _skipAction, _clickAction;
    // Place the hand, the text and the step image where they point, again after a resize.
    Action _placeHand, _placeText, _placeImage;
    int _finishGold = 0;  // the finish panel's, to build it again on a new screen
    Action _finishPlay;
    eng::RefPtr<eng::Node> _finishOver;
};

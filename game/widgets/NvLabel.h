// A text label (system font, bitmap font or TrueType) with the layout mix-in that can also act as a text
// button (press colour, click action, widened touch area), count smoothly towards a number, and scroll its
// text through a window as a marquee. Counter and marquee advance once per drawn frame. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "eng/scene/Label.h"
#include "touch/NvTouch.h"
#include "widgets/NvImpl.h"

class NvLabel : public eng::Label, public NvTouch, public NvImpl {
public:
    using Callback = std::function<void()>;

    static NvLabel* createSTF(const std::string& text, const std::string& font, float fontSize);
    // A font file that cannot be loaded leaves the label empty.
    static NvLabel* createBMF(const std::string& text, const std::string& fntFile, float fontSize);
    static NvLabel* createTTF(const std::string& text, const eng::TTFConfig& config);
    // A bitmap-font label when the font name contains ".fnt", otherwise a system-font one.
    static NvLabel* create(const std::string& text, const std::string& font, float fontSize);

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    virtual NvLabel* setFastMode(bool fast);
    virtual const Callback& getOnClick() { return _onClick; }
    virtual NvLabel* setOnClick(Callback callback);
    virtual const Callback& getOnLight() { return _onLight; }
    virtual NvLabel* setOnLight(Callback callback);
    virtual const Callback& getOnDark() { return _onDark; }
    virtual NvLabel* setOnDark(Callback callback);
    virtual const eng::Color3B& getPressColor() { return _pressColor; }
    virtual NvLabel* setPressColor(const eng::Color3B& color);
    virtual const eng::Color3B& getReleaseColor() { return _releaseColor; }
    virtual NvLabel* setReleaseColor(const eng::Color3B& color);
    // The content size is always current, so measuring is asking for it.
    eng::Size layout() override { return getContentSize(); }

    bool isFastMode() const { return _fastMode; }
    // How far the touch area reaches beyond the bounding box on each side.
    NvLabel* setSpace(float left, float top, float right, float bottom);
    // The touch, in the parent's space, lies in the bounding box widened by the space.
    bool contains(eng::Touch* touch) const;
    // Ends a press: release colour, cancelled, on light.
    void cancel();

    // Counter: the text shows formatMoney(current, digits) and closes 20 % of the gap to the target per frame.
    NvLabel* enableSmooth(int digits);
    NvLabel* setCurrent(int value);
    // With `animate` the label pulses and counts there frame by frame; otherwise it shows the value at once.
    NvLabel* setTarget(int value, bool animate);
    int getCurrent() const { return _counterCurrent; }
    int getTarget() const { return _counterTarget; }

    // Marquee: a window of `width` points of the text scrolls by `speed` points per frame; a width of 0
    // switches it off. Only labels with a rendered text image (system font, TrueType) scroll.
    NvLabel* setupMarquee(float width, float speed);
    // Back to the start, resting there for three seconds before scrolling again.
    NvLabel* resetMarquee();
    bool isMarqueeOn() const { return _marqueeOn; }
    float getMarqueeOffset() const { return _marqueeOffset; }

    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    NvLabel();

private:
    void click();
    void stepCounter();
    void stepMarquee();

    float _marqueeOffset = 0;
    float _marqueeWidth = 0;
    float _marqueeSpeed = 0;
    float _marqueePause = 0;
    bool _marqueeOn = false;
    bool _marqueeRestarting = false;
    int _counterCurrent = 0, _counterTarget = 0;
    int _counterDigits = 7;
    bool _counterOn = false;
    float _spaceLeft = 0, _spaceTop = 0, _spaceRight = 0, _spaceBottom = 0;
    bool _cancelled = true;
    bool _fastMode = false;
    Callback _onClick, _onLight, _onDark;
    eng::Color3B _pressColor{150, 150, 150};
    eng::Color3B _releaseColor{255, 255, 255};
};

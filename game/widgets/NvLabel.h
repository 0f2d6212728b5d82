// A text label (system font, bitmap font or TrueType) with the layout mix-in that can also act as a text
// button (press colour, click action, widened touch area), count smoothly towards a number, and scroll its
// text through a window as a marquee. Counter and marquee advance once per drawn frame. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "eng/scene/Label.h"
#include "widgets/NvImpl.h"
#include "widgets/NvPressable.h"

class NvLabel : public eng::Label, public NvPressable<NvLabel>, public NvImpl {
public:
    static NvLabel* createSTF(const std::string& text, const std::string& font, float fontSize);
    // A font file that cannot be loaded leaves the label empty.
    static NvLabel* createBMF(const std::string& text, const std::string& fntFile, float fontSize);
    static NvLabel* createTTF(const std::string& text, const eng::TTFConfig& config);
    // A bitmap-font label when the font name contains ".fnt", otherwise a system-font one.
    static NvLabel* create(const std::string& text, const std::string& font, float fontSize);

    // The content size is always current, so measuring is asking for it.
    eng::Size layout() override { return getContentSize(); }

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
};

// The pause menu over the board: resume, retry, home, the music and sound switches and help in a 3 x 2 grid that
// flies in from the centre, each press reported to its owner as a code. A tap outside its central area
// closes it. Main thread only.
#pragma once

#include <functional>

#include "ui/NvPopup.h"

class NvCheckbox;
class NvTouch;

class PausePopup : public NvPopup {
public:
    enum Code { Resume = 0, Retry = 1, Home = 2, Music = 3, Sound = 4, Help = 5 };
    static constexpr int kWidgets = 6;
    using ClickCallback = std::function<void(int code)>;

    static PausePopup* create();

    void show() override;
    // Places the popup on the current screen: its touch bound and, while shown, the widgets at their
    // targets. At `init` and after a resize.
    void layout();
    void globalClick(NvTouch* sender) override;

    const ClickCallback& getOnClick() const { return _onClick; }
    PausePopup* setOnClick(ClickCallback callback);
    // Selected means off.
    NvCheckbox* getMusic() const;
    NvCheckbox* getSound() const;
    NvButton* getWidget(int code) const { return _widgets[code]; }
    // Where widget `code` comes to rest, in screen space.
    static eng::Vec2 targetOf(int code);

protected:
    PausePopup() = default;
    bool init() override;

private:
    NvButton* _widgets[kWidgets] = {};  // children, in code order
    ClickCallback _onClick;
};

// A button whose two images are its unchecked and checked states; a click toggles it unless an on-click
// action is set, which then runs instead. Press feedback is the tint. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "widgets/NvButton.h"

class NvCheckbox : public NvButton {
public:
    using CheckedCallback = std::function<void(bool)>;

    static NvCheckbox* create(const std::string& unchecked, const std::string& checked, eng::Label* label,
                              const eng::Vec2& labelPosition, const eng::Vec2& labelAnchor);
    // The caption is a TrueType label of `text`.
    static NvCheckbox* create(const std::string& unchecked, const std::string& checked, const std::string& text,
                              const std::string& fontFile, float fontSize, int color, const eng::Vec2& labelPosition,
                              const eng::Vec2& labelAnchor);

    virtual const CheckedCallback& getOnChecked() { return _onChecked; }
    virtual NvCheckbox* setOnChecked(CheckedCallback callback);
    void onClick() override;

    bool isSelected() const;
    // Shows the state, then tells the on-checked callback.
    NvCheckbox* setSelected(bool selected);

protected:
    NvCheckbox() = default;

private:
    CheckedCallback _onChecked;
};

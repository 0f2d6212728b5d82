// The popup a skill click opens: the skill's picture, name and description and a "USE" button whose action the
// board gives with each show. Kept by the board for its lifetime. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "ui/NvPopup.h"

namespace eng {
class Label;
}
class NvSprite;

class SkillPreview : public NvPopup {
public:
    static SkillPreview* create();

    void show(int index, const std::string& name, const std::string& description, std::function<void()> onUse);
    using NvPopup::show;
    NvButton* getUseButton() const { return _useButton; }
    NvSprite* getPicture() const { return _picture; }
    eng::Label* getNameLabel() const { return _name; }
    eng::Label* getDescriptionLabel() const { return _description; }

protected:
    SkillPreview() = default;
    bool init() override;

private:
    // Children.
    NvSprite* _picture = nullptr;
    eng::Label* _name = nullptr;
    eng::Label* _description = nullptr;
    NvButton* _useButton = nullptr;
};

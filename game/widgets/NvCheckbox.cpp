#include "widgets/NvCheckbox.h"

#include "data/entry.h"

NvCheckbox* NvCheckbox::create(const std::string& unchecked, const std::string& checked, eng::Label* label,
                               const eng::Vec2& labelPosition, const eng::Vec2& labelAnchor) {
    auto* box = new NvCheckbox();
    if (!eng::created(box, box->init())) return nullptr;
    box->setType(kTypeTintOnly);
    box->setImage(unchecked, Normal)->setImage(checked, Pressed);
    box->ready();
    box->setLabel(label, labelPosition, labelAnchor);
    return box;
}

NvCheckbox* NvCheckbox::create(const std::string& unchecked, const std::string& checked, const std::string& text,
                               const std::string& fontFile, float fontSize, int color, const eng::Vec2& labelPosition,
                               const eng::Vec2& labelAnchor) {
    eng::Label* label = eng::Label::createWithTTF(text, fontFile, fontSize);
    if (label) label->setColor(entry::color(color));
    return create(unchecked, checked, label, labelPosition, labelAnchor);
}

NvCheckbox* NvCheckbox::setOnChecked(CheckedCallback callback) {
    _onChecked = std::move(callback);
    return this;
}

void NvCheckbox::onClick() {
    if (_onClick)
        _onClick();
    else
        setSelected(!isSelected());
}

// Only a showing unchecked image counts as unselected, so a box without that image reports true.
bool NvCheckbox::isSelected() const {
    NvImage* unchecked = getImage(Normal);
    return !(unchecked && unchecked->isShowing());
}

NvCheckbox* NvCheckbox::setSelected(bool selected) {
    changeImage(selected ? Pressed : Normal);
    // Passes the state read back from the images, not the argument, and runs even when the state
    // stayed the same.
    if (_onChecked) _onChecked(isSelected());
    return this;
}

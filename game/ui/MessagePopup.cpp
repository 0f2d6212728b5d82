/*
 * Lays out a one-button dialog around the popup's origin and fills in its texts when it is shown.
 * The background comes first in init(), because the button is placed from the background's size.
 * Both texts start empty, and show() sets them before handing over to the base class's show
 * sequence.
 */
#include "ui/MessagePopup.h"

#include "data/entry.h"
#include "widgets/NvButton.h"
#include "widgets/NvLabel.h"

namespace {

constexpr float kMessageFontSize = 36;
constexpr float kMessageWidth = 450;
constexpr float kMessageY = 35;
constexpr float kButtonFontSize = 32;

}  // namespace

MessagePopup* MessagePopup::create() {
    auto* popup = new MessagePopup();
    return eng::created(popup, popup->init());
}

NvLabel* MessagePopup::addMessage(NvPopup* popup, float y) {
    NvLabel* label = NvLabel::create("", kFont, entry::scalef(kMessageFontSize));
    label->setTextColor(eng::Color4B::WHITE);
    label->setAlignment(eng::TextHAlignment::CENTER);
    label->setMaxLineWidth(entry::scalef(kMessageWidth));
    popup->addChild(label);
    label->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    label->setPosition(0, entry::scalef(y));
    return label;
}

NvLabel* MessagePopup::addCaption(NvButton* button, float fontSize) {
    NvLabel* label = NvLabel::create("", kFont, entry::scalef(fontSize));
    label->setTextColor(eng::Color4B::WHITE);
    button->setLabel(label, eng::Vec2(-0.5f, -0.5f), eng::Vec2::ANCHOR_MIDDLE);
    return label;
}

bool MessagePopup::init() {
    if (!NvPopup::init()) return false;
    setCanDismiss(false);
    setBackground("popup_bg.png", eng::Size::ZERO);
    // The bound now holds the plain picture's box. With the origin at the panel's middle, a
    // picture 300 high has its bottom at -150, and the button's lower edge sits 40 design units
    // above that.
    float bottom = -getBound().size.height / 2;

    _button =
        addButton("button.png", entry::scalef(200, 52), eng::Vec2(0, bottom + entry::scalef(40)), eng::Vec2(0.5f, 0.f));
    _button->setOnClick([this] { hide(); });
    _buttonLabel = addCaption(_button, kButtonFontSize);
    _message = addMessage(this, kMessageY);
    return true;
}

void MessagePopup::show(const std::string& message, const std::string& buttonText) {
    // Keeps the texts of a dialog that is already open.
    if (isShowing()) return;
    _message->setString(message);
    _buttonLabel->setString(buttonText);
    NvPopup::show();
}

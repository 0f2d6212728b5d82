/*
 * Asks a question with two buttons and runs the action belonging to the one pressed, then hides.
 * Widgets are built once in init, while show fills in the texts and actions for each question.
 * Both buttons end in choose, which uses up the pair of actions.
 */
#include "ui/ConfirmPopup.h"

#include "data/entry.h"
#include "ui/MessagePopup.h"
#include "widgets/NvButton.h"
#include "widgets/NvLabel.h"

namespace {

constexpr float kMessageY = 28;
constexpr float kButtonFontSize = 34;
// Button corners from the background's bottom-left corner.
constexpr float kAcceptRight = 552, kCancelLeft = 22, kButtonBottom = 22;

}  // namespace

ConfirmPopup* ConfirmPopup::create() {
    auto* popup = new ConfirmPopup();
    return eng::created(popup, popup->init());
}

bool ConfirmPopup::init() {
    if (!NvPopup::init()) return false;
    setCanDismiss(false);
    setBackground("popup_bg2.png", eng::Size::ZERO);
    // Read after the background is set, since its size places the buttons. With a 574 wide
    // background at scale 1, accept's right edge lands at -287 + 552 = 265 and cancel's left edge
    // at -265.
    eng::Vec2 corner(-getBound().size.width / 2, -getBound().size.height / 2);

    eng::Vec2 acceptCorner = corner + eng::Vec2(entry::scalef(kAcceptRight), entry::scalef(kButtonBottom));
    eng::Vec2 cancelCorner = corner + eng::Vec2(entry::scalef(kCancelLeft), entry::scalef(kButtonBottom));
    _acceptButton = addButton("button2.png", acceptCorner, eng::Vec2(1.f, 0.f));
    _acceptButton->setOnClick([this] { choose(_accept); });
    _cancelButton = addButton("button2.png", cancelCorner, eng::Vec2::ANCHOR_BOTTOM_LEFT);
    _cancelButton->setOnClick([this] { choose(_cancel); });
    _acceptLabel = MessagePopup::addCaption(_acceptButton, kButtonFontSize);
    _cancelLabel = MessagePopup::addCaption(_cancelButton, kButtonFontSize);
    _message = MessagePopup::addMessage(this, kMessageY);
    return true;
}

void ConfirmPopup::show(const std::string& message, Action accept, const std::string& acceptText, Action cancel,
                        const std::string& cancelText) {
    // A question already on screen keeps its texts and actions; the new one is dropped.
    if (isShowing()) return;
    _message->setString(message);
    _acceptLabel->setString(acceptText);
    _cancelLabel->setString(cancelText);
    _accept = std::move(accept);
    _cancel = std::move(cancel);
    NvPopup::show();
}

void ConfirmPopup::choose(Action& action) {
    eng::RefPtr<ConfirmPopup> self(this);
    // `action` refers to _accept or _cancel, so it is moved out before both are cleared.
    Action run = std::move(action);
    _accept = nullptr;
    _cancel = nullptr;
    if (run) run();
    hide();
}

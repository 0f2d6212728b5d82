// A dialog with a message and one button that closes it. Made, shown once with its texts, released once it
// has hidden; touches outside it never close it. Also the dialog look the confirm popups share: font,
// message label and button captions. Main thread only.
#pragma once

#include <string>

#include "ui/NvPopup.h"

class NvButton;
class NvLabel;

class MessagePopup : public NvPopup {
public:
    static constexpr const char* kFont = "UTM Alter Gothic.ttf";

    static MessagePopup* create();
    // Sets both texts, then shows; nothing while already showing.
    void show(const std::string& message, const std::string& buttonText);
    using NvPopup::show;

    // The dialogs' message: white, centred on (0, y) and wrapped at 450 design units.
    static NvLabel* addMessage(NvPopup* popup, float y);
    // A white caption of `fontSize` design units centred on the button.
    static NvLabel* addCaption(NvButton* button, float fontSize);

    NvLabel* getMessageLabel() const { return _message; }
    NvButton* getButton() const { return _button; }
    NvLabel* getButtonLabel() const { return _buttonLabel; }

protected:
    MessagePopup() = default;
    bool init() override;

private:
    // Children.
    NvLabel* _message = nullptr;
    NvButton* _button = nullptr;
    NvLabel* _buttonLabel = nullptr;
};

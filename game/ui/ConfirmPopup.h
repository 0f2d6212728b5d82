// A dialog asking a question, with an accept button (right) and a cancel button (left), each running its own
// action before the popup hides. Made, shown once, released once it has hidden; touches outside it never
// close it, the back key closes it without running either action. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "ui/NvPopup.h"

class NvButton;
class NvLabel;

class ConfirmPopup : public NvPopup {
public:
    using Action = std::function<void()>;

    static ConfirmPopup* create();
    // Either action may be empty; nothing while already showing.
    void show(const std::string& message, Action accept, const std::string& acceptText, Action cancel,
              const std::string& cancelText);
    using NvPopup::show;

    NvLabel* getMessageLabel() const { return _message; }
    NvButton* getAcceptButton() const { return _acceptButton; }
    NvLabel* getAcceptLabel() const { return _acceptLabel; }
    NvButton* getCancelButton() const { return _cancelButton; }
    NvLabel* getCancelLabel() const { return _cancelLabel; }

protected:
    ConfirmPopup() = default;
    bool init() override;

private:
    // Runs the action, then hides. Both actions are dropped first, so one popup runs at most one of them.
    void choose(Action& action);

    // Children.
    NvLabel* _message = nullptr;
    NvButton* _acceptButton = nullptr;
    NvLabel* _acceptLabel = nullptr;
    NvButton* _cancelButton = nullptr;
    NvLabel* _cancelLabel = nullptr;
    Action _accept, _cancel;
};

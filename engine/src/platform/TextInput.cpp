/*
 * Routes typed text, backspace and return to the one target that holds the input, and drops them
 * when there is none. Opening a second target hands the input over without onOpen or onClose, and
 * the former target hears inputClosed.
 */
#include "eng/platform/TextInput.h"

namespace eng {

static TextInput plainInput;
static TextInput* installed = &plainInput;

TextInput* TextInput::getInstance() { return installed; }

void TextInput::setInstance(TextInput* input) {
    TextInput* next = input ? input : &plainInput;
    if (next == installed) return;
    // The target is not carried over to the new instance, so it is closed on the old one.
    if (TextInputTarget* target = installed->getTarget()) installed->close(target);
    installed = next;
}

void TextInput::open(TextInputTarget* target) {
    if (!target || target == _target) return;
    TextInputTarget* previous = _target;
    _target = target;
    if (previous)
        previous->inputClosed();
    else
        onOpen();
}

void TextInput::close(TextInputTarget* target) {
    if (!target || target != _target) return;
    // Cleared before the callbacks, so a target that reopens from inputClosed keeps the input.
    _target = nullptr;
    onClose();
    target->inputClosed();
}

void TextInput::typeText(const std::string& utf8) {
    if (_target && !utf8.empty()) _target->insertText(utf8);
}

void TextInput::pressBackspace() {
    if (_target) _target->deleteBackward();
}

void TextInput::pressReturn() {
    if (_target) _target->returnPressed();
}

}  // namespace eng

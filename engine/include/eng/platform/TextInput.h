// The text-input seam between edit boxes and the platform keyboard. An edit box opens it for itself; the
// window (or a test) feeds typed text, backspace and return to whichever target is open. The window installs
// its subclass to show or hide the system's input; without one, input is accepted from callers only.
// Main thread only.
#pragma once

#include <string>

namespace eng {

class TextInputTarget {
public:
    virtual ~TextInputTarget() = default;
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    virtual void returnPressed() = 0;
    // The input was taken away (another target opened it, or it was closed).
    virtual void inputClosed() = 0;
};

class TextInput {
public:
    // The installed input (a plain one until a window installs its own).
    static TextInput* getInstance();
    // Not owned; null puts the plain one back.
    static void setInstance(TextInput* input);

    virtual ~TextInput() = default;

    void open(TextInputTarget* target);
    // Closes only when `target` is the open one.
    void close(TextInputTarget* target);
    TextInputTarget* getTarget() const { return _target; }
    bool isOpen() const { return _target != nullptr; }

    void typeText(const std::string& utf8);
    void pressBackspace();
    void pressReturn();

protected:
    // Show or hide the system's text input.
    virtual void onOpen() {}
    virtual void onClose() {}

private:
    TextInputTarget* _target = nullptr;
};

}  // namespace eng

// A text field over the engine's edit box: a nine-slice background wider than the text by an inset on each
// side, touches through the toolkit's routing (a tap opens the keyboard), and return moving the keyboard to a
// next field before the done action runs. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "eng/scene/EditBox.h"
#include "touch/NvTouch.h"

class NvTextField : public eng::EditBox, public NvTouch, public eng::EditBoxDelegate {
public:
    using Callback = std::function<void()>;

    // `size` is the whole field; the text takes its width less `inset` on each side.
    static NvTextField* create(const eng::Size& size, const std::string& background, float inset);
    using eng::EditBox::init;
    bool init(const eng::Size& size, const std::string& background, float inset);

    void editBoxEditingDidBegin(eng::EditBox*) override {}
    void editBoxEditingDidEnd(eng::EditBox*) override {}
    void editBoxTextChanged(eng::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::EditBox* box) override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;
    virtual const Callback& getDone() { return _done; }
    virtual NvTextField* setDone(Callback done);

    // Asks the platform input to open the keyboard for this field.
    void openKeyBoard() { openKeyboard(); }
    // Not owned: the field whose keyboard opens when return is pressed here.
    NvTextField* setNext(NvTextField* next);
    NvTextField* getNext() const { return _next; }
    bool isPressed() const { return _pressed; }

protected:
    NvTextField() = default;

private:
    // The touch, in the parent's space, lies in the bounding box.
    bool inside(eng::Touch* touch) const;
    void unpress();

    NvTextField* _next = nullptr;
    bool _pressed = false;
    Callback _done;
};

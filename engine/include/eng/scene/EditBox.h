// A one-line text field: a nine-slice background, the text (or a placeholder) as a label, and the platform
// keyboard through TextInput. Tapping it (unless its own touch handling is off) or openKeyboard starts editing;
// return ends it and tells the delegate. Main thread only.
#pragma once

#include <string>

#include "eng/platform/TextInput.h"
#include "eng/scene/Label.h"
#include "eng/scene/Node.h"
#include "eng/scene/Scale9Sprite.h"

namespace eng {

class EditBox;
class EventListenerTouchOneByOne;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) {}
    virtual void editBoxEditingDidEnd(EditBox* box) {}
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {}
    virtual void editBoxReturn(EditBox* box) = 0;
};

class EditBox : public Node, public TextInputTarget {
public:
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class InputFlag { INITIAL_CAPS_WORD, PASSWORD, SENSITIVE, INITIAL_CAPS_SENTENCE, INITIAL_CAPS_ALL_CHARACTERS };

    // `background` may be null (no background drawn).
    static EditBox* create(const Size& size, Scale9Sprite* background);
    static EditBox* create(const Size& size, const std::string& backgroundImage);
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background);

    void setText(const std::string& text);
    const std::string& getText() const { return _text; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return _placeHolder; }
    void setFont(const std::string& fontName, float fontSize);
    void setFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color3B& color);
    // At most this many characters (code points); 0 or less means no limit.
    void setMaxLength(int maxLength) { _maxLength = maxLength; }
    int getMaxLength() const { return _maxLength; }
    void setInputMode(InputMode mode) { _inputMode = mode; }
    InputMode getInputMode() const { return _inputMode; }
    // PASSWORD shows bullets in place of the characters.
    void setInputFlag(InputFlag flag);

    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }

    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return _editing; }
    // Taps on the box open the keyboard while this is on (the default).
    void setTouchEnabled(bool enabled);

    Label* getLabel() const { return _label; }

    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void returnPressed() override;
    void inputClosed() override;

    void onEnter() override;
    void onExit() override;
    void setContentSize(const Size& size) override;

protected:
    EditBox() = default;
    ~EditBox() override;

private:
    void refreshLabel();
    void addTouchListener();
    bool accepts(uint32_t codepoint) const;

    std::string _text, _placeHolder;
    Scale9Sprite* _background = nullptr;
    Label* _label = nullptr;
    Color3B _fontColor = Color3B::WHITE, _placeholderColor = Color3B::GRAY;
    int _maxLength = 0;
    InputMode _inputMode = InputMode::SINGLE_LINE;
    bool _password = false;
    bool _editing = false;
    bool _touchEnabled = true;
    EditBoxDelegate* _delegate = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
};

}  // namespace eng

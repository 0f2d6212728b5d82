/*
 * A one-line text field: a label over an optional background, edited through the shared TextInput.
 * A touch that begins and ends inside the box opens the keyboard, after which insertText() and
 * deleteBackward() change _text, redraw the label and tell the delegate. _text holds the real
 * content, while refreshLabel() decides what is shown: the placeholder, the text or its masked
 * form. _editing pairs the delegate's begin and end calls, and the touch listener is held only
 * between entering and leaving the running scene.
 */
#include "eng/scene/EditBox.h"

#include "eng/base/EventDispatcher.h"
#include "eng/base/EventListenerTouchOneByOne.h"
#include "eng/base/Touch.h"

namespace eng {

namespace {

size_t codepointCount(const std::string& s) {
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte "é" adds
    // one.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

}  // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
    auto* box = new EditBox();
    return created(box, box->initWithSizeAndBackgroundSprite(size, background));
}

EditBox* EditBox::create(const Size& size, const std::string& backgroundImage) {
    return create(size, backgroundImage.empty() ? nullptr : Scale9Sprite::create(backgroundImage));
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _background = background;
    if (_background) addChild(_background, -1);
    _label = Label::createWithSystemFont("", "", 20);
    _label->setAnchorPoint({0.f, 0.5f});
    addChild(_label, 1);
    // Has to follow the creation of both children, since setContentSize() is what places them.
    setContentSize(size);
    refreshLabel();
    return true;
}

EditBox::~EditBox() {
    // Cleared first, so that an inputClosed() arriving during close() cannot call out from a
    // half-destroyed box.
    _delegate = nullptr;
    TextInput::getInstance()->close(this);
    if (_touchListener) {
        // The listener's callbacks capture this, so it must leave the dispatcher before the box is
        // gone.
        getEventDispatcher()->removeEventListener(_touchListener);
        _touchListener->release();
    }
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (_background) {
        _background->setContentSize(size);
        _background->setPosition(size.width * 0.5f, size.height * 0.5f);
    }
    if (_label) _label->setPosition(4.f, size.height * 0.5f);
}

void EditBox::setText(const std::string& text) {
    // Text set by code skips the length limit and the input mode filter, and the delegate is not
    // told.
    _text = text;
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    _placeHolder = text;
    refreshLabel();
}

void EditBox::setFont(const std::string& fontName, float fontSize) {
    _label->setSystemFontName(fontName);
    _label->setSystemFontSize(fontSize);
}

void EditBox::setFontColor(const Color3B& color) {
    _fontColor = color;
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    _placeholderColor = color;
    refreshLabel();
}

void EditBox::setInputFlag(InputFlag flag) {
    _password = flag == InputFlag::PASSWORD;
    refreshLabel();
}

void EditBox::refreshLabel() {
    if (!_label) return;
    if (_text.empty()) {
        _label->setString(_placeHolder);
        _label->setTextColor(Color4B(_placeholderColor, 255));
        return;
    }
    std::string shown;
    // One mark per code point, not per byte, so the number of marks matches the characters typed.
    if (_password)
        for (size_t i = 0, n = codepointCount(_text); i < n; ++i) shown += "\xE2\x80\xA2";
    else
        shown = _text;
    _label->setString(shown);
    _label->setTextColor(Color4B(_fontColor, 255));
}

void EditBox::openKeyboard() {
    // A second tap while editing must not report another beginning to the delegate.
    if (_editing) return;
    _editing = true;
    TextInput::getInstance()->open(this);
    if (_delegate) _delegate->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() { TextInput::getInstance()->close(this); }

bool EditBox::accepts(uint32_t c) const {
    switch (_inputMode) {
        case InputMode::NUMERIC:
            return c >= '0' && c <= '9';
        case InputMode::DECIMAL:
            return (c >= '0' && c <= '9') || c == '.' || c == '-';
        case InputMode::PHONE_NUMBER:
            return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ' ' || c == '#' || c == '*';
        // Control characters and DEL are refused here, so a pasted line break does not get in.
        default:
            return c >= 0x20 && c != 0x7F;
    }
}

void EditBox::insertText(const std::string& utf8) {
    bool changed = false;
    for (size_t i = 0; i < utf8.size();) {
        size_t len = 1;
        auto lead = static_cast<unsigned char>(utf8[i]);
        while (i + len < utf8.size() && (static_cast<unsigned char>(utf8[i + len]) & 0xC0) == 0x80) ++len;
        uint32_t c = lead < 0x80 ? lead : 0x80;  // any non-ASCII character counts as printable
        // Checked again before each character, so a long paste is cut rather than refused: with a
        // limit of 5 and "abcd" present, "xyz" adds only "x". Refused characters use up no room.
        if (_maxLength > 0 && static_cast<int>(codepointCount(_text)) >= _maxLength) break;
        if (accepts(c)) {
            _text.append(utf8, i, len);
            changed = true;
        }
        i += len;
    }
    if (!changed) return;
    refreshLabel();
    // Told once per call, however many characters went in.
    if (_delegate) _delegate->editBoxTextChanged(this, _text);
}

void EditBox::deleteBackward() {
    if (_text.empty()) return;
    // Steps back over continuation bytes to the lead byte, so a multi-byte character goes as a
    // whole and no broken UTF-8 is left.
    size_t end = _text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(_text[end]) & 0xC0) == 0x80) --end;
    _text.erase(end);
    refreshLabel();
    if (_delegate) _delegate->editBoxTextChanged(this, _text);
}

void EditBox::returnPressed() {
    closeKeyboard();
    if (_delegate) _delegate->editBoxReturn(this);
}

void EditBox::inputClosed() {
    // Makes a repeated close harmless: the end is reported once for each beginning.
    if (!_editing) return;
    _editing = false;
    if (_delegate) _delegate->editBoxEditingDidEnd(this);
}

void EditBox::setTouchEnabled(bool enabled) {
    _touchEnabled = enabled;
    if (!enabled && _touchListener) {
        getEventDispatcher()->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    } else if (enabled && isRunning()) {
        // Outside a running scene nothing is added yet; onEnter() does it later from
        // _touchEnabled.
        addTouchListener();
    }
}

void EditBox::onEnter() {
    Node::onEnter();
    addTouchListener();
}

void EditBox::addTouchListener() {
    if (!_touchEnabled || _touchListener) return;
    _touchListener = EventListenerTouchOneByOne::create();
    // The box's own reference, given back wherever _touchListener is dropped: in
    // setTouchEnabled(), onExit() or the destructor.
    _touchListener->retain();
    auto inside = [this](Touch* touch) {
        Vec2 p = convertTouchToNodeSpace(touch);
        return isVisible() && Rect(Vec2::ZERO, getContentSize()).containsPoint(p);
    };
    _touchListener->onTouchBegan = [inside](Touch* touch, Event*) { return inside(touch); };
    // Tested again at the end, so a finger that slides off the box does not open the keyboard.
    _touchListener->onTouchEnded = [this, inside](Touch* touch, Event*) {
        if (inside(touch)) openKeyboard();
    };
    getEventDispatcher()->addEventListenerWithFixedPriority(_touchListener, 1);
}

void EditBox::onExit() {
    if (_touchListener) {
        getEventDispatcher()->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
    closeKeyboard();
    Node::onExit();
}

}  // namespace eng

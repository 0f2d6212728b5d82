// The span elements a rich-text label is built from: text runs with font, size, style flags and link,
// images, custom nodes and line breaks. Reference counted; the label holds one reference to each element
// in its list. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "eng/base/Ref.h"
#include "eng/base/Types.h"
#include "eng/scene/Node.h"

// Common part of the span kinds. Values are set in the constructor and have no setters, so
// changing a run means replacing its element.
class SpanElement : public eng::Ref {
public:
    // Each subclass passes its own value to the base constructor, so the kind tells which downcast
    // is valid.
    enum Kind { Text = 0, Image = 1, CustomNode = 2, NewLine = 3 };

    int32_t getKind() const { return _kind; }
    int32_t getTag() const { return _tag; }
    const eng::Color3B& getColor() const { return _color; }
    uint8_t getOpacity() const { return _opacity; }

protected:
    SpanElement(int32_t kind, int32_t tag, const eng::Color3B& color, uint8_t opacity)
        : _kind(kind), _tag(tag), _color(color), _opacity(opacity) {}

private:
    int32_t _kind;
    int32_t _tag;
    eng::Color3B _color;
    uint8_t _opacity;
};

class SpanElementText : public SpanElement {
public:
    // Bits that combine by OR: bold and underlined text is 2 | 4 = 6. New flags need an unused
    // power of two.
    enum Flags { Italics = 1, Bold = 2, Underline = 4, Strikethrough = 8, Link = 16 };

    // Autoreleased.
    static SpanElementText* create(int32_t tag, const eng::Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize, uint32_t flags, const std::string& url);

    const std::string& getText() const { return _text; }
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }
    uint32_t getFlags() const { return _flags; }
    // The markup visitor sets Link exactly when this is not empty, so the two agree for parsed
    // text.
    const std::string& getUrl() const { return _url; }

private:
    SpanElementText(int32_t tag, const eng::Color3B& color, uint8_t opacity, std::string text, std::string fontName,
                    float fontSize, uint32_t flags, std::string url);

    std::string _text;
    std::string _fontName;
    float _fontSize;
    uint32_t _flags;
    std::string _url;
};

class SpanElementImage : public SpanElement {
public:
    // Stands for a side the markup left out. It cannot be mistaken for a parsed side, because the
    // visitor raises those to at least 1.
    static constexpr int kNotGiven = -1;

    static SpanElementImage* create(int32_t tag, const eng::Color3B& color, uint8_t opacity, const std::string& image,
                                    int width = kNotGiven, int height = kNotGiven);

    const std::string& getImage() const { return _image; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }

private:
    SpanElementImage(int32_t tag, const eng::Color3B& color, uint8_t opacity, std::string image, int width, int height);

    std::string _image;
    // Each side is independent: one may be given while the other is kNotGiven.
    int _width, _height;
};

class SpanElementCustomNode : public SpanElement {
public:
    static SpanElementCustomNode* create(int32_t tag, const eng::Color3B& color, uint8_t opacity, eng::Node* node);

    // Borrowed pointer; a caller that needs the node beyond the element's life must hold its own
    // reference.
    eng::Node* getNode() const { return _node.get(); }

private:
    SpanElementCustomNode(int32_t tag, const eng::Color3B& color, uint8_t opacity, eng::Node* node);

    eng::RefPtr<eng::Node> _node;
};

// Adds no data of its own: the NewLine kind is the whole message, and the colour it carries is
// just the one current at the break.
class SpanElementNewLine : public SpanElement {
public:
    static SpanElementNewLine* create(int32_t tag, const eng::Color3B& color, uint8_t opacity);

private:
    SpanElementNewLine(int32_t tag, const eng::Color3B& color, uint8_t opacity)
        : SpanElement(NewLine, tag, color, opacity) {}
};

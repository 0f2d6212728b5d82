/*
 * Builds the pieces that a rich-text label is put together from: a run of text, a picture, a
 * custom node and a line break. The constructors here pass a kind, tag, colour and opacity to the
 * SpanElement base and keep their own payload beside them. Callers go through the create
 * functions, which hand the new object to eng::autoreleased and return the result.
 */
#include "widgets/NvLabelHtmlElements.h"

#include <utility>

// The strings are taken by value and moved into the fields: create passes const references, so
// each string is copied once on the way in and not again.
SpanElementText::SpanElementText(int32_t tag, const eng::Color3B& color, uint8_t opacity, std::string text,
                                 std::string fontName, float fontSize, uint32_t flags, std::string url)
    : SpanElement(Text, tag, color, opacity),
      _text(std::move(text)),
      _fontName(std::move(fontName)),
      _fontSize(fontSize),
      _flags(flags),
      _url(std::move(url)) {}

SpanElementText* SpanElementText::create(int32_t tag, const eng::Color3B& color, uint8_t opacity,
                                         const std::string& text, const std::string& fontName, float fontSize,
                                         uint32_t flags, const std::string& url) {
    return eng::autoreleased(new SpanElementText(tag, color, opacity, text, fontName, fontSize, flags, url));
}

SpanElementImage::SpanElementImage(int32_t tag, const eng::Color3B& color, uint8_t opacity, std::string image,
                                   int width, int height)
    : SpanElement(Image, tag, color, opacity), _image(std::move(image)), _width(width), _height(height) {}

SpanElementImage* SpanElementImage::create(int32_t tag, const eng::Color3B& color, uint8_t opacity,
                                           const std::string& image, int width, int height) {
    return eng::autoreleased(new SpanElementImage(tag, color, opacity, image, width, height));
}

SpanElementCustomNode::SpanElementCustomNode(int32_t tag, const eng::Color3B& color, uint8_t opacity, eng::Node* node)
    : SpanElement(CustomNode, tag, color, opacity), _node(node) {}

SpanElementCustomNode* SpanElementCustomNode::create(int32_t tag, const eng::Color3B& color, uint8_t opacity,
                                                     eng::Node* node) {
    return eng::autoreleased(new SpanElementCustomNode(tag, color, opacity, node));
}

SpanElementNewLine* SpanElementNewLine::create(int32_t tag, const eng::Color3B& color, uint8_t opacity) {
    // A line break carries no payload: tag, colour and opacity are all it is given.
    return eng::autoreleased(new SpanElementNewLine(tag, color, opacity));
}

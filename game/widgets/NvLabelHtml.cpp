/*
 * Turns markup into a list of span elements and lays these out as child nodes in rows. setText
 * parses the markup and replaces the elements; it and the element edits only mark the layout
 * dirty. The next visit, or the next request for the size, items or rows, runs formatText, which
 * drops all child nodes, fills the rows element by element while _roomLeft tracks the space left
 * in the last row, and lets formarRenderers place the result. Node pointers obtained from the
 * label therefore hold only until the next rebuild.
 */
#include "widgets/NvLabelHtml.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "eng/base/FileUtils.h"
#include "eng/base/Utf8.h"
#include "eng/scene/Sprite.h"
#include "eng/scene/SpriteFrameCache.h"
#include "widgets/NvLabel.h"
#include "widgets/NvLabelHtmlVisitor.h"

namespace {

constexpr int kRunZ = 1;

// Bytes from 0x80 up belong to multi-byte UTF-8 characters. Counting them as word bytes keeps
// accented words whole, but also makes text in a script without spaces one long word.
bool isWordByte(unsigned char c) { return std::isalnum(c) || c >= 0x80; }

// The cast matters: isspace is undefined for negative values, which a plain char may hold for
// non-ASCII bytes.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Byte offsets where each UTF-8 character starts, plus the end; a damaged byte counts as one character.
std::vector<size_t> characterStarts(const std::string& text) {
    // For "aé", three bytes long, the result is 0, 1, 3; for an empty text it is just 0.
    // Neighbouring entries thus bound one character.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size();) {
        starts.push_back(i);
        char32_t codePoint;
        if (!eng::utf8::decodeNext(text, i, codePoint)) ++i;
    }
    starts.push_back(text.size());
    return starts;
}

// The parser drops text that is only whitespace between two tags ("</b> <i>"); written as character references
// such runs survive as text. Whitespace inside tags and at the ends of the document is left alone.
std::string keepSpacesBetweenTags(const std::string& markup) {
    std::string out;
    out.reserve(markup.size());
    bool inTag = false;
    char quote = 0;
    for (size_t i = 0; i < markup.size(); ++i) {
        char c = markup[i];
        if (inTag) {
            // Inside a quoted attribute value a closing bracket is plain data, so only the
            // matching quote character is looked for.
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == '\'' || c == '"')
                quote = c;
            else if (c == '>')
                inTag = false;
            out += c;
            if (inTag || !i || c != '>') continue;
            size_t end = i + 1;
            while (end < markup.size() && isSpace(markup[end])) ++end;
            // Whitespace followed by text is left as it is; only a run that reaches straight to
            // the next tag is rewritten.
            if (end == i + 1 || end == markup.size() || markup[end] != '<') continue;
            for (size_t j = i + 1; j < end; ++j)
                out += "&#" + std::to_string(static_cast<unsigned char>(markup[j])) + ";";
            // The loop's own increment then lands on the opening bracket, which starts the next
            // tag.
            i = end - 1;
            continue;
        }
        if (c == '<') inTag = true;
        out += c;
    }
    return out;
}

// The default font goes into an attribute, so its characters are escaped.
std::string attribute(const std::string& value) {
    // One pass over the input, so the ampersands it adds are not escaped again. The apostrophe
    // matters most, since setText puts the values between apostrophes.
    std::string out;
    for (char c : value) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

NvLabelHtml* NvLabelHtml::create(const std::string& text, const std::string& fontName, float fontSize,
                                 const std::string& fontColor, const eng::Size& bounds, const eng::Vec2& align,
                                 bool autoCrop) {
    auto* label = new NvLabelHtml();
    if (!eng::created(label, label->init())) return nullptr;
    label->setFontName(fontName);
    label->setFontColor(fontColor);
    label->setFontSize(fontSize);
    label->setAlign(align);
    label->setAutoCrop(autoCrop);
    label->setBounds(bounds);
    // Comes last because setText reads the font name, size and colour while it builds the markup.
    label->setText(text);
    return label;
}

bool NvLabelHtml::init() { return NvTouchGroup::init(); }

NvLabelHtml* NvLabelHtml::setOnUrl(UrlCallback callback) {
    _onUrl = std::move(callback);
    return this;
}

NvLabelHtml* NvLabelHtml::setFontName(const std::string& font) {
    _fontName = font;
    return this;
}

NvLabelHtml* NvLabelHtml::setFontColor(const std::string& color) {
    _fontColor = color;
    return this;
}

// Read by makeLabel during a rebuild. Changing it does not mark the layout dirty, so existing runs
// keep their font until something else does.
NvLabelHtml* NvLabelHtml::setSystemFont(bool systemFont) {
    _systemFont = systemFont;
    return this;
}

NvLabelHtml* NvLabelHtml::setFontSize(float size) {
    _fontSize = size;
    return this;
}

// Used only when rows are placed and does not mark them dirty: call refresh to move runs already
// laid out. The same holds for setAutoCrop and setVerticalSpace.
NvLabelHtml* NvLabelHtml::setAlign(const eng::Vec2& align) {
    _align = align;
    return this;
}

NvLabelHtml* NvLabelHtml::setAutoCrop(bool autoCrop) {
    _autoCrop = autoCrop;
    return this;
}

// New bounds wrap the runs again.
NvLabelHtml* NvLabelHtml::setBounds(const eng::Size& bounds) {
    const float lineWidth = bounds.width > 0 ? bounds.width : kNoWrap;
    // Compares the converted width, so 0 and -5 count as the same bounds and cause no rebuild.
    if (lineWidth != _lineWidth || bounds.height != _boundsHeight) _dirty = true;
    _lineWidth = lineWidth;
    _boundsHeight = bounds.height;
    return this;
}

// Values other than WrapWord wrap at characters.
NvLabelHtml* NvLabelHtml::setWrapMode(int mode) {
    if (mode != _wrapMode) _dirty = true;
    _wrapMode = mode;
    return this;
}

NvLabelHtml* NvLabelHtml::setVerticalSpace(float space) {
    _verticalSpace = space;
    return this;
}

// --- text and elements --------------------------------------------------------------------------------------

void NvLabelHtml::clear() {
    // The old run nodes stay children of the label until formatText removes them.
    _elements.clear();
    _rows.clear();
    _dirty = true;
}

NvLabelHtml* NvLabelHtml::setText(const std::string& text) {
    // The same text is not parsed again, even if the default font has changed since.
    if (text == _text) return this;
    _text = text;
    clear();
    if (text.empty()) return this;
    std::string markup = text;
    if (text.compare(0, 2, "<f") != 0) {
        // Large enough for any finite float: the fixed parts take 17 characters, and the longest
        // number takes 41 plus a sign.
        char open[64];
        std::snprintf(open, sizeof open, "' size='%.1f' color='", static_cast<double>(_fontSize));
        markup = "<font face='" + attribute(_fontName) + open + attribute(_fontColor) + "'>" + text + "</font>";
    }
    markup = keepSpacesBetweenTags(markup);
    // Entity processing must stay on, as it turns the references written by keepSpacesBetweenTags
    // and attribute back into characters.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(markup.c_str(), markup.size()) != tinyxml2::XML_SUCCESS) return this;
    NvLabelHtmlVisitor visitor(this);
    document.Accept(&visitor);
    return this;
}

NvLabelHtml* NvLabelHtml::pushBackElement(SpanElement* element) {
    if (!element) return this;
    _elements.emplace_back(element);
    _dirty = true;
    return this;
}

NvLabelHtml* NvLabelHtml::insertElement(SpanElement* element, int index) {
    if (!element) return this;
    // Clamped rather than refused: with three elements, -1 inserts at the front and 10 appends.
    index = std::min(std::max(index, 0), static_cast<int>(_elements.size()));
    _elements.insert(_elements.begin() + index, eng::RefPtr<SpanElement>(element));
    _dirty = true;
    return this;
}

NvLabelHtml* NvLabelHtml::removeElement(int index) {
    if (index < 0 || index >= static_cast<int>(_elements.size())) return this;
    _elements.erase(_elements.begin() + index);
    _dirty = true;
    return this;
}

NvLabelHtml* NvLabelHtml::removeElement(SpanElement* element) {
    // Compares by identity and removes the first match only, so an element added twice stays in
    // the list once.
    auto it = std::find_if(_elements.begin(), _elements.end(),
                           [element](const eng::RefPtr<SpanElement>& e) { return e.get() == element; });
    if (it == _elements.end()) return this;
    _elements.erase(it);
    _dirty = true;
    return this;
}

// --- rows ---------------------------------------------------------------------------------------------------

const eng::Size& NvLabelHtml::getContentSize() const {
    // Laying out is not a change a reader can see, only a late one.
    if (_dirty) const_cast<NvLabelHtml*>(this)->formatText();
    return eng::Node::getContentSize();
}

const std::vector<eng::Node*>& NvLabelHtml::getAllItem() {
    if (_dirty) formatText();
    return getChildren();
}

int NvLabelHtml::getItemCount() { return static_cast<int>(getAllItem().size()); }

const std::vector<std::vector<eng::RefPtr<eng::Node>>>& NvLabelHtml::getRows() {
    if (_dirty) formatText();
    return _rows;
}

void NvLabelHtml::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    if (_dirty) formatText();
    NvTouchGroup::visit(renderer, parentTransform, parentFlags);
}

void NvLabelHtml::formatText() {
    // A run that holds a touch is about to go.
    NvTouchGroupImpl::onTouchCancelled(nullptr);
    removeAllChildren();
    _rows.clear();
    // Gives the handlers a row to work on, since they use _rows.back() unchecked. Even a label
    // without elements has one empty row.
    addNewLine();
    for (const eng::RefPtr<SpanElement>& element : _elements) {
        switch (element->getKind()) {
            case SpanElement::Text:
                handleTextRenderer(static_cast<const SpanElementText&>(*element));
                break;
            case SpanElement::Image:
                handleImageRenderer(static_cast<const SpanElementImage&>(*element));
                break;
            case SpanElement::CustomNode:
                handleCustomRenderer(static_cast<const SpanElementCustomNode&>(*element).getNode());
                break;
            case SpanElement::NewLine:
                addNewLine();
                break;
        }
    }
    formarRenderers();
    _dirty = false;
}

void NvLabelHtml::addNewLine() {
    _rows.emplace_back();
    _roomLeft = _lineWidth;
}

// The row's reference holds the node until formarRenderers makes it a child.
void NvLabelHtml::pushToRow(eng::Node* node) { _rows.back().emplace_back(node); }

NvLabel* NvLabelHtml::makeLabel(const std::string& text, const SpanElementText& element) {
    const std::string& font = element.getFontName();
    const float size = element.getFontSize();
    NvLabel* label;
    if (font.find(".fnt") != std::string::npos) {
        label = NvLabel::createBMF(text, font, size);
        label->setColor(element.getColor());
        label->setOpacity(element.getOpacity());
    } else {
        if (!eng::FileUtils::getInstance()->isFileExist(font))
            label = NvLabel::createSTF(text, font, size);
        else if (_systemFont)
            label = NvLabel::createSTF(text, font, size);
        else
            label = NvLabel::createTTF(text, eng::TTFConfig(font, size));
        // The opacity travels as the alpha of the text colour here, while bitmap fonts take colour
        // and opacity from the node.
        label->setTextColor(eng::Color4B(element.getColor(), element.getOpacity()));
    }
    const uint32_t flags = element.getFlags();
    if (flags & SpanElementText::Italics) label->enableItalics();
    if (flags & SpanElementText::Bold) label->enableBold();
    if (flags & SpanElementText::Underline) label->enableUnderline();
    if (flags & SpanElementText::Strikethrough) label->enableStrikethrough();
    if (flags & SpanElementText::Link) {
        // Needed because NvLabel's constructor switches touches off.
        label->setEnable(true);
        // The run finds its label through its parent when clicked: no reference cycle, and a run dropped by
        // a rebuild reports nothing.
        label->setOnClick([label, url = element.getUrl()] {
            auto* owner = dynamic_cast<NvLabelHtml*>(label->getParent());
            if (owner && owner->_onUrl) owner->_onUrl(url);
        });
    }
    return label;
}

// Greedy rows over pieces measured once each, so wrapping costs time in proportion to the text. Iterative,
// so that a long run wrapping over many rows costs no stack.
void NvLabelHtml::handleTextRenderer(const SpanElementText& element) {
    const std::string& text = element.getText();
    const std::vector<Piece> pieces = measurePieces(text, element);
    const bool byWord = _wrapMode == WrapWord;
    // `pos` is the byte where the unplaced text starts and `first` the piece starting there. Each
    // round either places or skips some text, or moves on to an empty row, so the loop ends.
    size_t pos = 0, first = 0;
    while (first < pieces.size()) {
        const float room = _roomLeft;
        const bool rowEmpty = _rows.back().empty();
        // The last piece a row may end before, with everything before it fitting.
        size_t next = first, breakAt = pieces.size();
        float used = 0;
        for (; next < pieces.size(); ++next) {
            // Noted before the width check, so the piece that does not fit can itself be the
            // break. With 10 points per character and 100 of room, "red green blue" stops at
            // "blue"; the break is the space at byte 9, and the row gets "red green".
            if (pieces[next].breakBefore) breakAt = next;
            if (used + pieces[next].width > room) break;
            used += pieces[next].width;
        }
        if (next == pieces.size()) {
            NvLabel* label = makeLabel(text.substr(pos), element);
            // Takes the width of the finished label, not the sum of the pieces, so the next
            // element continues right behind it.
            _roomLeft = room - label->getContentSize().width;
            pushToRow(label);
            return;
        }
        size_t split;
        // Tells whether a break at `pos` itself, which places no text, still gets ahead: on a used
        // row by moving to a fresh one, on an empty row only if a space is there to be skipped
        // below.
        const bool startFits = byWord ? !rowEmpty || isSpace(text[pos]) : !rowEmpty;
        if (breakAt != pieces.size() && (breakAt > first || startFits)) {
            split = pieces[breakAt].begin;
        } else if (!rowEmpty) {
            // The row already holds something, so the text is tried again whole on a new one.
            split = pos;
        } else if (!byWord) {
            // One character goes on an empty row even if it is wider than the line; otherwise the
            // loop would not advance.
            split = pieces[first].end;
        } else {
            // Nothing fits on an empty row: its first word overflows rather than moving on for ever.
            auto separator =
                std::find_if(pieces.begin() + first, pieces.end(), [](const Piece& p) { return p.breakBefore; });
            split = separator == pieces.end() ? text.size()
                    : separator->begin > pos  ? separator->begin
                                              : separator->end;
        }
        if (split > pos) {
            NvLabel* label = makeLabel(text.substr(pos, split - pos), element);
            pushToRow(label);
            // A run that overflows whole leaves the room negative, which sends whatever follows to a new row.
            if (split == text.size()) {
                _roomLeft = room - label->getContentSize().width;
                return;
            }
        }
        addNewLine();
        // The space at which a row broke is dropped, so the next row does not start with it. Only
        // one is skipped.
        if (isSpace(text[split])) ++split;
        pos = split;
        while (first < pieces.size() && pieces[first].begin < pos) ++first;
    }
}

std::vector<NvLabelHtml::Piece> NvLabelHtml::measurePieces(const std::string& text, const SpanElementText& element) {
    // Words and single separators, or single characters; equal pieces are measured once.
    std::vector<Piece> pieces;
    const std::vector<size_t> starts = characterStarts(text);
    // At words, "ab, c" gives "ab", ",", " " and "c", with breaks allowed before the comma and the
    // space, so a comma may start a row. At characters it gives five pieces, each with a break
    // before it.
    for (size_t c = 0; c + 1 < starts.size();) {
        size_t begin = starts[c], end = starts[++c];
        const bool word = isWordByte(static_cast<unsigned char>(text[begin]));
        if (_wrapMode == WrapWord && word)
            while (c + 1 < starts.size() && isWordByte(static_cast<unsigned char>(text[starts[c]]))) end = starts[++c];
        pieces.push_back({begin, end, 0.f, _wrapMode != WrapWord || !word});
    }
    // Serves only for measuring, with the element's font and style, and is never put in a row.
    NvLabel* measure = makeLabel("", element);
    std::unordered_map<std::string, float> widths;
    for (Piece& piece : pieces) {
        std::string bytes = text.substr(piece.begin, piece.end - piece.begin);
        auto known = widths.find(bytes);
        piece.width = known != widths.end() ? known->second : widths[bytes] = measure->measureLine(bytes);
    }
    return pieces;
}

void NvLabelHtml::handleImageRenderer(const SpanElementImage& element) {
    const std::string& name = element.getImage();
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    eng::Sprite* sprite = frame ? eng::Sprite::createWithSpriteFrame(frame) : eng::Sprite::create(name);
    if (!sprite) return;
    const eng::Size size = sprite->getContentSize();
    // Also keeps the divisions below from dividing by zero.
    if (size.width <= 0 || size.height <= 0) return;
    // A given width scales both axes, a height alone only the vertical one: a 100 by 50 picture
    // becomes 40 by 20 for width 40, but 100 by 25 for height 25. With both given, the width wins.
    if (element.getWidth() != SpanElementImage::kNotGiven)
        sprite->setScale(element.getWidth() / size.width);
    else if (element.getHeight() != SpanElementImage::kNotGiven)
        sprite->setScaleY(element.getHeight() / size.height);
    // The row measures its items by content size, so the scaled picture sits in a box of its drawn size.
    eng::Node* box = eng::Node::create();
    box->setContentSize(eng::Size(size.width * sprite->getScaleX(), size.height * sprite->getScaleY()));
    sprite->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(0, 0);
    box->addChild(sprite);
    handleCustomRenderer(box);
}

void NvLabelHtml::handleCustomRenderer(eng::Node* node) {
    if (!node) return;
    const float width = node->getContentSize().width;
    _roomLeft -= width;
    // With 30 points left, a node 50 wide gives -20 and moves to a new row. One wider than the
    // whole line is placed there too and leaves the room negative, so what follows wraps again.
    if (_roomLeft < 0) {
        addNewLine();
        _roomLeft -= width;
    }
    pushToRow(node);
}

// Enough after a change of alignment, cropping or vertical space, since wrapping does not depend
// on them.
void NvLabelHtml::refresh() {
    if (_dirty)
        formatText();
    else
        formarRenderers();
}

void NvLabelHtml::formarRenderers() {
    std::vector<float> heights, widths;
    float contentHeight = 0, widest = 0;
    for (const auto& row : _rows) {
        // A row is as tall as its tallest item. An empty one has height 0, so a blank line adds
        // only the vertical space.
        float h = 0, w = 0;
        for (const eng::RefPtr<eng::Node>& item : row) {
            h = std::max(h, item->getContentSize().height);
            w += item->getContentSize().width;
        }
        heights.push_back(h);
        widths.push_back(w);
        contentHeight += h;
        widest = std::max(widest, w);
    }
    // The size is unsigned, so subtracting 1 from an empty list would give a huge number of gaps.
    if (!_rows.empty()) contentHeight += (_rows.size() - 1) * _verticalSpace;
    // Without cropping and without a bounds width this is kNoWrap, and the rows are aligned within
    // 9999 points.
    const float width = _autoCrop ? widest : _lineWidth;
    // The bounds height is a minimum: taller content makes the label grow.
    const float height = _autoCrop || _boundsHeight <= 0 ? contentHeight : std::max(_boundsHeight, contentHeight);

    // y points up, and align.y is 1 for the top and 0 for the bottom. With height 100, content 60
    // and 0.5, the first row's top edge is at 80, leaving 20 above and 20 below.
    float top = height - (height - contentHeight) * (1 - _align.y);
    for (size_t r = 0; r < _rows.size(); ++r) {
        float x = (width - widths[r]) * _align.x;
        for (const eng::RefPtr<eng::Node>& item : _rows[r]) {
            item->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
            // Items stand on the bottom edge of their row, so small text next to a tall picture
            // lines up with its foot.
            item->setPosition(x, top - heights[r]);
            // After a plain refresh the items are children already and are only moved.
            if (!item->getParent()) addChild(item.get(), kRunZ);
            x += item->getContentSize().width;
        }
        top -= heights[r] + _verticalSpace;
    }
    setContentSize(eng::Size(width, height));
}

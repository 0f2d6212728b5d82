/*
 * Turns parsed markup into span elements, in document order, as tinyxml2 walks the tree. Entering
 * a style element pushes what that element sets, and leaving it pops the entry, so the stack
 * mirrors the open style elements. Text, images and breaks are appended to the label at once, with
 * attributes resolved from the stack at that moment. Size, colour, face and link come from the
 * innermost entry that sets them, while style flags add up.
 */
#include "widgets/NvLabelHtmlVisitor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "widgets/NvLabelHtml.h"
#include "widgets/NvLabelHtmlElements.h"

namespace {

constexpr size_t kStackRoom = 20;
constexpr float kSmall = 0.8f;
constexpr float kBig = 1.25f;
const char* const kDefaultFace = "fonts/Marker Felt.ttf";
constexpr eng::Color3B kLinkColor{0, 0, 255};

bool named(const tinyxml2::XMLElement& element, const char* name) { return std::strcmp(element.Name(), name) == 0; }

float clampSize(float size) {
    return std::min(std::max(size, NvLabelHtmlVisitor::kMinSize), NvLabelHtmlVisitor::kMaxSize);
}

// Text without a leading number parses as 0 and becomes 1, and 9000 becomes 4096. Clamping happens
// on the long, before narrowing, so a huge value cannot wrap round.
int imageSide(const tinyxml2::XMLElement& element, const char* name) {
    const char* value = element.Attribute(name);
    if (!value) return SpanElementImage::kNotGiven;
    long side = std::strtol(value, nullptr, 10);
    return static_cast<int>(std::min<long>(std::max<long>(side, 1), NvLabelHtmlVisitor::kMaxImageSide));
}

}  // namespace

NvLabelHtmlVisitor::NvLabelHtmlVisitor(NvLabelHtml* label) : _label(label) { _stack.reserve(kStackRoom); }

// Enter and exit both rely on this list. A name handled in VisitEnter but absent here would get no
// entry, and pushes and pops must stay paired.
bool NvLabelHtmlVisitor::isStyle(const char* name) {
    static const char* const styles[] = {"font", "b", "i", "u", "del", "small", "big", "a"};
    return std::any_of(std::begin(styles), std::end(styles),
                       [name](const char* s) { return std::strcmp(s, name) == 0; });
}

// A negative size marks an entry that sets none, so the search moves outward past it.
float NvLabelHtmlVisitor::size() const {
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it)
        if (it->fontSize >= 0) return it->fontSize;
    return kDefaultSize;
}

eng::Color3B NvLabelHtmlVisitor::color() const {
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it)
        if (it->hasColor) return it->color;
    return eng::Color3B::WHITE;
}

std::string NvLabelHtmlVisitor::face() const {
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it)
        if (!it->face.empty()) return it->face;
    return kDefaultFace;
}

std::string NvLabelHtmlVisitor::url() const {
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it)
        if (!it->url.empty()) return it->url;
    return "";
}

uint32_t NvLabelHtmlVisitor::flags() const {
    uint32_t flags = 0;
    // Flags gather over the whole stack, so an inner element cannot switch off an outer style: i
    // inside b gives 1 | 2 = 3.
    for (const Attributes& entry : _stack) {
        if (entry.italics) flags |= SpanElementText::Italics;
        if (entry.bold) flags |= SpanElementText::Bold;
        if (entry.underline) flags |= SpanElementText::Underline;
        if (entry.strikethrough) flags |= SpanElementText::Strikethrough;
    }
    if (!url().empty()) flags |= SpanElementText::Link;
    return flags;
}

bool NvLabelHtmlVisitor::VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute*) {
    if (named(element, "img")) {
        const char* src = element.Attribute("src");
        if (src)
            _label->pushBackElement(SpanElementImage::create(0, color(), 255, src, imageSide(element, "width"),
                                                             imageSide(element, "height")));
        return true;
    }
    if (named(element, "br")) {
        _label->pushBackElement(SpanElementNewLine::create(0, color(), 255));
        return true;
    }
    // Unknown elements push nothing, but returning true still lets tinyxml2 visit their children,
    // so their text is kept.
    if (!isStyle(element.Name())) return true;
    Attributes entry;
    if (named(element, "font")) {
        if (const char* size = element.Attribute("size")) {
            float value = std::strtof(size, nullptr);
            // Infinity and NaN are dropped here, leaving the enclosing size in force; NaN would
            // pass through clampSize unchanged.
            if (std::isfinite(value)) entry.fontSize = clampSize(value);
        }
        if (const char* colour = element.Attribute("color")) {
            entry.hasColor = true;
            unsigned r = 255, g = 255, b = 255;
            // The first character is skipped whatever it is, so "#FF8000" gives 255, 128, 0. Any
            // other length leaves white, which still overrides the outer colour.
            if (std::strlen(colour) == 7) std::sscanf(colour, "%*c%2x%2x%2x", &r, &g, &b);
            entry.color = eng::Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
        }
        if (const char* face = element.Attribute("face")) entry.face = face;
    } else if (named(element, "b")) {
        entry.bold = true;
    } else if (named(element, "i")) {
        entry.italics = true;
    } else if (named(element, "u")) {
        entry.underline = true;
    } else if (named(element, "del")) {
        entry.strikethrough = true;
    } else if (named(element, "small")) {
        // The new entry is not on the stack yet, so size() gives the enclosing size: 12 becomes
        // 9.6, and a nested small 7.68.
        entry.fontSize = clampSize(size() * kSmall);
    } else if (named(element, "big")) {
        entry.fontSize = clampSize(size() * kBig);
    } else if (named(element, "a")) {
        if (const char* href = element.Attribute("href")) entry.url = href;
        entry.color = kLinkColor;
        entry.hasColor = true;
        entry.underline = true;
    }
    _stack.push_back(entry);
    return true;
}

bool NvLabelHtmlVisitor::VisitExit(const tinyxml2::XMLElement& element) {
    if (isStyle(element.Name()) && !_stack.empty()) _stack.pop_back();
    return true;
}

bool NvLabelHtmlVisitor::Visit(const tinyxml2::XMLText& text) {
    _label->pushBackElement(SpanElementText::create(0, color(), 255, text.Value(), face(), size(), flags(), url()));
    return true;
}

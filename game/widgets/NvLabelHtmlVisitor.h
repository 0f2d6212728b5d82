// Walks a parsed markup document and appends span elements to a rich-text label, keeping a stack of the
// text attributes of the open elements (font, b, i, u, del, small, big, a). Main thread only.
#pragma once

#include <tinyxml2.h>

#include <string>
#include <vector>

#include "eng/base/Types.h"

class NvLabelHtml;

class NvLabelHtmlVisitor : public tinyxml2::XMLVisitor {
public:
    static constexpr float kDefaultSize = 12.f;
    // Sizes from the markup are kept in this range so a hostile size cannot ask for a huge text image.
    static constexpr float kMinSize = 1.f;
    static constexpr float kMaxSize = 256.f;
    // Image widths and heights likewise.
    static constexpr int kMaxImageSide = 4096;

    explicit NvLabelHtmlVisitor(NvLabelHtml* label);

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* first) override;
    bool VisitExit(const tinyxml2::XMLElement& element) override;
    bool Visit(const tinyxml2::XMLText& text) override;

private:
    struct Attributes {
        std::string face, url;
        float fontSize = -1;
        eng::Color3B color = eng::Color3B::WHITE;
        bool hasColor = false;
        bool bold = false, italics = false, underline = false, strikethrough = false;
    };

    // Elements that push an entry on entering pop it on leaving.
    static bool isStyle(const char* name);
    float size() const;
    eng::Color3B color() const;
    std::string face() const;
    std::string url() const;
    uint32_t flags() const;

    NvLabelHtml* _label;
    std::vector<Attributes> _stack;
};

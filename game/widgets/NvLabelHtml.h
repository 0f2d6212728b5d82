// A rich-text label: short markup (font, b, i, u, del, small, big, a, img, br) parsed into span elements and
// laid out lazily into rows of NvLabels and sprites, wrapped at words or characters within a line width.
// Link runs are touchable labels that report their url through on url. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "eng/base/Ref.h"
#include "widgets/NvLabelHtmlElements.h"
#include "widgets/NvTouchGroup.h"

class NvLabel;

class NvLabelHtml : public NvTouchGroup {
public:
    enum WrapMode { WrapWord = 0, WrapChar = 1 };
    using UrlCallback = std::function<void(const std::string&)>;
    // The line width when the bounds give none.
    static constexpr float kNoWrap = 9999.f;

    // `fontColor` is "#RRGGBB".
    static NvLabelHtml* create(const std::string& text, const std::string& fontName, float fontSize,
                               const std::string& fontColor, const eng::Size& bounds, const eng::Vec2& align,
                               bool autoCrop);

    bool init() override;
    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;
    // Brings the rows up to date first.
    const eng::Size& getContentSize() const override;
    std::string getDescription() const { return "NvLabelHtml"; }

    virtual const UrlCallback& getOnUrl() { return _onUrl; }
    virtual NvLabelHtml* setOnUrl(UrlCallback callback);
    virtual const std::string& getFontName() { return _fontName; }
    virtual NvLabelHtml* setFontName(const std::string& font);
    virtual const std::string& getFontColor() { return _fontColor; }
    virtual NvLabelHtml* setFontColor(const std::string& color);
    virtual bool getSystemFont() { return _systemFont; }
    // Font files are drawn as system fonts.
    virtual NvLabelHtml* setSystemFont(bool systemFont);
    virtual float getFontSize() { return _fontSize; }
    virtual NvLabelHtml* setFontSize(float size);
    virtual const eng::Vec2& getAlign() { return _align; }
    virtual NvLabelHtml* setAlign(const eng::Vec2& align);
    virtual bool getAutoCrop() { return _autoCrop; }
    // The label takes the size of its content.
    virtual NvLabelHtml* setAutoCrop(bool autoCrop);

    // Malformed markup leaves the label empty. Text not starting with "<f" is wrapped in the default font.
    NvLabelHtml* setText(const std::string& text);
    const std::string& getText() const { return _text; }
    // A width of 0 or less means no wrapping; a change wraps the runs again.
    NvLabelHtml* setBounds(const eng::Size& bounds);
    NvLabelHtml* setWrapMode(int mode);
    NvLabelHtml* setVerticalSpace(float space);
    NvLabelHtml* pushBackElement(SpanElement* element);
    NvLabelHtml* insertElement(SpanElement* element, int index);
    NvLabelHtml* removeElement(int index);
    NvLabelHtml* removeElement(SpanElement* element);
    const std::vector<eng::RefPtr<SpanElement>>& getElements() const { return _elements; }
    // Places the current rows again without rebuilding them.
    void refresh();
    const std::vector<eng::Node*>& getAllItem();
    int getItemCount();
    // The laid-out rows, each a list of run nodes.
    const std::vector<std::vector<eng::RefPtr<eng::Node>>>& getRows();
    float getLineWidth() const { return _lineWidth; }

protected:
    NvLabelHtml() = default;

private:
    void clear();
    void formatText();
    void addNewLine();
    void pushToRow(eng::Node* node);
    void handleTextRenderer(const SpanElementText& element);
    void handleImageRenderer(const SpanElementImage& element);
    void handleCustomRenderer(eng::Node* node);
    void formarRenderers();
    NvLabel* makeLabel(const std::string& text, const SpanElementText& element);
    // A stretch of a text run a row may hold: a word or a separator when wrapping at words, else a character.
    struct Piece {
        size_t begin, end;
        float width;
        // A row may end just before it.
        bool breakBefore;
    };
    std::vector<Piece> measurePieces(const std::string& text, const SpanElementText& element);

    UrlCallback _onUrl;
    bool _dirty = true;
    std::vector<eng::RefPtr<SpanElement>> _elements;
    std::vector<std::vector<eng::RefPtr<eng::Node>>> _rows;
    float _roomLeft = 0;
    float _verticalSpace = 0;
    int _wrapMode = WrapWord;
    std::string _text;
    float _lineWidth = kNoWrap;
    float _boundsHeight = 0;
    std::string _fontName = "Arial";
    std::string _fontColor = "#FFFFFF";
    bool _systemFont = false;
    float _fontSize = 12.f;
    eng::Vec2 _align{0.5f, 0.5f};
    bool _autoCrop = true;
};

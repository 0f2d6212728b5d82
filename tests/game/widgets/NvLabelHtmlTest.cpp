/*
 * Checks how markup turns into elements, how those become rows of runs, and how rows are placed,
 * measured and tapped. Most tests build a label through html(), then read its elements for the
 * parsed style and its rows for the laid-out result; the two can differ in number. Expected widths
 * are measured with NvLabel in the same font and size, so no pixel widths of letters are fixed
 * here. Three font library functions are replaced by versions that add up the bytes passed in,
 * which lets one test bound the cost of wrapping without a clock.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NvScreenFixture.h"
#include "TestFrames.h"
#include "eng/base/Utf8.h"
#include "widgets/NvLabel.h"
#include "widgets/NvLabelHtml.h"
#include "widgets/NvLabelHtmlVisitor.h"

namespace {

// The text handed to the font library, in bytes: measuring and drawing cost time in proportion to it.
size_t g_fontBytes = 0;

}  // namespace

// Counting stand-ins for the font library's calls, which pass on to the library itself (declared here with the
// library's layouts, as the game's tests see no SDL header).
struct _TTF_Font;
using TTF_Font = _TTF_Font;
struct SDL_Surface;
// Passed by value to the library, so its size and the order of its four bytes must match the
// library's own type.
struct SDL_Color {
    unsigned char r, g, b, a;
};

// The C name without mangling makes callers bind to this definition. RTLD_NEXT then looks for the
// symbol after this program, which gives the library's function; a plain call by name would
// recurse forever. The lookup runs once, on the first call.
extern "C" int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h) {
    static auto real = reinterpret_cast<int (*)(TTF_Font*, const char*, int*, int*)>(dlsym(RTLD_NEXT, "TTF_SizeUTF8"));
    g_fontBytes += std::strlen(text);
    return real(font, text, w, h);
}

// The whole string is counted, even when only its beginning fits the width, so handing over the
// full remaining text for every row would show in the total.
extern "C" int TTF_MeasureUTF8(TTF_Font* font, const char* text, int width, int* extent, int* count) {
    static auto real =
        reinterpret_cast<int (*)(TTF_Font*, const char*, int, int*, int*)>(dlsym(RTLD_NEXT, "TTF_MeasureUTF8"));
    g_fontBytes += std::strlen(text);
    return real(font, text, width, extent, count);
}

extern "C" SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color colour) {
    static auto real = reinterpret_cast<SDL_Surface* (*)(TTF_Font*, const char*, SDL_Color)>(
        dlsym(RTLD_NEXT, "TTF_RenderUTF8_Blended"));
    g_fontBytes += std::strlen(text);
    return real(font, text, colour);
}

namespace {

class LabelHtmlTest : public NvScreenFixture {
protected:
    void SetUp() override {
        NvScreenFixture::SetUp();
        stepSeconds(0.5f);
    }
    // The label starts empty and gets its wrap mode before its text, so the text is laid out in
    // the mode under test. A line width of 0 means no wrapping.
    NvLabelHtml* html(const std::string& text, float lineWidth = 0, int wrap = NvLabelHtml::WrapWord) {
        NvLabelHtml* label = NvLabelHtml::create("", "Arial", 20, "#FFFFFF", {lineWidth, 0}, {0.5f, 0.5f}, true);
        label->setWrapMode(wrap);
        label->setText(text);
        return label;
    }
    // The cast is unchecked, so the caller must know that this element is text; at() throws if the
    // index is past the end.
    const SpanElementText& textAt(NvLabelHtml* label, size_t i) {
        return static_cast<const SpanElementText&>(*label->getElements().at(i));
    }
    // Uses the font and size that html() gives as defaults, so the result compares directly with
    // unstyled runs.
    static float widthOf(const std::string& text) {
        return NvLabel::createSTF(text, "Arial", 20)->getContentSize().width;
    }
    // The texts of each row's runs.
    static std::vector<std::vector<std::string>> rowTexts(NvLabelHtml* label) {
        std::vector<std::vector<std::string>> rows;
        for (const auto& row : label->getRows()) {
            rows.emplace_back();
            for (const auto& item : row) {
                // An item that is not a label, such as a picture or a custom node, gives a null
                // cast and is listed as "<node>".
                auto* run = dynamic_cast<NvLabel*>(item.get());
                rows.back().push_back(run ? run->getString() : "<node>");
            }
        }
        return rows;
    }
};

TEST_F(LabelHtmlTest, MarkupBecomesStyledRunsOnOneRow) {
    NvLabelHtml* label = html("Hi <b>bold</b> <font color='#FF0000'>red</font>");
    ASSERT_EQ(label->getElements().size(), 4u);
    // The space between the two tags is a run of its own in the default style, which makes four
    // runs rather than three.
    const char* texts[] = {"Hi ", "bold", " ", "red"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(textAt(label, i).getText(), texts[i]);
        EXPECT_EQ(textAt(label, i).getFontName(), "Arial");
        EXPECT_FLOAT_EQ(textAt(label, i).getFontSize(), 20);
    }
    EXPECT_EQ(textAt(label, 1).getFlags(), static_cast<uint32_t>(SpanElementText::Bold));
    EXPECT_EQ(textAt(label, 0).getFlags(), 0u);
    EXPECT_EQ(textAt(label, 3).getColor(), eng::Color3B(255, 0, 0));
    EXPECT_EQ(textAt(label, 2).getColor(), eng::Color3B::WHITE);
    // Fatal, because the next lines index row 0 and item 3 directly.
    ASSERT_EQ(rowTexts(label), (std::vector<std::vector<std::string>>{{"Hi ", "bold", " ", "red"}}));
    auto* red = dynamic_cast<NvLabel*>(label->getRows()[0][3].get());
    EXPECT_EQ(red->getTextColor(), eng::Color4B(255, 0, 0, 255));
    float width = 0;
    for (const auto& item : label->getRows()[0]) width += item->getContentSize().width;
    EXPECT_FLOAT_EQ(label->getContentSize().width, width) << "auto crop sizes the label to its row";
    EXPECT_EQ(label->getItemCount(), 4);
    EXPECT_EQ(label->getDescription(), "NvLabelHtml");
}

TEST_F(LabelHtmlTest, APlainNodeReadsTheSizeOfTheCurrentText) {
    NvLabelHtml* label = html("short");
    const eng::Size before = label->getContentSize();
    label->setText("a much longer text than before");
    // Read through the base type, so a size kept by the plain node from before setText would be
    // noticed.
    const eng::Node* node = label;
    EXPECT_FLOAT_EQ(node->getContentSize().width, widthOf("a much longer text than before"));
    EXPECT_GT(node->getContentSize().width, before.width);
    EXPECT_GT(node->getBoundingBox().size.width, before.width);
}

TEST_F(LabelHtmlTest, AttributesNestAndFallBack) {
    // Text that begins with <f does not get the label's default font around it, so the visitor's
    // own size and font apply instead of 20 and Arial.
    NvLabelHtml* own = html("<foo>x <b>y</b></foo>");
    ASSERT_EQ(own->getElements().size(), 2u)
        << "text starting with <f is parsed as it is; unknown elements keep their text";
    EXPECT_FLOAT_EQ(textAt(own, 0).getFontSize(), NvLabelHtmlVisitor::kDefaultSize);
    EXPECT_EQ(textAt(own, 0).getFontName(), "fonts/Marker Felt.ttf");

    // Small multiplies by 0.8 and big by 1.25: 20 gives 16 and 25, and small inside big gives 25 *
    // 0.8 = 20.
    NvLabelHtml* sizes = html("<font size='20'><small>a</small><big>b</big><big><small>c</small></big></font>");
    ASSERT_EQ(sizes->getElements().size(), 3u);
    EXPECT_FLOAT_EQ(textAt(sizes, 0).getFontSize(), 16);
    EXPECT_FLOAT_EQ(textAt(sizes, 1).getFontSize(), 25);
    EXPECT_FLOAT_EQ(textAt(sizes, 2).getFontSize(), 20);

    struct ColourCase {
        const char* markup;
        eng::Color3B colour;
    };
    // A colour name is not understood and leaves white. Hex digits may be in lower case, an inner
    // font without a colour keeps the outer one, and a link is blue by default.
    const ColourCase colours[] = {
        {"<font color='red'>x</font>", eng::Color3B::WHITE},
        {"<font color='#00ff80'>x</font>", {0, 255, 128}},
        {"<font color='#0000FF'><font face='Arial'>x</font></font>", {0, 0, 255}},
        {"<a href='u'>x</a>", {0, 0, 255}},
    };
    for (const ColourCase& c : colours) EXPECT_EQ(textAt(html(c.markup), 0).getColor(), c.colour) << c.markup;

    NvLabelHtml* styles = html("<i><u><del><a href='http://x'>s</a></del></u></i>");
    // Each of the four nested tags adds its own bit, so the innermost text carries all of them at
    // once.
    EXPECT_EQ(textAt(styles, 0).getFlags(), 1u | 4u | 8u | 16u);
    EXPECT_EQ(textAt(styles, 0).getUrl(), "http://x");
}

TEST_F(LabelHtmlTest, WordWrapSplitsBetweenWordsAndLongWordsOverflow) {
    // The mean of the two widths has room for the first word but not for both, which forces one
    // break.
    const float first = widthOf("aaaa"), whole = widthOf("aaaa bbbb");
    NvLabelHtml* label = html("aaaa bbbb", (first + whole) / 2);
    EXPECT_EQ(rowTexts(label), (std::vector<std::vector<std::string>>{{"aaaa"}, {"bbbb"}})) << "the space is dropped";

    // Word wrapping never cuts inside a word, so the single word stays whole at twice the line
    // width.
    const float longWord = widthOf("abcdefghijklmnop");
    NvLabelHtml* overflow = html("abcdefghijklmnop", longWord / 2);
    EXPECT_EQ(rowTexts(overflow), (std::vector<std::vector<std::string>>{{"abcdefghijklmnop"}}));

    NvLabelHtml* chars = html("abcdefghijklmnop", longWord / 2, NvLabelHtml::WrapChar);
    auto rows = rowTexts(chars);
    ASSERT_GE(rows.size(), 2u);
    const std::string head = rows[0][0];
    EXPECT_LE(widthOf(head), longWord / 2);
    // The head fits and the head plus one more character does not. Adding one byte adds one
    // character, as the text is plain ASCII.
    EXPECT_GT(widthOf(std::string("abcdefghijklmnop").substr(0, head.size() + 1)), longWord / 2)
        << "splits at the last character that fits";
    std::string joined;
    for (const auto& row : rows) joined += row.at(0);
    EXPECT_EQ(joined, "abcdefghijklmnop");

    NvLabelHtml* unbounded = html("aaaa bbbb cccc dddd eeee ffff", 0);
    EXPECT_EQ(unbounded->getLineWidth(), NvLabelHtml::kNoWrap);
    EXPECT_EQ(unbounded->getRows().size(), 1u);
    // The width holds one word of four letters, so the six words take six rows without the text
    // being set again.
    unbounded->setBounds({(first + whole) / 2, 0});
    EXPECT_EQ(unbounded->getRows().size(), 6u) << "new bounds wrap the runs again";

    // The bold run does not fit beside the first one and moves to a new row before it is wrapped
    // itself. The first run keeps its trailing space, since it was not split there.
    NvLabelHtml* second = html("aaaa <b>bbbb cccc</b>", (first + whole) / 2);
    EXPECT_EQ(rowTexts(second), (std::vector<std::vector<std::string>>{{"aaaa "}, {"bbbb"}, {"cccc"}}))
        << "a run that does not fit after others starts the next row";
}

TEST_F(LabelHtmlTest, HostileWrappingAlwaysEnds) {
    for (int wrap : {NvLabelHtml::WrapWord, NvLabelHtml::WrapChar})
        for (const char* text : {"((((((((((", "a-b-c-d-e-f", "x y z", "\xC3\xA9\xC3\xA9\xC3\xA9 \xE2\x82\xAC"}) {
            // A width of 1 is less than any character needs, so nothing ever fits. Each row must
            // still take at least one character, or the loop would not end.
            NvLabelHtml* label = html(text, 1, wrap);
            std::string joined;
            for (const auto& row : rowTexts(label))
                for (const std::string& run : row) {
                    joined += run;
                    char32_t c;
                    // There is no increment because decodeNext moves i past the character it
                    // reads; it returns false on a broken sequence.
                    for (size_t i = 0; i < run.size();)
                        ASSERT_TRUE(eng::utf8::decodeNext(run, i, c)) << "no run splits a character: " << run;
                }
            // Spaces are left out on both sides, since wrapping may drop them at a break. All
            // other bytes must survive in order.
            std::string expected;
            for (const char* c = text; *c; ++c)
                if (*c != ' ') expected += *c;
            std::string kept;
            for (char c : joined)
                if (c != ' ') kept += c;
            EXPECT_EQ(kept, expected) << text << " wrap " << wrap << ": every character shown once, in order";
        }
}

// Doubling the words must not much more than double the work: each word is measured once.
TEST_F(LabelHtmlTest, WrappingCostGrowsInProportionToTheText) {
    auto wordsOf = [](int count) {
        std::string text;
        // Each word takes 6 bytes with its space, so 200 words make 1200 bytes and 400 make 2400.
        for (int i = 0; i < count; ++i) text += "word" + std::to_string(i % 10) + " ";
        return text;
    };
    for (int mode : {NvLabelHtml::WrapWord, NvLabelHtml::WrapChar}) {
        SCOPED_TRACE(mode);
        size_t bytes[2];
        for (int k = 0; k < 2; ++k) {
            // Reset before each label, as the counter also holds the bytes of earlier tests and
            // labels.
            g_fontBytes = 0;
            NvLabelHtml* label = html(wordsOf(200 << k), 500, mode);
            EXPECT_GT(label->getRows().size(), 10u);
            bytes[k] = g_fontBytes;
        }
        // Linear work doubles and quadratic work grows fourfold; the limit of 2.5 lies between
        // them. Multiplying before dividing keeps the half in integer arithmetic.
        EXPECT_LT(bytes[1], bytes[0] * 5 / 2) << bytes[0] << " then " << bytes[1];
        // A ratio alone would accept work that is linear but heavy, so the total is bounded too:
        // 40 * 2400 = 96000 bytes.
        EXPECT_LT(bytes[1], size_t{40} * wordsOf(400).size());
    }
}

TEST_F(LabelHtmlTest, ALongServerTextWrapsIntoRowsThatEachFitATexture) {
    // The phrase has 38 characters, so 48 copies make 1824, enough for several rows at a width of
    // 500.
    std::string text;
    while (text.size() < 1800) text += "A server message that goes on and on, ";
    for (int mode : {NvLabelHtml::WrapWord, NvLabelHtml::WrapChar}) {
        NvLabelHtml* label = html(text, 500, mode);
        screen->addChild(label);
        ASSERT_GT(label->getRows().size(), 3u);
        for (const auto& row : label->getRows())
            for (const auto& item : row) EXPECT_LE(item->getContentSize().width, 500.f + 1);
        step();
    }
    // One word without a break and without wrapping gives a single very wide row, which must still
    // end up with a sprite.
    NvLabelHtml* unwrapped = html(std::string(3000, 'W'), 0);
    screen->addChild(unwrapped);
    ASSERT_EQ(unwrapped->getRows().size(), 1u);
    auto* run = dynamic_cast<NvLabel*>(unwrapped->getRows()[0][0].get());
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run->getTextSprite(), nullptr) << "clipped, not left without a picture";
    step();
}

TEST_F(LabelHtmlTest, BadMarkupLeavesTheLabelEmpty) {
    // An unclosed element, a wrong closing tag, a stray bracket and an unclosed quote. The text is
    // taken whole or not at all: the third case loses its valid part as well.
    for (const char* text : {"<font>oops", "<b>x</i>", "<font size='20'>a</font><", "<a href='x>y</a>"}) {
        NvLabelHtml* label = html(text);
        EXPECT_TRUE(label->getElements().empty()) << text;
        EXPECT_EQ(label->getItemCount(), 0) << text;
        EXPECT_EQ(label->getContentSize(), eng::Size(0, 0)) << text;
    }
    // A failed parse must not spoil the label for the next text, and an entity such as &amp; comes
    // out as the plain character.
    NvLabelHtml* label = html("<b>x</i>");
    label->setText("fine &amp; dandy");
    ASSERT_EQ(label->getElements().size(), 1u);
    EXPECT_EQ(textAt(label, 0).getText(), "fine & dandy");
    label->setText("");
    EXPECT_EQ(label->getItemCount(), 0);

    // The default font name ends up inside an attribute, where a bare quote would close the value
    // early and make the parse fail.
    NvLabelHtml* quoted = NvLabelHtml::create("x", "It's.ttf", 20, "#FFFFFF", {0, 0}, {0.5f, 0.5f}, true);
    ASSERT_EQ(quoted->getElements().size(), 1u) << "a quote in the default font name cannot break the markup";
    EXPECT_EQ(textAt(quoted, 0).getFontName(), "It's.ttf");
}

TEST_F(LabelHtmlTest, AbsurdSizesAreClamped) {
    std::string deep;
    // Forty levels of 1.25 would turn a size of 30 into more than 200000 without the clamp.
    for (int i = 0; i < 40; ++i) deep += "<big>";
    deep += "x";
    for (int i = 0; i < 40; ++i) deep += "</big>";
    struct SizeCase {
        std::string markup;
        float size;
    };
    // Too large goes to the maximum, negative to the minimum, and a value that is not a number to
    // the default, since it cannot be compared with either limit.
    const SizeCase cases[] = {
        {"<font size='1e30'>x</font>", NvLabelHtmlVisitor::kMaxSize},
        {"<font size='-5'>x</font>", NvLabelHtmlVisitor::kMinSize},
        {"<font size='nan'>x</font>", NvLabelHtmlVisitor::kDefaultSize},
        {"<font size='30'>" + deep + "</font>", NvLabelHtmlVisitor::kMaxSize},
    };
    for (const SizeCase& c : cases) EXPECT_FLOAT_EQ(textAt(html(c.markup), 0).getFontSize(), c.size) << c.markup;

    NvLabelHtml* images = html("<img src='a.png' width='99999999' height='-3'/><img/>");
    // The element is kept even though its file cannot be loaded; only the item in the rows is left
    // out, so the two counts differ.
    ASSERT_EQ(images->getElements().size(), 1u) << "an img without src adds nothing";
    auto& image = static_cast<const SpanElementImage&>(*images->getElements()[0]);
    EXPECT_EQ(image.getWidth(), NvLabelHtmlVisitor::kMaxImageSide);
    EXPECT_EQ(image.getHeight(), 1);
    EXPECT_EQ(images->getItemCount(), 0) << "a picture that cannot be loaded is skipped";
}

TEST_F(LabelHtmlTest, ImagesNewLinesAndCustomNodesArePlacedInRows) {
    TestFrames frames;
    frames.add("test_pic.png", 20, 10);
    NvLabelHtml* label = html("<img src='test_pic.png' width='40'/><br/><img src='test_pic.png' height='30'/>");
    label->setVerticalSpace(5);
    ASSERT_EQ(label->getRows().size(), 2u);
    eng::Node* wide = label->getRows()[0][0].get();
    eng::Node* tall = label->getRows()[1][0].get();
    // With only a width given, the 20 by 10 picture keeps its proportions: 10 * 40 / 20 = 20. With
    // only a height given, its width stays 20.
    EXPECT_EQ(wide->getContentSize(), eng::Size(40, 20));
    EXPECT_EQ(tall->getContentSize(), eng::Size(20, 30));
    label->refresh();
    // As wide as the widest row, and as high as both rows plus the gap: 55.
    EXPECT_EQ(label->getContentSize(), eng::Size(40, 20 + 5 + 30));
    // The lower row takes 30 and the gap 5, so the upper one starts at 35. The lower is 20 wide in
    // a label of 40, which puts it at (40 - 20) / 2 = 10.
    EXPECT_EQ(wide->getPosition(), eng::Vec2(0, 35)) << "rows from the top, items on their row's bottom line";
    EXPECT_EQ(tall->getPosition(), eng::Vec2(10, 0)) << "a narrower row is centred";

    eng::Node* custom = eng::Node::create();
    custom->setContentSize({15, 15});
    label->pushBackElement(SpanElementCustomNode::create(0, eng::Color3B::WHITE, 255, custom));
    // Two pictures and the custom node; the line break only starts a row and is not an item.
    EXPECT_EQ(label->getItemCount(), 3);
    EXPECT_EQ(custom->getParent(), label);
    label->removeElement(0);
    EXPECT_EQ(label->getItemCount(), 2);
}

TEST_F(LabelHtmlTest, TappingALinkCallsOnUrl) {
    NvLabelHtml* label = html("see <a href='https://example.org/shop'>the shop</a>");
    label->setPosition(320, 480);
    screen->addChild(label);
    std::vector<std::string> urls;
    label->setOnUrl([&](const std::string& url) { urls.push_back(url); });
    step();
    eng::Node* link = label->getRows()[0][1].get();
    // Items are placed by their lower left corner, so half the width and 10 up lands inside the
    // link. The point is in the label's space and is converted for the tap.
    eng::Vec2 at = label->convertToWorldSpace(link->getPosition() + eng::Vec2(link->getContentSize().width / 2, 10));
    tap(at);
    // A few frames go by before the result is read, as the callback need not run inside the tap
    // itself.
    step(3);
    EXPECT_EQ(urls, std::vector<std::string>{"https://example.org/shop"});
    stepSeconds(0.3f);
    eng::Node* plain = label->getRows()[0][0].get();
    tap(label->convertToWorldSpace(plain->getPosition() + eng::Vec2(5, 10)));
    step(3);
    EXPECT_EQ(urls.size(), 1u) << "plain runs take no taps";
}

}  // namespace

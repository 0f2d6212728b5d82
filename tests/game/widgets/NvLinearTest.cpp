/*
 * Checks how rows, columns and pivot-placed containers measure themselves and place their
 * children. A case builds a small tree, sets sizes, alignment or parameters, calls layout() and
 * compares the result with sums worked out by hand. A size of -2 wraps the children and -1 fills
 * the parent. A container that is not marked dirty skips its measuring, so a change made after a
 * first pass needs requestLayout() on that container. Y grows upwards, and the leaves of a row are
 * anchored in their middle, so their expected positions are centres.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HeadlessDirector.h"
#include "eng/actions/Actions.h"
#include "widgets/NvLinear.h"
#include "widgets/NvNode.h"
#include "widgets/NvRelative.h"

namespace {

// A new parameter of kind T stored on `widget`, which then holds the only reference.
template <typename T>
T* addParam(NvImpl* widget) {
    T* param = new T();
    widget->addParam(param->kind, param);
    // The new object starts with one reference, which belongs to this function. It may be dropped
    // only after addParam() has let the widget take its own, or the object would be destroyed at
    // once. The returned pointer is good for as long as the widget keeps the parameter.
    param->release();
    return param;
}

class LayoutTest : public HeadlessDirector {
protected:
    // A row of leaves of the given widths, all `height` high, in a new root container.
    NvLinear* row(const std::vector<float>& widths, float height = 40) {
        NvLinear* linear = NvLinear::create();
        scene->addChild(linear);
        for (float w : widths) {
            NvNode* leaf = NvNode::create();
            leaf->setContentSize(eng::Size(w, height));
            leaf->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
            linear->addChild(leaf);
            // Leaves of successive rows pile up in the same list, so a case that builds several
            // rows clears it first; otherwise index 0 would still be a leaf of the first row.
            leaves.push_back(leaf);
        }
        return linear;
    }
    std::vector<float> xs() const {
        std::vector<float> out;
        for (NvNode* leaf : leaves) out.push_back(leaf->getPositionX());
        return out;
    }

    // Plain pointers without a reference of their own; the nodes stay alive through their parents.
    std::vector<NvNode*> leaves;
};

// With no size set the row wraps: 10 + 20 + 30 gives a width of 60, and the tallest leaf gives the
// height. The leaves start at 0, 10 and 30, so their centres are 5, 20 and 45.
TEST_F(LayoutTest, DefaultRowWrapsAndCentresItsChildren) {
    NvLinear* linear = row({10, 20, 30});
    EXPECT_EQ(linear->layout(), eng::Size(60, 40));
    EXPECT_EQ(xs(), (std::vector<float>{5, 20, 45}));
    for (NvNode* leaf : leaves) EXPECT_FLOAT_EQ(leaf->getPositionY(), 20);
}

TEST_F(LayoutTest, AlignmentAcrossTheRowPlacesEachChildInTheHeight) {
    struct Case {
        float alignY;
        int height;  // -2 wraps
        float y;
    };
    // A wrapped height of 40 leaves nothing to distribute, so the alignment has no effect and the
    // centre stays at 20. A height of 100 leaves 60 to spare: the centre is 20 + alignY x 60,
    // which gives 20, 50 and 80.
    for (const Case& c : {Case{0, -2, 20}, Case{1, -2, 20}, Case{0, 100, 20}, Case{0.5f, 100, 50}, Case{1, 100, 80}}) {
        leaves.clear();
        NvLinear* linear = row({10, 20, 30});
        linear->setContentAlign(eng::Vec2(0.5f, c.alignY));
        linear->setSize(eng::Size(-2, static_cast<float>(c.height)));
        linear->layout();
        for (NvNode* leaf : leaves) EXPECT_FLOAT_EQ(leaf->getPositionY(), c.y) << c.alignY << " " << c.height;
    }
}

TEST_F(LayoutTest, AlignmentAlongTheRowPlacesTheWholeBlock) {
    struct Case {
        float alignX;
        float firstLeft;
    };
    // The leaves take 60 of the 100 units, and the alignment shares out the other 40 in front of
    // the block: 0.5 puts 20 there, 0 nothing and 1 all 40. The leaves move together and the
    // spacing between them stays the same.
    for (const Case& c : {Case{0.5f, 20}, Case{0, 0}, Case{1, 40}}) {
        leaves.clear();
        NvLinear* linear = row({10, 20, 30});
        linear->setSize(eng::Size(100, -2));
        linear->setContentAlign(eng::Vec2(c.alignX, 0.5f));
        EXPECT_EQ(linear->layout(), eng::Size(100, 40));
        EXPECT_FLOAT_EQ(leaves[0]->getPositionX(), c.firstLeft + 5) << c.alignX;
        EXPECT_FLOAT_EQ(leaves[2]->getPositionX(), c.firstLeft + 45) << c.alignX;
    }
}

TEST_F(LayoutTest, MarginsAndPaddingTakeRoomInTheRow) {
    NvLinear* linear = row({10, 20, 30});
    leaves[0]->setMarginRight(5);
    leaves[1]->setMarginRight(5);
    // The two right margins add 10 to the width of 60. The second leaf starts at 10 + 5 = 15 and
    // the third at 15 + 20 + 5 = 40, so their centres are 25 and 55.
    EXPECT_EQ(linear->layout(), eng::Size(70, 40));
    EXPECT_EQ(xs(), (std::vector<float>{5, 25, 55}));

    auto* padding = addParam<PaddingParam>(linear);
    padding->left = 8;
    padding->right = 2;
    // Writing to a parameter's fields does not mark the row, and the layout() above left it clean,
    // so without this request the next call would return the old size. Afterwards the centres have
    // moved right by the left padding of 8.
    linear->requestLayout();
    // Padding along the row widens it; across it, the wrapped height leaves it out.
    EXPECT_EQ(linear->layout(), eng::Size(80, 40));
    EXPECT_EQ(xs(), (std::vector<float>{13, 33, 63}));
}

TEST_F(LayoutTest, VerticalColumnFromTheTopLeft) {
    leaves.clear();
    NvLinear* linear = row({10, 10}, 10);
    linear->setOrientation(1);
    linear->setContentAlign(eng::Vec2(0, 1));
    linear->setSize(eng::Size(100, 100));
    linear->layout();
    // Orientation 1 stacks downwards from the top. With the block aligned to the top left of a 100
    // x 100 box, the first 10-unit leaf has its centre at 95 and the second at 85.
    EXPECT_EQ(leaves[0]->getPosition(), eng::Vec2(5, 95));
    EXPECT_EQ(leaves[1]->getPosition(), eng::Vec2(5, 85));
}

TEST_F(LayoutTest, VerticalWrapStacksHeightsAndTakesTheWidestChild) {
    NvLinear* linear = row({10, 30});
    linear->setOrientation(1);
    // Two heights of 40 add up to 80, and the wider leaf sets the width of 30. Both leaves are
    // centred at x = 15, the first one on top at y = 60.
    EXPECT_EQ(linear->layout(), eng::Size(30, 80));
    EXPECT_EQ(leaves[0]->getPosition(), eng::Vec2(15, 60));
    EXPECT_EQ(leaves[1]->getPosition(), eng::Vec2(15, 20));
}

TEST_F(LayoutTest, HiddenChildTakesNoRoomUntilLaidOutAgain) {
    NvLinear* linear = row({10, 20, 30});
    // The hidden leaf is left out of the sum, so the width is 10 + 30 = 40 and the last leaf moves
    // up to a centre of 10 + 15 = 25.
    leaves[1]->setVisible(false);
    EXPECT_EQ(linear->layout(), eng::Size(40, 40));
    EXPECT_EQ(leaves[2]->getPositionX(), 25);

    leaves[1]->setVisible(true);
    EXPECT_EQ(linear->layout(), eng::Size(40, 40)) << "not dirty: nothing is measured";
    linear->requestLayout();
    EXPECT_EQ(linear->layout(), eng::Size(60, 40));
    EXPECT_EQ(leaves[2]->getPositionX(), 45);
}

// Neither resizing a child nor setting the row's own size marks the row for layout. The row keeps
// 30 although its leaves now add up to 70, so whoever changes a child has to request the layout on
// the container.
TEST_F(LayoutTest, SettingParametersDoesNotLayOutByItself) {
    NvLinear* linear = row({10, 20});
    linear->layout();
    leaves[0]->setContentSize(eng::Size(50, 40));
    linear->setSize(eng::Size(-2, -2));
    linear->layout();
    EXPECT_EQ(linear->getContentSize(), eng::Size(30, 40));
    leaves[0]->requestLayout();  // no super: marks only the leaf
    linear->layout();
    EXPECT_EQ(linear->getContentSize(), eng::Size(30, 40));
}

TEST_F(LayoutTest, BackgroundFollowsTheSizeAndTakesNoRoom) {
    NvLinear* linear = row({10, 20});
    NvNode* background = NvNode::create();
    background->setContentSize(eng::Size(500, 500));
    linear->setBackground(background);
    EXPECT_EQ(linear->layout(), eng::Size(30, 40));
    // The background is stretched to the measured row after having no say in that size: its own
    // 500 x 500 would otherwise show up in the result. Ignoring its anchor point puts its bottom
    // left corner on the row's, and the low z-order draws it behind the leaves.
    EXPECT_EQ(background->getContentSize(), eng::Size(30, 40));
    EXPECT_EQ(background->getLocalZOrder(), -10);
    EXPECT_TRUE(background->isIgnoreAnchorPointForPosition());

    linear->setBackground(nullptr);
    EXPECT_EQ(background->getParent(), nullptr);
}

TEST_F(LayoutTest, SettingTheSameBackgroundAgainKeepsItAsItIs) {
    NvLinear* linear = row({10});
    NvNode* background = NvNode::create();
    linear->setBackground(background);
    background->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 90.f)));
    // This reference has to be taken before the count is read, because it adds one itself. It also
    // keeps the node alive if setting the background were to remove it, so that the checks below
    // could still read it.
    eng::RefPtr<NvNode> held(background);
    const unsigned references = background->getReferenceCount();

    linear->setBackground(background);
    EXPECT_EQ(background->getParent(), linear);
    EXPECT_EQ(background->getReferenceCount(), references);
    EXPECT_EQ(background->getNumberOfRunningActions(), 1u) << "not cleaned up by a removal";
    // One leaf and one background: the second call must not add the node twice.
    EXPECT_EQ(linear->getChildrenCount(), 2u);
}

TEST_F(LayoutTest, RootAppliesItsOwnAnchorAndFillsItsParent) {
    eng::Node* parent = eng::Node::create();
    parent->setContentSize(eng::Size(300, 200));
    scene->addChild(parent);
    NvLinear* linear = NvLinear::create();
    parent->addChild(linear);
    linear->setSize(eng::Size(-1, -2));
    linear->setMargin(10, 0, 20, 0);
    // The parent is a plain node that lays out nothing, so the root has to apply its anchor
    // parameter by itself.
    auto* anchor = addParam<AnchorParam>(linear);
    anchor->y = 1;
    // The width fills the parent: 300 less the margins of 10 and 20 is 270. The height wraps, and
    // a row without children wraps to 0.
    EXPECT_EQ(linear->layout(), eng::Size(270, 0)) << "the parent's width less the margins";
    EXPECT_EQ(linear->getAnchorPoint(), eng::Vec2(0, 1));
}

TEST_F(LayoutTest, RelativeFillsWithinMarginsAndPlacesAtPivots) {
    NvRelative* relative = NvRelative::create();
    scene->addChild(relative);
    relative->setSize(eng::Size(200, 100));
    NvNode* child = NvNode::create();
    child->setSize(eng::Size(-1, -1));
    child->setMargin(10, 10, 10, 10);
    auto* pivot = addParam<PivotParam>(child);
    auto* anchor = addParam<AnchorParam>(child);
    child->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    relative->addChild(child);

    EXPECT_EQ(relative->layout(), eng::Size(200, 100));
    // Filling 200 x 100 with margins of 10 on each side leaves 180 x 80. The parameters as created
    // place the child's bottom left corner at the inner corner (10, 10) and replace the middle
    // anchor set above.
    EXPECT_EQ(child->getContentSize(), eng::Size(180, 80));
    EXPECT_EQ(child->getPosition(), eng::Vec2(10, 10));
    EXPECT_EQ(child->getAnchorPoint(), eng::Vec2(0, 0));

    pivot->x = 1;
    pivot->y = 0.5;
    anchor->x = 1;
    anchor->y = 0.5;
    // The parameter objects are edited in place, so the container has to be told to lay out again.
    // The pivot is taken within the margins: x is 10 + 1 x 180 = 190 and y is 10 + 0.5 x 80 = 50.
    relative->requestLayout();
    relative->layout();
    EXPECT_EQ(child->getPosition(), eng::Vec2(190, 50));
    EXPECT_EQ(child->getAnchorPoint(), eng::Vec2(1, 0.5f));
}

TEST_F(LayoutTest, WithLinearModeOffARowLaysOutAsRelative) {
    NvLinear* linear = row({10, 20});
    linear->setLinearMode(false);
    linear->setSize(eng::Size(100, 50));
    leaves[0]->setPosition(3, 4);
    auto* pivot = addParam<PivotParam>(leaves[1]);
    pivot->x = 0.5;
    pivot->y = 0.5;
    EXPECT_EQ(linear->layout(), eng::Size(100, 50));
    EXPECT_EQ(leaves[0]->getPosition(), eng::Vec2(3, 4)) << "no pivot: the position stays";
    // The pivot of one half is taken from the fixed size of 100 x 50, not from the width of 30
    // that the leaves would need as a row.
    EXPECT_EQ(leaves[1]->getPosition(), eng::Vec2(50, 25));
}

}  // namespace

/*
 * Tests the layout entries kept on a node and a small set of pending bits. The node tests share
 * one node held by the fixture and look at the reference-counted entries it stores under numeric
 * keys: how they are added, replaced, looked up by type, and filled by the margin and size
 * setters. Another test follows the layout mark up a chain of linked nodes. The last one needs no
 * fixture and covers when the bit set runs its callback.
 */
#include <gtest/gtest.h>

#include "widgets/NvBits.h"
#include "widgets/NvNode.h"

namespace {

class ImplTest : public ::testing::Test {
protected:
    void SetUp() override {
        node = NvNode::create();
        // The fixture's own reference, given back in TearDown, keeps the node alive for the whole
        // test.
        node->retain();
    }
    void TearDown() override { node->release(); }
    NvNode* node = nullptr;
};

TEST_F(ImplTest, AddParamTakesItsReferenceBeforeDroppingTheOldEntry) {
    node->addParam(Param::kMargin, nullptr);  // empty key: nothing
    EXPECT_FALSE(node->hasParam(Param::kMargin));

    // The test owns the first reference and the node adds a second, hence the 2. The test's share
    // is released at the end, which also lets it read the count after the node has dropped the
    // entry.
    auto* margin = new MarginParam();
    node->addParam(Param::kMargin, margin);
    EXPECT_EQ(margin->getReferenceCount(), 2u);
    node->addParam(Param::kMargin, margin);  // the stored entry again stays alive
    // A retain without the matching drop would read 3 here, and a drop without the retain 1.
    EXPECT_EQ(margin->getReferenceCount(), 2u);
    EXPECT_EQ(node->getParam(Param::kMargin, false), margin);

    auto* other = new MarginParam();
    node->addParam(Param::kMargin, other);
    EXPECT_EQ(margin->getReferenceCount(), 1u);
    node->addParam(Param::kMargin, nullptr);  // full key: removed
    EXPECT_FALSE(node->hasParam(Param::kMargin));
    EXPECT_EQ(other->getReferenceCount(), 1u);
    margin->release();
    other->release();
}

TEST_F(ImplTest, TypedLookupOfAnotherKindIsNullAndLeavesTheEntry) {
    node->setMarginLeft(1);
    EXPECT_EQ(node->getParam<SizeParam>(Param::kMargin, false), nullptr);
    // Asking to create must not replace an entry of another type already under the key; the margin
    // of 1 read below proves that it survived.
    EXPECT_EQ(node->getParam<SizeParam>(Param::kMargin, true), nullptr);
    ASSERT_NE(node->getParam<MarginParam>(Param::kMargin, false), nullptr);
    EXPECT_EQ(node->getParam<MarginParam>(Param::kMargin, false)->left, 1);

    EXPECT_EQ(node->getParam(9, false), nullptr);
    // An untyped lookup that may create stores a plain entry and returns the same one from then
    // on. It is no ContentAlignParam, so the typed lookup of the same key gives null.
    Param* bare = node->getParam(9, true);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(node->getParam(9, true), bare);
    EXPECT_EQ(node->getParam<ContentAlignParam>(9, true), nullptr);

    ContentAlignParam* align = node->getParam<ContentAlignParam>(Param::kContentAlign, true);
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(align->toVec2(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(node->getParam<OrientationParam>(Param::kOrientation, true)->orientation, 0);
    AnchorParam* anchor = node->getParam<AnchorParam>(Param::kAnchor, true);
    EXPECT_EQ(anchor->x, 0.0);
    EXPECT_EQ(anchor->kind, Param::kAnchor);
}

TEST_F(ImplTest, SizesAndMarginsTruncateTowardZero) {
    struct Case {
        float in;
        int stored;
    };
    // The negative cases tell truncation from rounding down: -3.9 is stored as -3, where a floor
    // would give -4. 3.9 rules out rounding to the nearest.
    for (Case c : {Case{3.9f, 3}, Case{-3.9f, -3}, Case{50.7f, 50}, Case{-1.f, -1}, Case{0.2f, 0}}) {
        node->setMarginLeft(c.in);
        node->setMarginTop(c.in);
        node->setMarginRight(c.in);
        node->setMarginBottom(c.in);
        MarginParam* m = node->getParam<MarginParam>(Param::kMargin, false);
        EXPECT_EQ(m->left, c.stored) << c.in;
        EXPECT_EQ(m->top, c.stored);
        EXPECT_EQ(m->right, c.stored);
        EXPECT_EQ(m->bottom, c.stored);
    }
    node->setMargin(1.5f, 2.5f, -3.5f, 4.9f);
    MarginParam* m = node->getParam<MarginParam>(Param::kMargin, false);
    EXPECT_EQ((std::vector<int>{m->left, m->top, m->right, m->bottom}), (std::vector<int>{1, 2, -3, 4}));

    // Negative sizes double as markers: -1 is stored as kFill and -2 as kWrap, while 50.7 is cut
    // to 50.
    node->setSize({-1.f, 50.7f});
    SizeParam* size = node->getParam<SizeParam>(Param::kSize, false);
    EXPECT_EQ(size->width, SizeParam::kFill);
    EXPECT_EQ(size->height, 50);
    // The pointer fetched before is read again without a new lookup, so setSize has to change the
    // stored entry in place.
    node->setSize({-2.f, -2.f});
    EXPECT_EQ(size->width, SizeParam::kWrap);
    EXPECT_EQ(size->height, SizeParam::kWrap);
}

TEST_F(ImplTest, RequestLayoutMarksTheSuperChain) {
    NvNode* parent = NvNode::create();
    NvNode* root = NvNode::create();
    node->setSuper(parent);
    parent->setSuper(root);
    // Marks are cleared first, so that any mark found afterwards comes from requestLayout. It
    // climbs from parent to root and leaves the node below untouched.
    for (NvImpl* w : {static_cast<NvImpl*>(node), static_cast<NvImpl*>(parent), static_cast<NvImpl*>(root)})
        w->setDirty(false);
    parent->requestLayout();
    EXPECT_FALSE(node->isDirty());
    EXPECT_TRUE(parent->isDirty());
    EXPECT_TRUE(root->isDirty());

    root->setDirty(false);
    root->requestLayout();  // no super: only itself
    EXPECT_TRUE(root->isDirty());
    EXPECT_FALSE(node->isDirty());

    // No size entry was set on this node, and layout() answers with the content size.
    node->setContentSize({12, 34});
    EXPECT_EQ(node->layout(), eng::Size(12, 34));
}

TEST(Bits, CallbackRunsWhenTheLastPendingBitIsChecked) {
    NvBits bits;
    int calls = 0;
    bits.setCallback([&] { ++calls; });
    // 40 and -1 are outside the accepted bit numbers and must leave the set unchanged; 31, used
    // below, is still accepted.
    bits.addBit(40)->addBit(-1);
    EXPECT_EQ(bits.getBits(), 0u);
    bits.addBit(1)->addBit(4)->addBit(31);
    bits.checkBit(1);
    bits.checkBit(31);
    // Bit 4 is still pending, so clearing 1 and 31 in either order may not run the callback yet.
    EXPECT_EQ(calls, 0);
    bits.checkBit(4);
    EXPECT_EQ(calls, 1);
    bits.checkBit(4);  // already clear: runs again
    EXPECT_EQ(calls, 2);
    // clearBits empties the set without counting as a check, so the callback stays silent.
    bits.addBit(2)->clearBits();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(bits.hasBit(2));

    NvBits silent;
    silent.addBit(0)->checkBit(0);  // no callback: nothing to run
    EXPECT_EQ(silent.getBits(), 0u);
}

}  // namespace

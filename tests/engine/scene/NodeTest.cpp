/*
 * Checks how nodes order, own, enter, place, draw and tint their children, using small trees under
 * the scene of a headless director. Probe nodes write to the fixture's log and keep the last
 * transform and flags they were drawn with, so a test builds a tree, calls step() to run a frame
 * and compares what was recorded. Attaching to the running scene also writes to that log, so a
 * test interested in drawing alone clears it first. Nodes come from create() autoreleased: one
 * that must survive a step needs a parent in the scene or a reference of its own.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "eng/base/Touch.h"
#include "eng/scene/Node.h"

using namespace eng;
using ::testing::ElementsAre;

namespace {

// Records its name when drawn, and its enter/exit notifications.
class Probe : public Node {
public:
    // The probe keeps only a pointer to the log, so the log must outlive it. The caller gets no
    // reference of its own; the autorelease pool holds the probe until something retains it.
    static Probe* create(const std::string& name, std::vector<std::string>* log) {
        auto* p = new Probe();
        p->setName(name);
        p->_log = log;
        p->autorelease();
        return p;
    }
    void draw(Renderer*, const AffineTransform& t, uint32_t flags) override {
        _log->push_back(getName());
        lastTransform = t;
        lastFlags = flags;
    }
    // The name is logged before the base call, because the base call passes the event on to the
    // children; this puts a parent ahead of its children in the log. The other two notifications
    // do the same.
    void onEnter() override {
        _log->push_back("enter " + getName());
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        _log->push_back("finish " + getName());
        Node::onEnterTransitionDidFinish();
    }
    void onExit() override {
        _log->push_back("exit " + getName());
        Node::onExit();
    }
    // The override still runs the base update and then counts, so a test can tell that a cascade
    // reached this node through the virtual method.
    void updateDisplayedOpacity(uint8_t parentOpacity) override {
        Node::updateDisplayedOpacity(parentOpacity);
        ++opacityHooks;
    }
    AffineTransform lastTransform;
    // A probe that is not drawn keeps the values of its previous draw.
    uint32_t lastFlags = 0;
    int opacityHooks = 0;

private:
    std::vector<std::string>* _log = nullptr;
};

std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> out;
    for (Node* child : parent->getChildren()) out.push_back(child->getName());
    return out;
}

// Rotation goes through floating-point sine and cosine, so exact equality would be too strict.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

class NodeTest : public HeadlessDirector {
protected:
    // Frames are drawn only through a backend.
    void SetUp() override {
        // The base setup comes first because it provides the director that is used on the next
        // line.
        HeadlessDirector::SetUp();
        director->setRenderBackend(&backend);
    }
    NullRenderBackend backend;
    Probe* probe(const std::string& name) { return Probe::create(name, &log); }
    std::vector<std::string> log;
};

}  // namespace

TEST_F(NodeTest, ChildrenKeepLocalZThenArrival) {
    Node* parent = Node::create();
    Node* a = probe("a");
    Node* b = probe("b");
    Node* c = probe("c");
    Node* d = probe("d");
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    parent->addChild(d, -1);
    // z -1, 0 and 1 in turn; a stands before c because it was added first with the same z.
    EXPECT_THAT(names(parent), ElementsAre("d", "b", "a", "c"));

    // A reorder goes after every sibling of the new z, even to the same z.
    parent->reorderChild(a, 1);
    EXPECT_THAT(names(parent), ElementsAre("d", "b", "c", "a"));
    // Setting the z on the child itself must also move it in the parent's list.
    b->setLocalZOrder(5);
    EXPECT_THAT(names(parent), ElementsAre("d", "c", "a", "b"));
    EXPECT_EQ(b->getLocalZOrder(), 5);
}

TEST_F(NodeTest, VisitDrawsNegativeZChildrenFirstAndSkipsInvisibleSubtrees) {
    Probe* root = probe("root");
    Probe* behind = probe("behind");
    Probe* front = probe("front");
    Probe* hidden = probe("hidden");
    Probe* hiddenChild = probe("hiddenChild");
    // front is added before behind, so the expected order can only come from z, not from arrival.
    root->addChild(front, 0);
    root->addChild(behind, -1);
    root->addChild(hidden, 2);
    hidden->addChild(hiddenChild);
    hidden->setVisible(false);
    scene->addChild(root);
    // Attaching root to the running scene has logged enter and finish lines, which would otherwise
    // precede the draws.
    log.clear();
    step();
    // Children with negative z are drawn before their parent and the others after it. hiddenChild
    // is visible itself but goes undrawn with its parent.
    EXPECT_THAT(log, ElementsAre("behind", "root", "front"));
}

TEST_F(NodeTest, AddChildForms) {
    Node* parent = Node::create();
    Node* byTag = Node::create();
    Node* byName = Node::create();
    Node* plain = Node::create();
    plain->setName("kept");
    plain->setLocalZOrder(3);
    parent->addChild(byTag, 2, 42);
    parent->addChild(byName, 1, std::string("named"));
    // The form without a z or a name must keep the z of 3 and the name set beforehand.
    parent->addChild(plain);
    EXPECT_EQ(parent->getChildByTag(42), byTag);
    EXPECT_EQ(parent->getChildByName("named"), byName);
    EXPECT_EQ(parent->getChildByName("kept"), plain);
    EXPECT_EQ(plain->getLocalZOrder(), 3);
    EXPECT_EQ(parent->getChildrenCount(), 3u);

    // A node that already has a parent, the parent itself, or an ancestor is refused.
    Node* other = Node::create();
    other->addChild(byTag);
    // parent is an ancestor of byTag here, so accepting it would close a loop in the tree. The
    // line above tries a node that already has a parent, and the line below a node added to
    // itself.
    byTag->addChild(parent);
    byTag->addChild(byTag);
    EXPECT_EQ(byTag->getParent(), parent);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(byTag->getChildrenCount(), 0u);

    parent->removeChildByTag(42);
    parent->removeChildByName("named");
    EXPECT_THAT(names(parent), ElementsAre("kept"));
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(plain->getParent(), nullptr);
}

TEST_F(NodeTest, ChildrenAreRetainedUntilRemoved) {
    Node* parent = Node::create();
    // The step below drains the pool, so parent needs the scene to keep it alive.
    scene->addChild(parent);
    Node* child = Node::create();
    // The test's own reference keeps the child alive after removal, so that its count can still be
    // read.
    child->retain();
    parent->addChild(child);
    EXPECT_EQ(child->getReferenceCount(), 3u);  // test, parent, pool
    // The frame drains the autorelease pool, which gives up its reference and leaves those of the
    // test and the parent.
    step();
    EXPECT_EQ(child->getReferenceCount(), 2u);
    parent->removeChild(child);
    EXPECT_EQ(child->getReferenceCount(), 1u);
    child->release();
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningTree) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    // a is not running yet, so attaching b logs nothing; the four lines below all come from
    // entering the scene.
    a->addChild(b);
    EXPECT_FALSE(a->isRunning());
    scene->addChild(a);
    // The whole subtree enters before the first finish is sent.
    EXPECT_THAT(log, ElementsAre("enter a", "enter b", "finish a", "finish b"));
    EXPECT_TRUE(b->isRunning());
    log.clear();
    // No frame has run since the probes were made, so the pool still holds them and b can be read
    // after the removal.
    a->removeFromParent();
    EXPECT_THAT(log, ElementsAre("exit a", "exit b"));
    EXPECT_FALSE(b->isRunning());
}

TEST_F(NodeTest, TransformsWithAnchorScaleAndRotation) {
    Node* parent = Node::create();
    parent->setContentSize(Size(200.f, 100.f));
    parent->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(parent->getAnchorPointInPoints(), Vec2(100.f, 50.f));
    parent->setPosition(300.f, 400.f);
    // The anchor lands on the position.
    expectNear(parent->convertToWorldSpace(Vec2(100.f, 50.f)), Vec2(300.f, 400.f));
    // The corner lies (100, 50) before the anchor, which gives (300 - 100, 400 - 50).
    expectNear(parent->convertToWorldSpace(Vec2::ZERO), Vec2(200.f, 350.f));
    EXPECT_EQ(parent->getBoundingBox(), Rect(200.f, 350.f, 200.f, 100.f));

    parent->setScale(2.f);
    // Scale doubles the distance from the anchor to the corner: (300 - 200, 400 - 100).
    expectNear(parent->convertToWorldSpace(Vec2::ZERO), Vec2(100.f, 300.f));
    EXPECT_EQ(parent->getBoundingBox(), Rect(100.f, 300.f, 400.f, 200.f));

    // Rotation is clockwise: the local +x axis turns to world -y at 90 degrees.
    parent->setScale(1.f);
    parent->setRotation(90.f);
    // The point is 10 to the right of the anchor, and a clockwise quarter turn puts it 10 below:
    // (300, 400 - 10).
    expectNear(parent->convertToWorldSpace(Vec2(110.f, 50.f)), Vec2(300.f, 390.f));
    Rect box = parent->getBoundingBox();
    // The box is aligned to the axes, so a quarter turn swaps its width and height.
    EXPECT_NEAR(box.size.width, 100.f, 1e-3f);
    EXPECT_NEAR(box.size.height, 200.f, 1e-3f);

    Node* child = Node::create();
    child->setPosition(10.f, 0.f);
    parent->addChild(child);
    // The child sits at (10, 0), so its (100, 50) is the parent's (110, 50), the point checked
    // above.
    expectNear(child->convertToWorldSpace(Vec2(100.f, 50.f)), Vec2(300.f, 390.f));
    expectNear(child->convertToNodeSpace(Vec2(300.f, 390.f)), Vec2(100.f, 50.f));

    // Non-uniform scale with rotation, round trip.
    parent->setScale(2.f, 0.5f);
    parent->setRotation(30.f);
    Vec2 world = child->convertToWorldSpace(Vec2(7.f, -3.f));
    // A round trip shows only that the two conversions undo each other; the order of scale and
    // rotation is checked separately below.
    expectNear(child->convertToNodeSpace(world), Vec2(7.f, -3.f));

    // Scale applies before rotation: (10, 4) scales to (20, 2), which turns clockwise to (2, -20).
    Node* uneven = Node::create();
    uneven->setScale(2.f, 0.5f);
    uneven->setRotation(90.f);
    expectNear(uneven->convertToWorldSpace(Vec2(10.f, 4.f)), Vec2(2.f, -20.f));
}

TEST_F(NodeTest, IgnoreAnchorPointPlacesTheCorner) {
    Node* n = Node::create();
    n->setContentSize(Size(40.f, 20.f));
    n->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    n->setPosition(100.f, 100.f);
    n->setIgnoreAnchorPointForPosition(true);
    // The corner lands on the position; with the anchor in use it would be at (80, 90).
    expectNear(n->convertToWorldSpace(Vec2::ZERO), Vec2(100.f, 100.f));
    // Scale still turns about the anchor.
    n->setScale(2.f);
    // The anchor (20, 10) stays at (120, 110) at any scale. Scaling about the corner would send it
    // to (140, 120).
    expectNear(n->convertToWorldSpace(Vec2(20.f, 10.f)), Vec2(120.f, 110.f));
    // The AR forms measure from the anchor instead of the corner, so the anchor itself is zero.
    expectNear(n->convertToNodeSpaceAR(Vec2(120.f, 110.f)), Vec2::ZERO);
    expectNear(n->convertToWorldSpaceAR(Vec2::ZERO), Vec2(120.f, 110.f));
}

TEST_F(NodeTest, TouchLocationConvertsIntoNodeSpace) {
    Node* n = Node::create();
    n->setContentSize(Size(100.f, 100.f));
    n->setPosition(50.f, 60.f);
    Touch touch(0, Vec2(70.f, 90.f));
    expectNear(n->convertTouchToNodeSpace(&touch), Vec2(20.f, 30.f));
    n->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The middle anchor moves the node's corner to (0, 10). The touch is then (70, 80) from the
    // corner and, less the anchor (50, 50), again (20, 30).
    expectNear(n->convertTouchToNodeSpaceAR(&touch), Vec2(20.f, 30.f));
}

TEST_F(NodeTest, VisitHandsDownWorldTransformAndDirtyFlags) {
    Node* parent = Node::create();
    Probe* child = probe("child");
    parent->setPosition(10.f, 20.f);
    child->setPosition(1.f, 2.f);
    parent->addChild(child);
    scene->addChild(parent);
    step();
    expectNear(child->lastTransform.apply(Vec2::ZERO), Vec2(11.f, 22.f));
    EXPECT_TRUE(child->lastFlags & Node::FLAGS_TRANSFORM_DIRTY);
    step();
    // Nothing moved between the two frames, so the flag must be gone; a flag that stayed set would
    // make the check after the next move worthless.
    EXPECT_FALSE(child->lastFlags & Node::FLAGS_TRANSFORM_DIRTY);
    // Only the parent moves, yet the child's world transform changes with it, so the flag must be
    // handed down.
    parent->setPosition(30.f, 20.f);
    step();
    EXPECT_TRUE(child->lastFlags & Node::FLAGS_TRANSFORM_DIRTY);
    expectNear(child->lastTransform.apply(Vec2::ZERO), Vec2(31.f, 22.f));
}

TEST_F(NodeTest, DrawingANodeElsewhereLeavesItsPlaceInTheTree) {
    Node* parent = Node::create();
    Probe* child = probe("child");
    Probe* grandchild = probe("grandchild");
    parent->setPosition(100.f, 0.f);
    child->setPosition(10.f, 0.f);
    grandchild->setPosition(1.f, 0.f);
    parent->addChild(child);
    child->addChild(grandchild);
    scene->addChild(parent);
    step();
    // As a render texture or a capture would: the child alone, from the origin.
    child->visit(director->getRenderer(), AffineTransform::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    // The parent's 100 is left out because the visit starts from the identity: 10 + 1 = 11.
    expectNear(grandchild->lastTransform.apply(Vec2::ZERO), Vec2(11.f, 0.f));
    director->getRenderer()->clear();
    step();
    // No node has moved since the first frame, so nothing but the direct visit could have changed
    // the stored transforms. Reusing its results would give 10 and 11 here instead of 110 and 111.
    expectNear(child->lastTransform.apply(Vec2::ZERO), Vec2(110.f, 0.f));
    expectNear(grandchild->lastTransform.apply(Vec2::ZERO), Vec2(111.f, 0.f));
}

TEST_F(NodeTest, ColourAndOpacityCascadeOnlyWhenEnabled) {
    Node* parent = Node::create();
    Probe* child = probe("child");
    Probe* grandchild = probe("grandchild");
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 128));
    // Without cascading, the parent's values stay its own and the child shows its defaults.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);

    // Switching the cascade on must reach children already attached, without the values being set
    // again.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    // The child does not cascade, so the grandchild keeps its own.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);

    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    // The two opacities multiply: 128 x 128 / 255 is about 64. The grandchild's own 255 leaves
    // that value unchanged.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    int hooks = grandchild->opacityHooks;
    parent->setOpacity(255);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
    // The grandchild must be updated through the virtual method, two levels below the node that
    // changed, since overrides depend on being called.
    EXPECT_GT(grandchild->opacityHooks, hooks);

    // Leaving the parent restores the child's own values; joining a cascading parent applies them.
    parent->setOpacity(0);
    // The pool still holds the child, as no frame has run, so it survives leaving its parent.
    child->removeFromParent();
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    parent->addChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
    parent->setCascadeOpacityEnabled(false);
    // Switching the cascade off gives the child its own opacity back while it stays attached.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, UserObjectIsRetainedWhileSet) {
    Node* n = Node::create();
    // The scene keeps n alive through the step, which drains the pool.
    scene->addChild(n);
    Node* object = Node::create();
    object->retain();
    n->setUserObject(object);
    EXPECT_EQ(n->getUserObject(), object);
    step();
    // The pool's reference is gone, leaving the test's and the node's.
    EXPECT_EQ(object->getReferenceCount(), 2u);
    n->setUserObject(nullptr);
    // Setting null releases the old object, so only the test's reference remains.
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
}

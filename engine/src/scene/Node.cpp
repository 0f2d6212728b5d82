/*
 * The scene tree: nodes own their children by reference count and pass placement, colour, life
 * cycle and drawing down to them. Adding a child links it, refreshes what it inherits and, if the
 * parent is running, enters it; removal undoes these steps. Handlers may change the tree while it
 * is being walked, so the life cycle walks use a retained snapshot. Draw order and the local
 * transform are only marked stale by changes and recomputed when next needed. Timers and actions
 * live in the scheduler and action manager, keyed by the node, and are paused while it is not
 * running.
 */
#include "eng/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "eng/actions/Action.h"
#include "eng/actions/ActionManager.h"
#include "eng/base/Director.h"
#include "eng/base/Touch.h"

namespace eng {

namespace {

// Shared by all nodes and raised on each insertion or reorder, so that siblings of equal z order
// keep the order in which they came.
unsigned g_orderOfArrival = 0;
constexpr size_t kPrefetchAhead = 4;

// Rounds to the nearest value, and 255 is neutral: (200 * 255 + 127) / 255 is 200 again, so a
// white or opaque parent changes nothing.
uint8_t multiply(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// Runs fn on each child present when called, skipping children that leave meanwhile.
template <typename Fn>
void forEachChildSafely(Node* parent, const std::vector<Node*>& children, Fn fn) {
    if (children.empty()) return;
    std::vector<Node*> snapshot(children);
    // Held until the whole walk is over, so the parent test below may read a child that an earlier
    // call removed.
    for (Node* child : snapshot) child->retain();
    for (Node* child : snapshot)
        if (child->getParent() == parent) fn(child);
    for (Node* child : snapshot) child->release();
}

}  // namespace

Node* Node::create() {
    Node* node = new Node();
    return created(node, node->init());
}

Node::Node()
    : _scheduler(Director::getInstance()->getScheduler()),
      _actionManager(Director::getInstance()->getActionManager()),
      _eventDispatcher(Director::getInstance()->getEventDispatcher()) {}

Node::~Node() {
    for (Node* child : _children) {
        // A child held elsewhere outlives this node and must not keep a pointer to it.
        child->_parent = nullptr;
        child->release();
    }
    if (_userObject) _userObject->release();
    // A node dropped without cleanup may still have timers whose callbacks point at it.
    _scheduler->unscheduleAllForTarget(this);
}

// --- children -------------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // Passes the child's present name and z order back in, so both stay as they are.
    if (child) addChild(child, child->_localZOrder, std::string(child->_name));
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, std::string(child->_name));
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    child->_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->_name = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    // A node has one parent, and a tree has no cycles: such additions are refused.
    if (child->_parent) return;
    // The walk starts at this node itself, so adding a node to itself is refused as well.
    for (const Node* n = this; n; n = n->_parent)
        if (n == child) return;

    // The reference the child list owns, given back in detachChild(),
    // removeAllChildrenWithCleanup() or the destructor.
    child->retain();
    child->_parent = this;
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = ++g_orderOfArrival;
    // Appending keeps the list sorted unless the new z order is below the last one: after 0 and 5,
    // another 5 fits, but a 3 needs a sort. Equal values are in order because the newcomer has the
    // highest arrival number.
    if (!_children.empty() && localZOrder < _children.back()->_localZOrder) _childrenUnsorted = true;
    _children.push_back(child);
    child->markTransformDirty();
    // What is displayed depends on the parent, so it is worked out again on joining, and in the
    // same way on leaving.
    child->updateCascadeColor();
    child->updateCascadeOpacity();
    if (_running) {
        child->onEnter();
        // The child's onEnter() may have taken it out of this node, in which case it is not told
        // about the transition.
        if (_transitionFinished && child->_parent == this) child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(static_cast<size_t>(it - _children.begin()), cleanup);
}

void Node::detachChild(size_t index, bool cleanup) {
    Node* child = _children[index];
    // Runs while the child is still linked, so its handlers can reach the parent and siblings.
    if (child->_running) child->onExit();
    if (cleanup) child->cleanup();
    // The handlers above may have changed the list.
    auto it = std::find(_children.begin(), _children.end(), child);
    // A handler has already removed the child, and that removal released the list's reference;
    // going on would release it twice.
    if (it == _children.end()) return;
    _children.erase(it);
    child->_parent = nullptr;
    child->updateCascadeColor();
    child->updateCascadeOpacity();
    // Comes last, as it may destroy the child.
    child->release();
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> old;
    // With the list emptied first, a handler that calls removeChild() finds nothing, so each child
    // is released once. Children added by handlers land in the new list and stay.
    old.swap(_children);
    _childrenUnsorted = false;
    for (Node* child : old) {
        if (child->_running) child->onExit();
        if (cleanup) child->cleanup();
        child->_parent = nullptr;
        child->updateCascadeColor();
        child->updateCascadeOpacity();
        child->release();
    }
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent's reference may be the last one, so the node may no longer exist when this
    // returns.
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) return;
    child->_localZOrder = localZOrder;
    // A fresh number puts the child behind its siblings of the same z order, even when its own z
    // order has not changed.
    child->_orderOfArrival = ++g_orderOfArrival;
    _childrenUnsorted = true;
}

void Node::sortAllChildren() {
    if (!_childrenUnsorted) return;
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        return a->_localZOrder != b->_localZOrder ? a->_localZOrder < b->_localZOrder
                                                  : a->_orderOfArrival < b->_orderOfArrival;
    });
    _childrenUnsorted = false;
}

const std::vector<Node*>& Node::getChildren() const {
    // Sorts late, on first use. The result refers to the live list, so adding or removing children
    // while looping over it breaks the loop.
    if (_childrenUnsorted) const_cast<Node*>(this)->sortAllChildren();
    return _children;
}

Node* Node::getChildByTag(int tag) const {
    if (tag == INVALID_TAG) return nullptr;
    for (Node* child : getChildren())
        if (child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* child : getChildren())
        if (child->_name == name) return child;
    return nullptr;
}

void Node::setLocalZOrder(int localZOrder) {
    // Goes through the parent, which has to learn that its list needs sorting.
    if (_parent)
        _parent->reorderChild(this, localZOrder);
    else
        _localZOrder = localZOrder;
}

void Node::setUserObject(Ref* object) {
    // Retained before the old one is released, so that setting the same object again cannot free
    // it in between.
    if (object) object->retain();
    if (_userObject) _userObject->release();
    _userObject = object;
}

// --- placement ------------------------------------------------------------------------------------------

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == _anchorPoint) return;
    _anchorPoint = anchor;
    updateAnchorPointInPoints();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size == _contentSize) return;
    _contentSize = size;
    _contentSizeDirty = true;
    updateAnchorPointInPoints();
}

void Node::updateAnchorPointInPoints() {
    // The anchor in the node's own units: size 200 x 100 with anchor (0.5, 0.5) gives (100, 50).
    // It has to follow changes of either the size or the anchor.
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
}

// --- colour and opacity ---------------------------------------------------------------------------------

void Node::setColor(const Color3B& color) {
    _realColor = color;
    updateCascadeColor();
}

void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == _cascadeColorEnabled) return;
    _cascadeColorEnabled = enabled;
    if (enabled) {
        updateCascadeColor();
    } else {
        // updateDisplayedColor() on this node no longer reaches the children, so they are set back
        // to their own colours directly.
        for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == _cascadeOpacityEnabled) return;
    _cascadeOpacityEnabled = enabled;
    if (enabled) {
        updateCascadeOpacity();
    } else {
        for (Node* child : _children) child->updateDisplayedOpacity(255);
    }
}

void Node::updateCascadeColor() {
    // The parent's displayed colour already contains what it took from its own ancestors, so one
    // step up is enough.
    updateDisplayedColor(_parent && _parent->_cascadeColorEnabled ? _parent->_displayedColor : Color3B::WHITE);
}

void Node::updateCascadeOpacity() {
    updateDisplayedOpacity(_parent && _parent->_cascadeOpacityEnabled ? _parent->_displayedOpacity : 255);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor = Color3B(multiply(_realColor.r, parentColor.r), multiply(_realColor.g, parentColor.g),
                              multiply(_realColor.b, parentColor.b));
    // A node that does not cascade ends the spread here, and its subtree keeps its colours.
    if (_cascadeColorEnabled)
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = multiply(_realOpacity, parentOpacity);
    if (_cascadeOpacityEnabled)
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
}

// --- transforms -----------------------------------------------------------------------------------------

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!_transformDirty) return _transform;
    // Translate(position) * Rotate(clockwise) * Scale * Translate(-anchor).
    float cosR = 1.f, sinR = 0.f;
    if (_rotation != 0.f) {
        // Rotation is in clockwise degrees while sin and cos count anticlockwise, hence the minus:
        // at 90, the point (1, 0) turns to (0, -1).
        float radians = -_rotation * 3.14159265358979f / 180.f;
        cosR = std::cos(radians);
        sinR = std::sin(radians);
    }
    AffineTransform t;
    t.a = cosR * _scaleX;
    t.b = sinR * _scaleX;
    t.c = -sinR * _scaleY;
    t.d = cosR * _scaleY;
    Vec2 origin = _position;
    // Cancels the anchor shift below for an unrotated, unscaled node. With the anchor at (100, 50)
    // and position (10, 10), the origin is (110, 60) and the corner ends up at (10, 10).
    if (_ignoreAnchorPointForPosition) origin += _anchorPointInPoints;
    const Vec2& ap = _anchorPointInPoints;
    // Chooses the translation so that the anchor point lands on origin whatever the rotation and
    // scale.
    t.tx = origin.x - (t.a * ap.x + t.c * ap.y);
    t.ty = origin.y - (t.b * ap.x + t.d * ap.y);
    _transform = t;
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Walks up the tree and puts each parent's transform on the outside. It does not read
    // _worldTransform, so moves made since the last visit() are included.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Rect Node::getBoundingBox() const {
    // The size first: a lazily laid out node may change its size, and with it the transform's anchor.
    const Size& size = getContentSize();
    return getNodeToParentTransform().applyToRect(Rect(0.f, 0.f, size.width, size.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // These variants count from the anchor point instead of the node's lower left corner.
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

// --- life cycle -----------------------------------------------------------------------------------------

void Node::onEnter() {
    _transitionFinished = false;
    // Set before the children are walked, so a child added by a handler is entered at once by
    // insertChild(); the _running test below then keeps it from entering twice.
    _running = true;
    resume();
    forEachChildSafely(this, _children, [](Node* child) {
        if (!child->_running) child->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    _transitionFinished = true;
    forEachChildSafely(this, _children, [](Node* child) {
        // Skips children that were already told, such as one added by a handler during this walk.
        if (child->_running && !child->_transitionFinished) child->onEnterTransitionDidFinish();
    });
}

void Node::onExit() {
    // Children leave before their parent does, the reverse of onEnter(), so they still find it
    // running.
    forEachChildSafely(this, _children, [](Node* child) {
        if (child->_running) child->onExit();
    });
    pause();
    _running = false;
    _transitionFinished = false;
}

void Node::cleanup() {
    // Drops the actions and timers instead of only pausing them as onExit() does, so they do not
    // come back if the node is added again.
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildSafely(this, _children, [](Node* child) { child->cleanup(); });
}

// --- drawing --------------------------------------------------------------------------------------------

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    // Hides the whole subtree, as the children are reached only from here.
    if (!_visible) return;
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const bool drawing = renderer->isDrawing();
    if (_children.empty()) {
        // When the renderer is not drawing, the walk still goes through the tree but the draw()
        // calls are left out.
        if (drawing) draw(renderer, _worldTransform, flags);
        return;
    }
    sortAllChildren();
    size_t i = 0;
    // Children with a negative z order go beneath this node, the others on top; i carries on into
    // the second loop. Walking by index and testing the size each time keeps the loops within
    // bounds if a visit changes the list.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) visitChild(i, renderer, flags);
    if (drawing) draw(renderer, _worldTransform, flags);
    for (; i < _children.size(); ++i) visitChild(i, renderer, flags);
}

void Node::visitChild(size_t index, Renderer* renderer, uint32_t flags) {
    // Children live apart on the heap; fetching the next ones early hides most of the memory latency.
    if (index + kPrefetchAhead < _children.size()) __builtin_prefetch(_children[index + kPrefetchAhead]);
    _children[index]->visit(renderer, _worldTransform, flags);
}

// --- scheduling -----------------------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    // Starts out paused when the node is not running; resume() in onEnter() sets it going. Timers
    // and actions below follow the same rule.
    _scheduler->scheduleUpdate(this, priority, !_running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { _scheduler->unscheduleUpdate(this); }

void Node::schedule(Scheduler::Callback callback, const std::string& key) { schedule(std::move(callback), 0.f, key); }

void Node::schedule(Scheduler::Callback callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(Scheduler::Callback callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    _scheduler->schedule(std::move(callback), this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key) {
    // Zero repeats after the first run, so only the delay decides when it happens.
    schedule(std::move(callback), 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { _scheduler->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { _scheduler->unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const { return _scheduler->isScheduled(key, const_cast<Node*>(this)); }

void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
}

void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
}

// --- actions --------------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { _actionManager->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { _actionManager->removeAction(action); }

void Node::stopActionByTag(int tag) { _actionManager->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return _actionManager->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return _actionManager->getNumberOfRunningActionsInTarget(this); }

}  // namespace eng

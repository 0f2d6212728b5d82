// The scene-graph node: children in engine order (local z, then order of arrival), placement and transforms,
// colour and opacity with optional cascading, enter/exit notifications, scheduling and actions, and the
// visit/draw hooks that fill the Renderer. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "eng/base/Ref.h"
#include "eng/base/Scheduler.h"
#include "eng/base/Types.h"

namespace eng {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Touch;

class alignas(64) Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    // Bits of the flags handed down by visit.
    static constexpr uint32_t FLAGS_TRANSFORM_DIRTY = 1u << 0;
    static constexpr uint32_t FLAGS_CONTENT_SIZE_DIRTY = 1u << 1;

    static Node* create();
    virtual bool init() { return true; }

    // --- children ---------------------------------------------------------------------------------------
    // The first two keep the child's own name and route into addChild (child, z, name); overriding the
    // tag and name forms catches every addition.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // `cleanup` also stops the child's actions and callbacks (recursively).
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    // Sets the child's local z and moves it after every sibling of that z.
    virtual void reorderChild(Node* child, int localZOrder);
    // Brings the children into engine order if an addition or reorder left them out of it.
    virtual void sortAllChildren();

    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // In engine order.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }

    void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return _localZOrder; }
    // Draw order across the whole frame; ties keep tree order.
    virtual void setGlobalZOrder(float globalZOrder) { _globalZOrder = globalZOrder; }
    float getGlobalZOrder() const { return _globalZOrder; }
    // Rises with every addition or reorder; breaks ties of equal local z.
    unsigned getOrderOfArrival() const { return _orderOfArrival; }

    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    // Retained while set.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return _userObject; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    // --- placement --------------------------------------------------------------------------------------
    void setPosition(const Vec2& position) {
        if (position == _position) return;
        _position = position;
        markTransformDirty();
    }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }

    // Fractions of the content size; the point that the position places and that rotation and scale turn about.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    // When set, the position places the node's corner (0, 0) instead of its anchor point.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    // Virtual so that a node laid out lazily can bring its size up to date first.
    virtual const Size& getContentSize() const { return _contentSize; }

    void setScale(float scale) { setScale(scale, scale); }
    void setScale(float scaleX, float scaleY) {
        if (scaleX == _scaleX && scaleY == _scaleY) return;
        _scaleX = scaleX;
        _scaleY = scaleY;
        markTransformDirty();
    }
    void setScaleX(float scaleX) { setScale(scaleX, _scaleY); }
    void setScaleY(float scaleY) { setScale(_scaleX, scaleY); }
    // The x scale; callers that scale unevenly ask for each axis.
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Degrees, clockwise.
    void setRotation(float degrees) {
        if (degrees == _rotation) return;
        _rotation = degrees;
        markTransformDirty();
    }
    float getRotation() const { return _rotation; }

    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

    // --- colour and opacity -----------------------------------------------------------------------------
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _realColor; }
    // Own colour times the parent's displayed colour when the parent cascades.
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _realOpacity; }
    const uint8_t& getDisplayedOpacity() const { return _displayedOpacity; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    // Recompute the displayed value from the parent's and pass it on when cascading. Subclasses that keep
    // vertex colours override these, call the base and rebuild.
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);

    // --- transforms and spaces --------------------------------------------------------------------------
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, measured from the anchor point instead of the corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // --- life cycle -------------------------------------------------------------------------------------
    // Overrides call the base. onEnter resumes the node's callbacks and actions, onExit pauses them.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // Stops actions and callbacks of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return _running; }

    // --- drawing ----------------------------------------------------------------------------------------
    // Skips invisible nodes whole; otherwise children with local z < 0, then draw, then the rest.
    // Pass FLAGS_TRANSFORM_DIRTY when parentTransform is not the one of the previous visit. Visits with a
    // transform other than the parent's own (drawing a node elsewhere) leave the tree's visit unaffected.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags);
    // Records this node's own commands; a plain node records nothing.
    virtual void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {}

    // --- scheduling -------------------------------------------------------------------------------------
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    void schedule(Scheduler::Callback callback, const std::string& key);
    void schedule(Scheduler::Callback callback, float interval, const std::string& key);
    void schedule(Scheduler::Callback callback, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Pause and resume both callbacks and actions.
    void pause();
    void resume();

    // --- actions ----------------------------------------------------------------------------------------
    // Returns the action; it starts at once and is paused while the node is not running.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

protected:
    Node();
    ~Node() override;

    // Updates the world transform when it or the parent's changed; returns the flags for the children.
    uint32_t processParentFlags(const AffineTransform& parentTransform, uint32_t parentFlags);
    const AffineTransform& getWorldTransform() const { return _worldTransform; }
    void updateCascadeColor();
    void updateCascadeOpacity();

private:
    void insertChild(Node* child, int localZOrder);
    void visitChild(size_t index, Renderer* renderer, uint32_t flags);
    void detachChild(size_t index, bool cleanup);
    void markTransformDirty() {
        _transformDirty = true;
        _transformUpdated = true;
    }
    void updateAnchorPointInPoints();

    // Laid out for the frame (a node starts on a cache line): the first line holds all that visit reads of a
    // clean node and what the common setters touch besides their own value; the next, the transforms and the
    // position and scale they are made from.
    bool _transformUpdated = true;  // changed since the last visit
    bool _contentSizeDirty = true;
    mutable bool _transformDirty = true;  // _transform needs recomputing
    mutable bool _childrenUnsorted = false;

protected:
    bool _visible = true;
    bool _running = false;
    bool _transitionFinished = false;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
    uint8_t _realOpacity = 255, _displayedOpacity = 255;
    std::vector<Node*> _children;

private:
    int _localZOrder = 0;
    float _globalZOrder = 0.f;

protected:
    Node* _parent = nullptr;

private:
    AffineTransform _worldTransform;
    mutable AffineTransform _transform;

protected:
    Vec2 _position;
    float _scaleX = 1.f, _scaleY = 1.f;
    float _rotation = 0.f;
    Vec2 _anchorPointInPoints;
    Vec2 _anchorPoint;
    Size _contentSize;
    Color3B _realColor, _displayedColor;

private:
    bool _ignoreAnchorPointForPosition = false;
    unsigned _orderOfArrival = 0;
    int _tag = INVALID_TAG;
    std::string _name;
    Ref* _userObject = nullptr;
    void* _userData = nullptr;
    Scheduler* _scheduler;
    ActionManager* _actionManager;
    EventDispatcher* _eventDispatcher;
};

inline uint32_t Node::processParentFlags(const AffineTransform& parentTransform, uint32_t parentFlags) {
    // A visit from outside the tree (a render texture, a capture) hands in a transform other than the parent's
    // own; what it leaves in the cache is redone at the next visit from the tree.
    bool foreign = _parent && &parentTransform != &_parent->_worldTransform;
    uint32_t flags = parentFlags;
    if (_transformUpdated || foreign) flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
    if (flags & FLAGS_TRANSFORM_DIRTY) _worldTransform = parentTransform.concat(getNodeToParentTransform());
    _transformUpdated = foreign;
    if (!foreign) _contentSizeDirty = false;
    return flags;
}

}  // namespace eng

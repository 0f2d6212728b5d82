/*
 * Moves one content group inside a fixed window, with the offset and its motion kept by
 * NvCalculator. A touch goes to the children first; once it travels past the threshold, the view
 * takes it over and cancels the child, unless content is preferred or a nested view on the other
 * axis claims the direction. Each visit brings the range up to date and advances the motion before
 * drawing, clipped if asked. Items live in an ordered list, and with reuse on, removed ones wait
 * hidden in a pool.
 */
#include "widgets/NvScrollView.h"

#include <algorithm>
#include <cmath>

#include "data/entry.h"
#include "eng/base/Touch.h"
#include "eng/render/Renderer.h"
#include "widgets/NvScrollBar.h"

namespace {

// Passed through entry::scalef() in init() to give the starting threshold; setDragThresHold()
// stores its value as given.
constexpr float kDragThreshold = 50.f;

}  // namespace

NvScrollView* NvScrollView::create(const eng::Size& size, float contentLength, bool vertical) {
    auto* view = new NvScrollView();
    if (!eng::created(view, view->init())) return nullptr;
    view->setContentSize(size);
    view->setHorizontal(!vertical);
    view->setInnerSize(contentLength);
    return view;
}

NvScrollView* NvScrollView::create(const eng::Size& size, NvTouchGroup* content, bool vertical) {
    auto* view = new NvScrollView();
    // Set before init(), which would otherwise create a content group of its own.
    view->_content = content;
    if (!eng::created(view, view->init())) return nullptr;
    view->setContentSize(size);
    // The axis has to be known before setInnerSize(), which picks the width or the height by it.
    view->setHorizontal(!vertical);
    const eng::Size& inner = view->getInnerSize();
    view->setInnerSize(vertical ? inner.height : inner.width);
    return view;
}

bool NvScrollView::init() {
    if (!NvTouchGroup::init()) return false;
    if (!_content) _content = NvTouchGroup::create();
    if (_content->getParent() != this) addChild(_content);
    // Anchored at its top left corner, which is the point updateContent() positions.
    _content->setAnchorPoint(eng::Vec2(0.f, 1.f));
    setIgnoreAnchorPointForPosition(false);
    _content->setIgnoreAnchorPointForPosition(false);
    _dragThreshold = entry::scalef(kDragThreshold);
    return true;
}

float NvScrollView::getViewLength() const { return _horizontal ? getContentSize().width : getContentSize().height; }

void NvScrollView::setInnerSize(float length) {
    const eng::Size& view = getContentSize();
    if (_horizontal) {
        _content->setContentSize(eng::Size(length, view.height));
        setup(length - view.width, view.width * 0.25f);
    } else {
        _content->setContentSize(eng::Size(view.width, length));
        // The scroll range is the content's length beyond the view: 900 in a view of 300 leaves
        // 600. Shorter content makes it negative.
        setup(length - view.height, view.height / 3);
    }
}

const eng::Size& NvScrollView::getInnerSize() const { return _content->getContentSize(); }

void NvScrollView::prepareRefresh() {
    if (_state == Ready) return;
    const eng::Size& inner = getInnerSize();
    setInnerSize(_horizontal ? inner.width : inner.height);
    _state = Ready;
}

void NvScrollView::updateContent() {
    const float height = getContentSize().height;
    if (_horizontal)
        _content->setPosition(-_offset, height);
    else
        _content->setPosition(0, _offset + height);
}

void NvScrollView::detectClip(bool strict) {
    // Both tests below depend on the range, so it is refreshed first.
    prepareRefresh();
    bool on = strict ? canClip() : canDrag();
    _clipable = on;
    _canOut = on;
}

NvScrollView* NvScrollView::setDragThresHold(float threshold) {
    _dragThreshold = threshold;
    return this;
}

NvScrollView* NvScrollView::setClipable(bool clipable) {
    _clipable = clipable;
    return this;
}

NvScrollView* NvScrollView::setHorizontal(bool horizontal) {
    _horizontal = horizontal;
    return this;
}

NvScrollView* NvScrollView::setReuse(bool reuse) {
    _reuse = reuse;
    return this;
}

NvScrollView* NvScrollView::setPreferContent(bool prefer) {
    _preferContent = prefer;
    return this;
}

void NvScrollView::setScrollBar(NvScrollBar* bar) {
    _scrollBar = bar;
    if (!bar) return;
    // The listener in place moves behind the bar before the bar takes its slot, giving the chain
    // view, bar, listener. The bar is attached last because setScrollView() reads the view and
    // reports at once.
    if (_listener && _listener != bar) bar->setListener(_listener);
    NvCalculator::setListener(bar);
    bar->setScrollView(this);
}

NvScrollView* NvScrollView::setListener(NvScrollListener* listener) {
    if (_scrollBar)
        _scrollBar->setListener(listener);
    else
        NvCalculator::setListener(listener);
    return this;
}

// --- touches ------------------------------------------------------------------------------------------------

bool NvScrollView::insideView(eng::Touch* touch) const {
    if (!touch) return false;
    eng::Vec2 p = getParent() ? getParent()->convertTouchToNodeSpace(touch) : touch->getLocation();
    return getBoundingBox().containsPoint(p);
}

bool NvScrollView::onTouchBegan(eng::Touch* touch) {
    // Content clipped away cannot be touched.
    if (_clipable && !insideView(touch)) return false;
    bool childTook = NvTouchGroupImpl::onTouchBegan(touch) && _touchRef;
    if (childTook && _preferContent) return true;
    // A touch the view does not take leaves its motion alone.
    if (!childTook && !insideView(touch)) return false;
    // With a crosswise scroll view among the holders of this touch, the direction must be settled
    // before either view takes it.
    _checkDrag = childTook && needCheckDrag();
    _touchStart = touch->getLocation();
    onDown();
    return true;
}

bool NvScrollView::needCheckDrag() const {
    // Follows the touch down from group to the child it holds, so a crosswise view is found at any
    // depth.
    for (NvTouch* held = _touchRef; held;) {
        auto* view = dynamic_cast<NvScrollView*>(held);
        if (view && view->_horizontal != _horizontal && view->canDrag()) return true;
        auto* group = dynamic_cast<NvTouchGroupImpl*>(held);
        held = group ? group->getTouchRef() : nullptr;
    }
    return false;
}

void NvScrollView::cancelChild(eng::Touch* touch) {
    // Calls the base version by name: this class's own onTouchCancelled() would also end the
    // view's drag.
    if (_touchRef) NvTouchGroupImpl::onTouchCancelled(touch);
}

void NvScrollView::onTouchMoved(eng::Touch* touch) {
    NvTouchGroupImpl::onTouchMoved(touch);
    if (!touch || (_touchRef && _preferContent)) return;
    eng::Vec2 travel = touch->getLocation() - _touchStart;
    bool pastThreshold = std::hypot(travel.x, travel.y) > _dragThreshold;
    if (_checkDrag) {
        if (!canDrag()) _drag = false;
        if (!_drag || !pastThreshold) return;
        // In a vertical view, travel of (60, 20) past the threshold is mostly sideways, so this
        // view gives up the drag and the nested one keeps the touch. Travel of (20, 60) cancels
        // the child instead, and scrolling starts with the next move.
        bool alongOther = (std::fabs(travel.x) > std::fabs(travel.y)) != _horizontal;
        if (alongOther) {
            _drag = false;
        } else {
            cancelChild(touch);
            _checkDrag = false;
        }
        return;
    }
    if (pastThreshold) cancelChild(touch);
    // The signs make the content follow the finger: moving left or up raises the offset. The
    // travel is the total since the press.
    onDrag(_horizontal ? -travel.x : travel.y);
}

void NvScrollView::onTouchEnded(eng::Touch* touch) {
    // Tested before the base handler gets the touch, since that may let go of the held child.
    // Preferred content that held the touch never started a drag here, so there is none to end.
    if (!(_touchRef && _preferContent)) onUp(false);
    NvTouchGroupImpl::onTouchEnded(touch);
}

void NvScrollView::onTouchCancelled(eng::Touch* touch) {
    if (!(_touchRef && _preferContent)) onUp(true);
    NvTouchGroupImpl::onTouchCancelled(touch);
}

// --- frame --------------------------------------------------------------------------------------------------

void NvScrollView::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    // The range has to be current before refresh() moves the offset within it.
    prepareRefresh();
    refresh();
    if (!_clipable) {
        NvTouchGroup::visit(renderer, parentTransform, parentFlags);
        return;
    }
    eng::AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    renderer->pushScissor(getGlobalZOrder(), world.applyToRect(eng::Rect(eng::Vec2::ZERO, getContentSize())));
    NvTouchGroup::visit(renderer, parentTransform, parentFlags);
    // Push and pop use the same global z order so that they enclose the drawing of the children.
    renderer->popScissor(getGlobalZOrder());
}

// --- items --------------------------------------------------------------------------------------------------

namespace {

using Nodes = std::vector<eng::RefPtr<eng::Node>>;

bool take(Nodes& list, eng::Node* node) {
    auto it =
        std::find_if(list.begin(), list.end(), [node](const eng::RefPtr<eng::Node>& n) { return n.get() == node; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

void NvScrollView::onAddItem(eng::Node* node, int index) {
    if (!node) return;
    // Keeps the node alive while it leaves one list and enters another, as a list may hold the
    // last reference.
    eng::RefPtr<eng::Node> keep(node);
    take(_items, node);
    // The index counts without the node itself: moving A to 2 in A, B, C gives B, C, A. An index
    // out of range appends.
    if (index < 0 || index > static_cast<int>(_items.size())) index = static_cast<int>(_items.size());
    _items.insert(_items.begin() + index, keep);
    take(_pool, node);
    node->setVisible(true);
    // A node from the pool is still a child of the content, so it only needs to be shown again.
    if (!node->getParent()) _content->addChild(node);
}

void NvScrollView::onRemoveItem(eng::Node* node) {
    if (!node) return;
    if (!_reuse) {
        onDestroyItem(node, true);
        return;
    }
    eng::RefPtr<eng::Node> keep(node);
    take(_items, node);
    node->setVisible(false);
    // A node enters the pool once, even if it is removed twice.
    if (std::none_of(_pool.begin(), _pool.end(), [node](const eng::RefPtr<eng::Node>& n) { return n.get() == node; }))
        _pool.push_back(keep);
}

void NvScrollView::onDestroyItem(eng::Node* node, bool remove) {
    if (!node) return;
    eng::RefPtr<eng::Node> keep(node);
    take(_items, node);
    node->setVisible(false);
    // Without `remove` the node is only forgotten by both lists and stays hidden under its parent.
    if (remove)
        node->removeFromParentAndCleanup(true);
    else
        take(_pool, node);
}

void NvScrollView::releaseItems(bool destroy) {
    // Works on a copy, because each call below erases from _items.
    Nodes items = _items;
    for (const eng::RefPtr<eng::Node>& node : items) {
        if (destroy)
            onDestroyItem(node.get(), true);
        else
            onRemoveItem(node.get());
    }
}

void NvScrollView::emptyPool() {
    Nodes pool;
    // Emptied before the nodes are detached, so anything that touches the pool meanwhile cannot
    // disturb this loop.
    pool.swap(_pool);
    for (const eng::RefPtr<eng::Node>& node : pool) node->removeFromParentAndCleanup(true);
}

/*
 * Keeps page nodes for just the part of a horizontal strip that the view covers. Setters record
 * pending work in _state; prepareRefresh carries it out, recounts the pages and sizes the content,
 * and updateContent then drops pages that left the window and asks the adapter for those that
 * entered. A node's tag is its page index, which ties the items to their pages. On release, onUp
 * picks a target page and scrollToPage moves there, and the indicator hears of each stage.
 */
#include "widgets/NvPageView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "widgets/NvIndicatorAdapter.h"
#include "widgets/NvPageAdapter.h"
#include "widgets/NvScrollListener.h"

namespace {

constexpr float kSettleRatio = 0.3f;

}  // namespace

NvPageView* NvPageView::create(NvPageAdapter* adapter, const eng::Size& size) {
    auto* view = new NvPageView();
    if (!eng::created(view, view->init())) return nullptr;
    view->setAdapter(adapter);
    view->setContentSize(size);
    return view;
}

bool NvPageView::init() {
    if (!NvScrollView::init()) return false;
    _horizontal = true;
    _canOut = false;
    _targetRatio = kSettleRatio;
    return true;
}

NvPageView* NvPageView::setIndicator(NvPageIndicator* indicator) {
    _indicator = indicator;
    return this;
}

NvPageView* NvPageView::setAdapter(NvPageAdapter* adapter) {
    _adapter = adapter;
    _state = DestroyItems;
    return this;
}

float NvPageView::getPageWidth() { return _pageWidth > 0 ? _pageWidth : getContentSize().width; }

NvPageView* NvPageView::setPageWidth(float width) {
    _pageWidth = width;
    // The larger state wins, so a higher one that is already pending is not replaced by Measure.
    _state = std::max(_state, static_cast<int>(Measure));
    return this;
}

void NvPageView::dropPage(eng::Node* node) {
    if (_adapter && _adapter->isReusable(node))
        onRemoveItem(node);
    else
        onDestroyItem(node, true);
}

void NvPageView::prepareRefresh() {
    if (_state == Ready) return;
    // A copy that holds references, so dropping pages can change _items without upsetting the loop
    // or freeing a node in the middle of it.
    std::vector<eng::RefPtr<eng::Node>> pages = _items;
    if (_state == PoolItems)
        for (const eng::RefPtr<eng::Node>& page : pages) dropPage(page.get());
    if (_state == DestroyItems) {
        releaseItems(true);
        emptyPool();
    }
    // Set before the adapter and indicator are called: if one of them calls scrollToPage, the
    // nested prepareRefresh returns at once instead of starting over.
    _state = Ready;
    _pageCount = _adapter ? std::max(_adapter->getPageCount(), 0) : 0;
    const float page = std::trunc(getPageWidth());
    const eng::Size& view = getContentSize();
    _content->setContentSize(eng::Size(_pageCount * page, view.height));
    if (_indicator) _indicator->onPageCountChanged(_pageCount);
    setup(_pageCount * page - view.width, view.width / 3);
}

void NvPageView::updateContent() {
    NvScrollView::updateContent();
    const float page = getPageWidth();
    const float width = getContentSize().width;
    _itemFrom = -1;
    _itemTo = _pageCount;
    if (_pageCount == 0 || page <= 0 || !_adapter) {
        releaseItems(false);
        return;
    }
    // Pages whose extent lies in the window [offset, offset + width).
    _itemFrom = std::max(static_cast<int>(std::floor(_offset / page)), 0) - 1;
    // Both bounds lie just outside the shown pages. With pages and view 320 wide and offset 480,
    // _itemFrom is 0 and _itemTo is 3, so pages 1 and 2 are shown.
    _itemTo = std::min(static_cast<int>(std::ceil((_offset + width) / page)), _pageCount);

    std::vector<eng::RefPtr<eng::Node>> pages = _items;
    std::vector<char> built(static_cast<size_t>(std::max(_itemTo - _itemFrom - 1, 0)), 0);
    for (const eng::RefPtr<eng::Node>& node : pages) {
        if (isShowing(node->getTag()))
            built[node->getTag() - _itemFrom - 1] = 1;
        else
            dropPage(node.get());
    }
    for (int index = _itemFrom + 1; index < _itemTo; ++index) {
        if (built[index - _itemFrom - 1]) continue;
        // Pages that left were dropped above, so one pooled a moment ago can be offered here. If
        // the adapter returns null, the page stays empty and is asked for again at the next
        // update.
        eng::Node* reusable = lastPooled() && _adapter->canReuseFor(index) ? lastPooled() : nullptr;
        eng::Node* node = _adapter->getPageView(index, reusable);
        if (!node) continue;
        onAddItem(node, -1);
        node->setTag(index);
        node->setPosition(index * page + page / 2, getContentSize().height / 2);
    }

    const float centre = _offset + width / 2;
    _currentIndex = std::min(std::max(static_cast<int>(centre / page), 0), _pageCount - 1);
    // The second value is the distance from the view's centre to the page's centre, in pages: with
    // pages and view 320 wide, offset 400 puts the centre at 560, which gives page 1 and -0.25.
    if (_indicator) _indicator->onPageScrollChanged(_currentIndex, ((_currentIndex + 0.5f) * page - centre) / page);
}

void NvPageView::refresh() { settleStep(); }

void NvPageView::onDown() {
    NvScrollView::onDown();
    // Kept for onUp, where snapPage weighs the page at touch down against the current one.
    _downIndex = _currentIndex;
}

void NvPageView::onUp(bool cancelled) {
    if (!_drag) return;
    _drag = false;
    if (_listener) _listener->onRelease(cancelled);
    const float page = getPageWidth();
    int target = snapPage(getVelocity(), _currentIndex, _downIndex, _offset + getContentSize().width / 2, page);
    scrollToPage(target, true);
}

void NvPageView::scrollToPage(int index, bool animate) {
    // Brings the page count up to date first, as the index is clamped against it.
    prepareRefresh();
    if (_pageCount <= 0) return;
    index = std::min(std::max(index, 0), _pageCount - 1);
    // Centres the page in the view: page 2 at width 200 in a view of 320 gives 500 - 160 = 340.
    setOffset((index + 0.5f) * getPageWidth() - getContentSize().width / 2, animate);
    if (_indicator) _indicator->onPageChanged(index);
}

eng::Node* NvPageView::getItemAt(int index) const {
    for (const eng::RefPtr<eng::Node>& node : _items)
        if (node->getTag() == index) return node.get();
    return nullptr;
}

void NvPageView::updateItemAt(int index) {
    eng::Node* old = getItemAt(index);
    if (!old || !_adapter) return;
    eng::RefPtr<eng::Node> keep(old);
    eng::Node* node = _adapter->getPageView(index, old);
    // The old node was offered for reuse; getting it back means it was updated in place. A
    // different node takes over its index and position before the old one is dropped.
    if (!node || node == old) return;
    onAddItem(node, -1);
    node->setTag(index);
    node->setPosition(old->getPosition());
    dropPage(old);
}

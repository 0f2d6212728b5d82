/*
 * Lays caller-supplied items out in a horizontal strip and tracks which one has the focus. Most
 * setters mark the layout stale, and prepareRefresh measures and places the items before anything
 * reads their positions. Taps and page reports meet in setFocusIndex, which informs the tabs,
 * scrolls the focused one to the middle and calls the tab listener. When linked to a page view the
 * strip is its own tab listener, so a focus change turns the page. Page reports are also passed on
 * to an optional second indicator.
 */
#include "widgets/NvIndicator.h"

#include <algorithm>

#include "widgets/NvButton.h"
#include "widgets/NvPageView.h"
#include "widgets/NvScale9Sprite.h"

namespace {

constexpr float kSettleRatio = 0.2f;
constexpr float kBounceShare = 0.25f;

}  // namespace

NvIndicator* NvIndicator::create(const eng::Size& size, NvIndicatorListener* tabListener) {
    auto* indicator = new NvIndicator();
    if (!eng::created(indicator, indicator->init())) return nullptr;
    indicator->setTabListener(tabListener);
    indicator->setContentSize(size);
    return indicator;
}

bool NvIndicator::init() {
    if (!NvScrollView::init()) return false;
    _horizontal = true;
    _canOut = false;
    _targetRatio = kSettleRatio;
    return true;
}

NvIndicator* NvIndicator::setIndicator(NvPageIndicator* indicator) {
    // Refuses itself, since the page reports are forwarded to this pointer and would recurse
    // without end.
    _pageIndicator = indicator == this ? nullptr : indicator;
    return this;
}

NvIndicator* NvIndicator::setAutoFill(bool autoFill) {
    _autoFill = autoFill;
    // Taking the maximum keeps a stronger request that is already pending.
    _state = std::max(_state, static_cast<int>(Measure));
    return this;
}

NvIndicator* NvIndicator::setFixedLocation(bool fixed) {
    _fixedLocation = fixed;
    _state = std::max(_state, static_cast<int>(Measure));
    return this;
}

NvIndicator* NvIndicator::setItemWidth(float width) {
    _itemWidth = width;
    _state = std::max(_state, static_cast<int>(Measure));
    return this;
}

NvIndicator* NvIndicator::setAlignCenter(bool center) {
    _alignCenter = center;
    _state = std::max(_state, static_cast<int>(Measure));
    return this;
}

NvIndicator* NvIndicator::setFixedSelection(bool fixed) {
    _fixedSelection = fixed;
    // Affects only how taps are handled, so no new measure is requested.
    return this;
}

NvIndicator* NvIndicator::setTabListener(NvIndicatorListener* listener) {
    _tabListener = listener;
    return this;
}

NvIndicator* NvIndicator::setPadding(float start, float gap, float end) {
    _paddingStart = start;
    _gap = gap;
    _paddingEnd = end;
    _state = std::max(_state, static_cast<int>(Measure));
    return this;
}

// --- items --------------------------------------------------------------------------------------------------

NvIndicator* NvIndicator::addItem(eng::Node* item, int index) {
    if (!item) return this;
    onAddItem(item, index);
    _state = std::max(_state, static_cast<int>(Measure));
    // Clicks arrive in globalClick; items of other kinds are laid out the same but get no click
    // handler here.
    if (auto* button = dynamic_cast<NvButton*>(item)) button->setOnClick(this, 0);
    return this;
}

NvIndicator* NvIndicator::removeItem(int index) {
    if (index < 0 || index >= getItemCount()) return this;
    onRemoveItem(_items[index].get());
    _state = std::max(_state, static_cast<int>(Measure));
    // The indices have shifted, so the focus is forgotten; otherwise setFocusIndex could take a
    // different tab for the one already focused.
    _focusedIndex = -1;
    return this;
}

NvIndicator* NvIndicator::removeItem(eng::Node* item) {
    if (indexOf(item) < 0) return this;
    onRemoveItem(item);
    _state = std::max(_state, static_cast<int>(Measure));
    return this;
}

NvIndicator* NvIndicator::clearItem() {
    releaseItems(false);
    _state = std::max(_state, static_cast<int>(Measure));
    _focusedIndex = -1;
    return this;
}

int NvIndicator::indexOf(eng::Node* item) const {
    for (size_t i = 0; i < _items.size(); ++i)
        if (_items[i].get() == item) return static_cast<int>(i);
    return -1;
}

eng::Node* NvIndicator::getItemAt(int index) const {
    return index >= 0 && index < getItemCount() ? _items[index].get() : nullptr;
}

eng::Node* NvIndicator::getItemByObject(eng::Ref* object) const {
    // Compares pointers and returns the first match, so null finds the first item without a user
    // object.
    for (const eng::RefPtr<eng::Node>& item : _items)
        if (item->getUserObject() == object) return item.get();
    return nullptr;
}

eng::Vec2 NvIndicator::getPositionOf(int index) {
    prepareRefresh();
    eng::Node* item = getItemAt(index);
    if (!item) return eng::Vec2::ZERO;
    eng::Rect box = item->getBoundingBox();
    eng::Vec2 centre(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    // Treats the content's position as its top left corner, hence the subtracted height. With the
    // content at (-50, 60) and 60 high, an item centred at (120, 30) is reported at (70, 30).
    return centre + _content->getPosition() - eng::Vec2(0, _content->getContentSize().height);
}

// --- layout -------------------------------------------------------------------------------------------------

float NvIndicator::placeItems(float start) {
    const float middle = getContentSize().height / 2;
    float x = start, end = start;
    for (const eng::RefPtr<eng::Node>& item : _items) {
        // Hidden items take neither width nor gap.
        if (!item->isVisible()) continue;
        eng::Rect box = item->getBoundingBox();
        // Moves by the distance between the current box and the wanted one, which works for any
        // anchor point. From 10 with a gap of 5, widths of 40 and 60 cover 10 to 50 and 55 to 115,
        // and 115 is returned without a trailing gap.
        item->setPosition(item->getPosition() +
                          eng::Vec2(x - box.origin.x, middle - (box.origin.y + box.size.height / 2)));
        end = x + box.size.width;
        x = end + _gap;
    }
    return end;
}

float NvIndicator::calculateSize() {
    // A zero length leaves the items untouched and makes the scroll range negative for a view with
    // any width.
    if (_fixedLocation) return 0;
    const eng::Size& size = getContentSize();
    int visible = 0;
    for (const eng::RefPtr<eng::Node>& item : _items) visible += item->isVisible() ? 1 : 0;
    if (_autoFill || _itemWidth > 0) {
        float w = _itemWidth;
        // A positive item width wins over auto fill. Otherwise a strip of 340 with paddings of 10,
        // gaps of 10 and 3 visible items gives each (340 - 20 - 20) / 3 = 100. The test for
        // visible items avoids dividing by zero.
        if (w <= 0) w = visible ? (size.width - _paddingStart - _paddingEnd - (visible - 1) * _gap) / visible : 0;
        for (const eng::RefPtr<eng::Node>& item : _items)
            if (item->isVisible()) item->setContentSize(eng::Size(std::max(w, 0.f), size.height));
    }
    _contentLength = placeItems(_paddingStart) + _paddingEnd;
    if (_alignCenter && _contentLength < size.width) {
        // The paddings are added back so that the items alone are centred. In a strip of 400 with
        // paddings of 20 and 10, one item of 100 has a content length of 130, starts at (400 - 130
        // + 30) / 2 = 150 and ends at 250. The start never falls below the leading padding.
        placeItems(std::max(_paddingStart, (size.width - _contentLength + _paddingStart + _paddingEnd) / 2));
        // Reporting the full width makes the scroll range zero.
        return size.width;
    }
    return _contentLength;
}

void NvIndicator::prepareRefresh() {
    if (_state == Ready) return;
    // Set before measuring, so a nested call does not measure again.
    _state = Ready;
    const float size = calculateSize();
    const eng::Size& view = getContentSize();
    _content->setContentSize(eng::Size(size, view.height));
    setup(size - view.width, view.width * kBounceShare);
}

// --- focus --------------------------------------------------------------------------------------------------

void NvIndicator::globalClick(NvTouch* sender) {
    // A sender that is no node, or not one of the items, yields -1 and is ignored.
    int index = indexOf(dynamic_cast<eng::Node*>(sender));
    if (index < 0) return;
    if (!_fixedSelection)
        setFocusIndex(index, true);
    else if (_tabListener)
        _tabListener->onFocusChanged(index, this, false);
}

void NvIndicator::setFocusIndex(int index, bool fromUser) {
    prepareRefresh();
    // Returning on an unchanged index also ends the loop with a linked page view: a page turned by
    // this focus change may be reported back through onPageChanged, and stops here.
    if (index < 0 || index >= getItemCount() || index == _focusedIndex) return;
    // Stored before the tabs and the listener are told, so that calls coming back from them see
    // the new focus.
    _focusedIndex = index;
    for (int i = 0; i < getItemCount(); ++i)
        if (auto* tab = dynamic_cast<NvIndicatorImpl*>(_items[i].get())) tab->onFocus(i == index, index - i);
    eng::Rect box = _items[index]->getBoundingBox();
    // Aims the tab's centre at the middle of the strip: a tab from 300 to 400 in a width of 320
    // asks for 350 - 160 = 190.
    setOffset(box.origin.x + box.size.width / 2 - getContentSize().width / 2, true);
    if (_tabListener) _tabListener->onFocusChanged(index, this, fromUser);
}

void NvIndicator::onPageChanged(int page) {
    setFocusIndex(page, false);
    if (_pageIndicator) _pageIndicator->onPageChanged(page);
}

void NvIndicator::onPageScrollChanged(int page, float fraction) {
    if (_pageIndicator) _pageIndicator->onPageScrollChanged(page, fraction);
}

void NvIndicator::onPageCountChanged(int count) {
    if (_pageIndicator) _pageIndicator->onPageCountChanged(count);
}

void NvIndicator::onFocusChanged(int index, NvIndicator*, bool) {
    if (_pageView) _pageView->scrollToPage(index, true);
}

NvIndicator* NvIndicator::setNvPageView(NvPageView* view) {
    _pageView = view;
    if (view) view->setIndicator(this);
    // Replaces any tab listener set earlier, including the one given to create. Setting another
    // one afterwards stops focus changes from turning pages.
    setTabListener(this);
    return this;
}

NvIndicator* NvIndicator::addBackground(NvScale9Sprite* background) {
    // A second background is ignored and the first one stays.
    if (_background || !background) return this;
    _background = background;
    // The negative order draws it behind the content.
    addChild(background, -1);
    background->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    background->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    setAlignCenter(true);
    return this;
}

NvIndicator* NvIndicator::modifyBackground(float height, float fitExtra, float scrollExtra) {
    if (!_background) return this;
    // Brings _contentLength up to date before it is used for the width.
    prepareRefresh();
    // While the strip can be dragged the background spans the view, otherwise just the tabs: a
    // content length of 200 with a fitExtra of 10 gives 220.
    float width = canDrag() ? getContentSize().width + 2 * scrollExtra : _contentLength + 2 * fitExtra;
    _background->setContentSize(eng::Size(width, height));
    _background->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    return this;
}

/*
 * Turns an adapter's items into rows of nodes and keeps nodes only for the rows that overlap the
 * scroll window. Setters merely raise a pending state; prepareRefresh later releases nodes if
 * asked, measures through calculateSize and hands the scroll range to the base. updateContent then
 * finds the visible rows from the offset, drops nodes whose row left, asks the adapter for missing
 * ones and places them. A node's tag holds its row, and the lookups here depend on that. Paged
 * mode uses the same path but settles on whole pages and reports them to the indicator.
 */
#include "widgets/NvGridView.h"

#include <algorithm>
#include <cmath>

#include "widgets/NvGridAdapter.h"
#include "widgets/NvIndicatorAdapter.h"
#include "widgets/NvScrollListener.h"

namespace {

// Bounds the column count when an adapter's cell width is absurdly small.
constexpr float kMaxColumns = 10000.f;

}  // namespace

NvGridView* NvGridView::create(NvGridAdapter* adapter, const eng::Size& size) {
    auto* grid = new NvGridView();
    if (!eng::created(grid, grid->init())) return nullptr;
    grid->setAdapter(adapter);
    grid->setContentSize(size);
    return grid;
}

void NvGridView::changed(int state) {
    // The state only rises, so a light request such as Measure cannot cancel a pending
    // DestroyItems.
    if (state > _state) _state = state;
}

NvGridView* NvGridView::setCenterGroup(bool center) {
    _centerGroup = center;
    changed(Measure);
    return this;
}

NvGridView* NvGridView::setCenterItem(bool center) {
    _centerItem = center;
    changed(Measure);
    return this;
}

NvGridView* NvGridView::setAdapter(NvGridAdapter* adapter) {
    _adapter = adapter;
    changed(DestroyItems);
    return this;
}

NvGridView* NvGridView::setIndicator(NvPageIndicator* indicator) {
    _indicator = indicator;
    return this;
}

NvGridView* NvGridView::setFillSpace(bool fill) {
    _fillSpace = fill;
    changed(Measure);
    return this;
}

NvGridView* NvGridView::setItemPad(float across, float along) {
    _gapAcross = across;
    _gapAlong = along;
    changed(Measure);
    return this;
}

NvGridView* NvGridView::setPadding(float top, float right, float bottom, float left) {
    _paddingTop = top;
    _paddingRight = right;
    _paddingBottom = bottom;
    _paddingLeft = left;
    changed(Measure);
    return this;
}

NvGridView* NvGridView::setSegment(int rows) {
    _rowsPerPage = std::max(rows, 0);
    _paged = _rowsPerPage > 0;
    changed(Measure);
    return this;
}

int NvGridView::itemCount() const { return _adapter ? std::max(_adapter->getItemCount(), 0) : 0; }

// Negative extents from an adapter count as 0, so rows never run backwards.
float NvGridView::rowHeight(int row) const {
    // Needs an adapter; callers get here only after finding at least one row.
    return std::max(_paged ? _adapter->getRowHeight() : _adapter->getGroupHeight(row), 0.f);
}

float NvGridView::calculateSize() {
    const int n = itemCount();
    _columns = _groups = _pageCount = 0;
    if (n == 0) return 0;
    const eng::Size& view = getContentSize();
    const float across = (_horizontal ? view.height : view.width) - _paddingRight - _paddingLeft;
    // A cell is narrowed if necessary to leave one gap on either side of it.
    _cellWidth = std::min(_adapter->getItemWidth(), across - 2 * _gapAcross);
    // A view narrower than one cell still shows one column.
    const float fit = across / (_cellWidth + _gapAcross);
    // The cap is applied before the cast, so a huge or infinite quotient still fits an int. With
    // 320 across, cells of 100 and a gap of 10, fit is 2.9 and gives 2 columns.
    _columns = fit >= 1.f ? static_cast<int>(std::min(fit, kMaxColumns)) : 1;
    // Filling spreads the spare space evenly: 320 across with 2 cells of 100 leaves 120 for 3
    // gaps, so the step is 140. The start below becomes 20 and the centres 90 and 230, which puts
    // 40 at both edges and between the cells.
    if (_fillSpace || _columns == 1)
        _stepAcross = _cellWidth + (across - _columns * _cellWidth) / (_columns + 1);
    else
        _stepAcross = _cellWidth + _gapAcross;
    _startAcross = _paddingLeft + (across - _stepAcross * _columns) / 2;
    // Rounds up, so 7 items in 2 columns make 4 rows.
    _groups = (n + _columns - 1) / _columns;
    // A single row may hold fewer items than columns; this centres the items present instead of
    // the full set of columns.
    if (_groups == 1 && _centerItem) _startAcross = _paddingLeft + (across - _stepAcross * n) / 2;
    if (_paged) {
        _pageLength = static_cast<int>(getViewLength());
        // Paged mode replaces the gap along the axis with an even share of the page. A page of 400
        // with 3 rows of 100 gets gaps of 25, one before each row and one after the last.
        _gapAlong = std::max((_pageLength - _rowsPerPage * rowHeight(0)) / (_rowsPerPage + 1), 0.f);
        _pageCount = (_groups + _rowsPerPage - 1) / _rowsPerPage;
        return static_cast<float>(_pageLength) * _pageCount;
    }
    float size = (_groups - 1) * _gapAlong + _paddingTop + _paddingBottom;
    for (int row = 0; row < _groups; ++row) size += rowHeight(row);
    return size;
}

void NvGridView::prepareRefresh() {
    if (_state == Ready) return;
    if (_state == PoolItems) releaseItems(false);
    if (_state == DestroyItems) {
        releaseItems(true);
        emptyPool();
    }
    // Cleared before measuring, so a nested call returns at once and a change made meanwhile stays
    // pending for the next refresh.
    _state = Ready;
    _size = std::trunc(calculateSize());
    const eng::Size& view = getContentSize();
    _content->setContentSize(_horizontal ? eng::Size(_size, view.height) : eng::Size(view.width, _size));
    const float length = getViewLength();
    // The range is negative when the content is shorter than the view.
    setup(_size - length, length / 3);
    if (_paged && _indicator) _indicator->onPageCountChanged(_pageCount);
}

float NvGridView::firstRowStart() const {
    float start = _paddingTop;
    const float free = getViewLength() - _size;
    // A content of 300 in a view of 400 starts 50 further in.
    if (_centerGroup && free > 0) start += free / 2;
    return start;
}

float NvGridView::acrossAt(int column) const { return _startAcross + (column + 0.5f) * _stepAcross; }

void NvGridView::placeAcross(eng::Node* node, int column) const {
    float at = acrossAt(column);
    if (_horizontal)
        node->setPositionY(at);
    else
        node->setPositionX(at);
}

void NvGridView::placeAlong(eng::Node* node, float centre) const {
    // Rows are counted from the top but y grows upward, so a centre 50 down a content 1000 high
    // lies at y 950.
    if (_horizontal)
        node->setPositionX(centre);
    else
        node->setPositionY(_content->getContentSize().height - centre);
}

void NvGridView::updateContent() {
    NvScrollView::updateContent();
    // Both bounds are exclusive: _itemFrom is the last row wholly before the window and _itemTo
    // the first wholly after it. With rows of 100, no gaps and a window from 250 to 550, they
    // become 1 and 6, and rows 2 to 5 fill _centres at indices 0 to 3.
    _itemFrom = -1;
    _itemTo = _groups;
    if (_groups == 0 || !_adapter) {
        releaseItems(false);
        return;
    }
    const float windowStart = _offset, windowEnd = _offset + getViewLength();
    _centres.clear();
    float cursor = firstRowStart();
    for (int row = 0; row < _groups; ++row) {
        // Each page opens with its own gap; together with the gap after its last row this makes
        // the rows add up to one page length.
        if (_paged && row % _rowsPerPage == 0) cursor += _gapAlong;
        const float height = rowHeight(row);
        if (cursor + height <= windowStart) {
            _itemFrom = row;
        } else if (cursor >= windowEnd) {
            _itemTo = row;
            break;
        } else {
            _centres.push_back(cursor + height / 2);
        }
        cursor += height + _gapAlong;
    }

    _built.assign(_centres.size(), 0);
    // A copy, because onRemoveItem changes _items during the loop; its references also keep the
    // nodes alive until the end.
    std::vector<eng::RefPtr<eng::Node>> items = _items;
    for (const eng::RefPtr<eng::Node>& node : items) {
        int row = node->getTag();
        if (isShowing(row)) {
            // One surviving node marks the whole row as built, so an item the adapter answered
            // with null is not asked for again while that row stays.
            _built[row - _itemFrom - 1] = 1;
            _adapter->onItemShown(node.get(), row, false);
        } else {
            onRemoveItem(node.get());
        }
    }

    const int n = itemCount();
    for (int row = _itemFrom + 1; row < _itemTo; ++row) {
        if (_built[row - _itemFrom - 1]) continue;
        for (int column = 0; column < _columns && row * _columns + column < n; ++column) {
            const int index = row * _columns + column;
            eng::Node* node = _adapter->getItemView(index, lastPooled());
            if (!node) continue;
            onAddItem(node, -1);
            node->setTag(row);
            placeAcross(node, column);
            _adapter->onItemShown(node, index, true);
        }
    }
    // Kept nodes are placed again too, since row heights, gaps or the content height may have
    // changed.
    for (const eng::RefPtr<eng::Node>& node : _items) placeAlong(node.get(), _centres[node->getTag() - _itemFrom - 1]);

    if (_paged && _pageLength > 0) {
        // The page is the one under the middle of the view. With pages of 400 and an offset of 300
        // the middle is 500, so the page is 1 and the reported fraction (600 - 500) / 400 = 0.25,
        // positive while that page's centre is still ahead.
        const float p = static_cast<float>(_pageLength), centre = _offset + p / 2;
        _currentPage = static_cast<int>(centre / p);
        if (_indicator) _indicator->onPageScrollChanged(_currentPage, ((_currentPage + 0.5f) * p - centre) / p);
    }
}

void NvGridView::refresh() {
    if (_paged)
        settleStep();
    else
        NvScrollView::refresh();
}

void NvGridView::onDown() {
    NvScrollView::onDown();
    _downPage = _currentPage;
}

void NvGridView::onUp(bool cancelled) {
    if (!_paged) {
        NvScrollView::onUp(cancelled);
        return;
    }
    // Without a drag there is nothing to snap, and the listener hears no release.
    if (!_drag) return;
    _drag = false;
    if (_listener) _listener->onRelease(cancelled);
    const float p = static_cast<float>(_pageLength);
    scrollToPage(snapPage(getVelocity(), _currentPage, _downPage, _offset + p / 2, p), true);
}

void NvGridView::scrollToPage(int page, bool animate) {
    // Measures first, so that the page count used for clamping is current; it is 0 outside paged
    // mode, which ends the call.
    prepareRefresh();
    if (_pageCount <= 0) return;
    page = std::min(std::max(page, 0), _pageCount - 1);
    setOffset((page + 0.5f) * _pageLength - static_cast<float>(_pageLength / 2), animate);
    if (_indicator) _indicator->onPageChanged(page);
}

void NvGridView::scrollToGroup(int index, bool animate) {
    prepareRefresh();
    // No columns means no items, and the division below would fail.
    if (_columns == 0) return;
    if (_paged) {
        // Item 13 with 2 columns and 3 rows per page is in row 6, hence page 2.
        scrollToPage(index / _columns / _rowsPerPage, animate);
        return;
    }
    if (index < 0 || index >= _groups) return;
    float before = 0;
    for (int row = 0; row < index; ++row) before += rowHeight(row) + _gapAlong;
    // Brings the row's centre to the middle of the view: row 3 with heights of 100, gaps of 10 and
    // a view of 300 gives 330 + 50 - 150 = 230.
    setOffset(firstRowStart() + before + rowHeight(index) / 2 - getViewLength() / 2, animate);
}

// Nodes are tagged by row; the column is told apart by the place across the axis it was given.
eng::Node* NvGridView::nodeAt(int index) const {
    // Comparing floats exactly works because placeAcross stored the result of this same
    // calculation.
    const float want = acrossAt(index % _columns);
    for (const eng::RefPtr<eng::Node>& node : _items) {
        float at = _horizontal ? node->getPositionY() : node->getPositionX();
        if (node->getTag() == index / _columns && at == want) return node.get();
    }
    return nullptr;
}

void NvGridView::updateItemAt(int index) {
    prepareRefresh();
    if (_columns == 0 || index < 0 || index >= itemCount() || !isShowing(index / _columns)) return;
    eng::Node* old = nodeAt(index);
    if (!old) return;
    // Keeps the old node alive through the adapter call and until its tag and position have been
    // copied.
    eng::RefPtr<eng::Node> keep(old);
    eng::Node* node = _adapter->getItemView(index, old);
    if (!node || node == old) return;
    onAddItem(node, -1);
    // The replacement must take over row and place, because updateContent finds its centre by the
    // tag and nodeAt finds the column by the position.
    node->setTag(old->getTag());
    node->setPosition(old->getPosition());
    onRemoveItem(old);
}

// Items from an NvGridAdapter laid out in rows (groups) of equal cells along a vertical or horizontal scroll
// axis. Only rows in view have nodes; rows that leave are pooled and offered back for new items. Optionally
// snaps by pages of a fixed number of rows and reports pages to an indicator. Main thread only.
#pragma once

#include <vector>

#include "widgets/NvScrollView.h"

class NvGridAdapter;
class NvPageIndicator;

class NvGridView : public NvScrollView {
public:
    static NvGridView* create(NvGridAdapter* adapter, const eng::Size& size);

    // The content length along the axis; also fixes columns, steps and (paged) pages.
    virtual float calculateSize();
    void refresh() override;
    void onDown() override;
    void onUp(bool cancelled) override;
    virtual NvGridView* setCenterGroup(bool center);
    virtual NvGridView* setCenterItem(bool center);
    virtual int getCurrentPage() { return _currentPage; }
    virtual int getPageCount() { return _pageCount; }
    virtual NvGridAdapter* getAdapter() { return _adapter; }
    // A new adapter's items replace every node, pooled ones included.
    virtual NvGridView* setAdapter(NvGridAdapter* adapter);
    virtual NvPageIndicator* getIndicator() { return _indicator; }
    virtual NvGridView* setIndicator(NvPageIndicator* indicator);
    virtual NvGridView* setFillSpace(bool fill);
    void updateContent() override;
    void prepareRefresh() override;
    // Offers the item's node to the adapter again.
    void updateItemAt(int index) override;

    NvGridView* setItemPad(float across, float along);
    NvGridView* setPadding(float all) { return setPadding(all, all, all, all); }
    NvGridView* setPadding(float top, float right, float bottom, float left);
    // Rows per page; turns paged mode on (0 turns it off).
    NvGridView* setSegment(int rows);
    bool isSegment() const { return _paged; }
    void scrollToPage(int page, bool animate);
    // Scrolling: centres row `index`; paged: goes to the page of item `index`.
    void scrollToGroup(int index, bool animate);

    int getColumns() const { return _columns; }
    int getGroups() const { return _groups; }
    float getStepAcross() const { return _stepAcross; }
    float getStartAcross() const { return _startAcross; }
    float getCellWidth() const { return _cellWidth; }
    float getGapAlong() const { return _gapAlong; }
    int getPageLength() const { return _pageLength; }

protected:
    NvGridView() = default;

private:
    void changed(int state);
    int itemCount() const;
    float rowHeight(int row) const;
    // Where the first row starts along the axis.
    float firstRowStart() const;
    float acrossAt(int column) const;
    void placeAcross(eng::Node* node, int column) const;
    void placeAlong(eng::Node* node, float centre) const;
    eng::Node* nodeAt(int index) const;

    int _downPage = 0;
    int _pageLength = 0;
    float _gapAcross = 0, _gapAlong = 0;
    float _startAcross = 0;
    int _columns = 0;
    int _groups = 0;
    int _rowsPerPage = 0;
    float _stepAcross = 0;
    float _cellWidth = 0;
    float _paddingTop = 0, _paddingRight = 0, _paddingBottom = 0, _paddingLeft = 0;
    bool _paged = false;
    bool _centerGroup = false;
    bool _centerItem = false;
    int _currentPage = 0, _pageCount = 0;
    NvGridAdapter* _adapter = nullptr;
    NvPageIndicator* _indicator = nullptr;
    bool _fillSpace = true;
    float _size = 0;
    // Centres of the rows in view, by row - (item from + 1); kept between frames to spare allocations.
    std::vector<float> _centres;
    std::vector<char> _built;
};

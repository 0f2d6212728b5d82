// A horizontal strip of tab items (usually buttons) that keeps the focused tab centred. Tapping a tab
// focuses it; linked to a page view it follows the pages and turns them. Items may implement
// NvIndicatorImpl to hear focus changes. Main thread only.
#pragma once

#include "widgets/NvIndicatorAdapter.h"
#include "widgets/NvScrollView.h"

class NvPageView;
class NvScale9Sprite;

class NvIndicator : public NvScrollView, public NvPageIndicator, public NvIndicatorListener {
public:
    static NvIndicator* create(const eng::Size& size, NvIndicatorListener* tabListener);

    bool init() override;
    // Sizes and places the visible items; returns the content length.
    virtual float calculateSize();
    void globalClick(NvTouch* sender) override;
    virtual NvPageIndicator* getIndicator() { return _pageIndicator; }
    // Hears the page reports after this indicator.
    virtual NvIndicator* setIndicator(NvPageIndicator* indicator);
    virtual bool getAutoFill() { return _autoFill; }
    virtual NvIndicator* setAutoFill(bool autoFill);
    virtual bool getFixedLocation() { return _fixedLocation; }
    // Items stay where the caller put them.
    virtual NvIndicator* setFixedLocation(bool fixed);
    virtual float getItemWidth() { return _itemWidth; }
    // A positive width is given to every item; a negative one shares the width out.
    virtual NvIndicator* setItemWidth(float width);
    virtual bool getAlignCenter() { return _alignCenter; }
    virtual NvIndicator* setAlignCenter(bool center);
    virtual bool getFixedSelection() { return _fixedSelection; }
    // Taps only report to the tab listener and leave the focus alone.
    virtual NvIndicator* setFixedSelection(bool fixed);
    virtual NvIndicatorListener* getTabListener() { return _tabListener; }
    virtual NvIndicator* setTabListener(NvIndicatorListener* listener);
    virtual void setFocusIndex(int index, bool fromUser);
    void onPageChanged(int page) override;
    void onPageScrollChanged(int page, float fraction) override;
    void onPageCountChanged(int count) override;
    // As its own tab listener: turns the linked page view.
    void onFocusChanged(int index, NvIndicator* indicator, bool fromUser) override;
    void prepareRefresh() override;

    // -1 appends. Buttons report their clicks to the indicator.
    NvIndicator* addItem(eng::Node* item, int index);
    NvIndicator* removeItem(int index);
    NvIndicator* removeItem(eng::Node* item);
    NvIndicator* clearItem();
    eng::Node* getItemAt(int index) const;
    // The item whose user object is `object`.
    eng::Node* getItemByObject(eng::Ref* object) const;
    int getItemCount() const { return static_cast<int>(_items.size()); }
    int getFocusedIndex() const { return _focusedIndex; }
    // The item's centre in the indicator's space.
    eng::Vec2 getPositionOf(int index);
    NvIndicator* setPadding(float start, float gap, float end);
    // Links both ways: the page view reports here and this indicator turns it.
    NvIndicator* setNvPageView(NvPageView* view);
    NvPageView* getNvPageView() const { return _pageView; }
    // Once: a background behind the tabs, which turns align center on.
    NvIndicator* addBackground(NvScale9Sprite* background);
    NvIndicator* modifyBackground(float height, float fitExtra, float scrollExtra);
    float getContentLength() const { return _contentLength; }

protected:
    NvIndicator() = default;

private:
    int indexOf(eng::Node* item) const;
    // Places the visible items left to right from `start`; returns where the last one ends.
    float placeItems(float start);

    NvPageView* _pageView = nullptr;
    int _focusedIndex = -1;
    float _paddingStart = 0, _gap = 0, _paddingEnd = 0;
    NvScale9Sprite* _background = nullptr;
    float _contentLength = 0;
    NvPageIndicator* _pageIndicator = nullptr;
    bool _autoFill = false;
    bool _fixedLocation = false;
    float _itemWidth = -1;
    bool _alignCenter = false;
    bool _fixedSelection = false;
    NvIndicatorListener* _tabListener = nullptr;
};

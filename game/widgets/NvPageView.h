// One page at a time from an NvPageAdapter, side by side horizontally; snaps to a page on release (one page
// per fling) and reports pages to an indicator. Pages leaving the view are pooled when the adapter allows.
// Main thread only.
#pragma once

#include "widgets/NvScrollView.h"

class NvPageAdapter;
class NvPageIndicator;

class NvPageView : public NvScrollView {
public:
    static NvPageView* create(NvPageAdapter* adapter, const eng::Size& size);

    bool init() override;
    void refresh() override;
    void onDown() override;
    void onUp(bool cancelled) override;
    virtual NvPageIndicator* getIndicator() { return _indicator; }
    virtual NvPageView* setIndicator(NvPageIndicator* indicator);
    virtual NvPageAdapter* getAdapter() { return _adapter; }
    virtual NvPageView* setAdapter(NvPageAdapter* adapter);
    // The page width, or the view's width when it is 0.
    virtual float getPageWidth();
    virtual NvPageView* setPageWidth(float width);
    void prepareRefresh() override;
    void updateContent() override;
    void updateItemAt(int index) override;

    void scrollToPage(int index, bool animate);
    // The page node in view with that index, or null.
    eng::Node* getItemAt(int index) const;
    int getCurrentIndex() const { return _currentIndex; }
    int getPageCount() const { return _pageCount; }

protected:
    NvPageView() = default;

private:
    // Pools the page when the adapter allows, else destroys it.
    void dropPage(eng::Node* node);

    int _downIndex = 0;
    int _currentIndex = 0;
    int _pageCount = 0;
    NvPageIndicator* _indicator = nullptr;
    NvPageAdapter* _adapter = nullptr;
    float _pageWidth = 0;
};

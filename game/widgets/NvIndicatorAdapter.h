// The interfaces through which page views and indicators talk: page reports (NvPageIndicator), tab focus
// reports (NvIndicatorListener) and the focus hook of tab item nodes (NvIndicatorImpl). Main thread only.
#pragma once

class NvIndicator;

class NvPageIndicator {
public:
    virtual ~NvPageIndicator() = default;
    virtual void onPageChanged(int page) = 0;
    // `fraction`: how far the page's centre lies past the view's centre, in pages.
    virtual void onPageScrollChanged(int page, float fraction) = 0;
    virtual void onPageCountChanged(int count) {}
};

class NvIndicatorListener {
public:
    virtual ~NvIndicatorListener() = default;
    virtual void onFocusChanged(int index, NvIndicator* indicator, bool fromUser) = 0;
};

class NvIndicatorImpl {
public:
    virtual ~NvIndicatorImpl() = default;
    // `distance` = focused index - this item's index.
    virtual void onFocus(bool focused, int distance) = 0;
};

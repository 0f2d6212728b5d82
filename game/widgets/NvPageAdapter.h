// What a page view asks of the application: the page count, a node per page (null shows nothing), and
// whether a page node may be pooled and offered again. Main thread only.
#pragma once

namespace eng {
class Node;
}

class NvPageAdapter {
public:
    virtual ~NvPageAdapter() = default;
    virtual int getPageCount() = 0;
    // `reusable` is a pooled page node, or null.
    virtual eng::Node* getPageView(int index, eng::Node* reusable) = 0;
    // Whether a page node leaving the view may be pooled; otherwise it is destroyed.
    virtual bool isReusable(eng::Node* node) { return true; }
    // Whether a pooled node may be offered when building page `index`.
    virtual bool canReuseFor(int index) { return true; }
};

// A window onto a content group longer than the view along one axis: drags, flings and rubber-band pulls
// through the NvCalculator model, optional scissor clipping, arbitration with nested views of the other
// orientation, a scroll bar, and the pool of item nodes that grids and page views recycle. Main thread only.
#pragma once

#include <vector>

#include "eng/base/Ref.h"
#include "widgets/NvCalculator.h"
#include "widgets/NvTouchGroup.h"

class NvScrollBar;

class NvScrollView : public NvTouchGroup, public NvCalculator {
public:
    // 0 up to date; 1 re-measure; 2 pool the items in use, then re-measure; 3 destroy them, then re-measure.
    enum State { Ready = 0, Measure = 1, PoolItems = 2, DestroyItems = 3 };

    static NvScrollView* create(const eng::Size& size, float contentLength, bool vertical);
    // `content` becomes the scrolled group; its height (vertical) or width is the content length.
    static NvScrollView* create(const eng::Size& size, NvTouchGroup* content, bool vertical);

    bool init() override;
    void updateContent() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;
    virtual float getDragThresHold() { return _dragThreshold; }
    virtual NvScrollView* setDragThresHold(float threshold);
    // With a scroll bar the listener is chained behind it.
    NvScrollView* setListener(NvScrollListener* listener) override;
    // Re-reads the content length when the state asks for it.
    virtual void prepareRefresh();
    virtual bool getClipable() { return _clipable; }
    virtual NvScrollView* setClipable(bool clipable);
    virtual NvScrollView* setHorizontal(bool horizontal);
    virtual NvScrollView* setReuse(bool reuse);
    virtual NvScrollView* setPreferContent(bool prefer);
    virtual void updateItemAt(int index) {}

    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

    void setInnerSize(float length);
    const eng::Size& getInnerSize() const;
    void setState(int state) { _state = state; }
    int getState() const { return _state; }
    // Clipping and pulling past the ends only when the content overflows (strict) or can be dragged.
    void detectClip(bool strict);
    void setScrollBar(NvScrollBar* bar);
    NvScrollBar* getScrollBar() const { return _scrollBar; }
    bool isShowing(int index) const { return _itemFrom < index && index < _itemTo; }
    NvTouchGroup* getContent() const { return _content; }
    const std::vector<eng::RefPtr<eng::Node>>& getContents() const { return _items; }
    size_t getPoolSize() const { return _pool.size(); }
    int getItemFrom() const { return _itemFrom; }
    int getItemTo() const { return _itemTo; }
    bool isHorizontal() const { return _horizontal; }
    bool isReuse() const { return _reuse; }
    bool isPreferContent() const { return _preferContent; }
    // The view's extent along its axis.
    float getViewLength() const;

protected:
    NvScrollView() = default;

    // Item bookkeeping: in use (shown, a child of the content), pooled (hidden, still a child) or destroyed.
    void onAddItem(eng::Node* node, int index);
    void onRemoveItem(eng::Node* node);
    void onDestroyItem(eng::Node* node, bool remove);
    // Pools or destroys every item in use.
    void releaseItems(bool destroy);
    // The last pooled node, offered for reuse; null when the pool is empty.
    eng::Node* lastPooled() const { return _pool.empty() ? nullptr : _pool.back().get(); }
    void emptyPool();

    NvTouchGroup* _content = nullptr;
    std::vector<eng::RefPtr<eng::Node>> _items;
    std::vector<eng::RefPtr<eng::Node>> _pool;
    int _itemFrom = -1, _itemTo = -1;
    int _state = PoolItems;
    bool _horizontal = false;
    bool _reuse = true;

private:
    bool needCheckDrag() const;
    bool insideView(eng::Touch* touch) const;
    // Cancels the child's hold on the touch.
    void cancelChild(eng::Touch* touch);

    eng::Vec2 _touchStart;
    bool _checkDrag = false;
    NvScrollBar* _scrollBar = nullptr;
    float _dragThreshold = 0;
    bool _clipable = false;
    bool _preferContent = false;
};

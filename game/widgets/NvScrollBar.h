// A draggable bar that mirrors a scroll view's position: a nine-slice track, a thumb sized to the visible
// share of the content, fading out a second after the gesture, and dragging the thumb scrolls the view.
// Runs along its own x axis (rotate it for a vertical view). Main thread only.
#pragma once

#include <string>

#include "eng/scene/Node.h"
#include "touch/NvTouch.h"
#include "widgets/NvScrollListener.h"

class NvScrollView;

class NvScrollBar : public eng::Node, public NvTouch, public NvScrollListener {
public:
    static constexpr float kHideDelay = 1.f;
    static constexpr float kFadeTime = 0.5f;

    // `thumb` may be any node; a nine-slice thumb is stretched to the visible share.
    static NvScrollBar* create(const std::string& trackImage, const eng::Size& size, eng::Node* thumb, float margin);

    void onScrollChanged(bool atRest) override;
    void onPress() override;
    void onDrag() override;
    void onRelease(bool cancelled) override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;
    void onSizeChanged() override;
    virtual NvScrollBar* setCanFade(bool canFade);
    virtual NvScrollListener* getListener() { return _listener; }
    // Hears everything the view reports, after the bar.
    virtual NvScrollBar* setListener(NvScrollListener* listener);

    void setScrollView(NvScrollView* view);
    NvScrollView* getScrollView() const { return _view; }
    eng::Node* getThumb() const { return _thumb; }
    eng::Node* getTrack() const { return _track; }
    bool isShowing() const { return _showing; }
    bool isDragging() const { return _dragging; }
    float getThumbMinX() const { return _thumbMinX; }
    float getThumbMaxX() const { return _thumbMaxX; }

protected:
    NvScrollBar() = default;

private:
    using eng::Node::init;
    bool init(const std::string& trackImage, const eng::Size& size, eng::Node* thumb, float margin);
    void fade(bool show, float delay);
    float clampThumb(float x) const;
    // The view offset that puts the thumb's centre at `x`.
    float offsetFor(float x) const;
    void endDrag();

    eng::Node* _track = nullptr;
    eng::Node* _thumb = nullptr;
    NvScrollView* _view = nullptr;
    bool _dragging = false;
    float _touchStartX = 0, _thumbStartX = 0;
    float _margin = 0;
    float _dragStartOffset = 0;
    float _thumbMinX = 0, _thumbMaxX = 0;
    float _thumbMinLength = 0;
    bool _showing = false;
    bool _thumbResizable = false;
    bool _canFade = true;
    NvScrollListener* _listener = nullptr;
};

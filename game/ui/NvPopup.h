// A modal panel shown over the current screen: show and hide sequences with their effects and hooks, the
// dimming cloud's opacity and colour, single-task and fixed-order placement, back-key and outside-touch
// dismissal, and drawing that the screen can switch off. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "widgets/NvTouchGroup.h"

class NvScreen;
class Obj;
class NvEvent;

class NvPopup : public NvTouchGroup {
public:
    using Callback = std::function<void()>;
    using Effect = std::function<void(NvPopup*)>;

    // Positioned at the screen centre; contents are laid out around its origin.
    static NvPopup* create();

    // Whether the touch, in node space, lies in the bound.
    virtual bool contain(eng::Touch* touch);
    virtual void preHide() {}
    virtual void preShow() {}
    // The popup is being shown on another screen than last time.
    virtual void onScreenChanged() {}

    virtual bool getCanBack() { return _canBack; }
    virtual NvPopup* setCanBack(bool canBack);
    virtual bool getCanDismiss() { return _canDismiss; }
    virtual NvPopup* setCanDismiss(bool canDismiss);
    virtual bool getHideBelow() { return _hideBelow; }
    virtual NvPopup* setHideBelow(bool hideBelow);
    virtual bool getCanDraw() { return _canDraw; }
    virtual NvPopup* setCanDraw(bool canDraw);
    virtual int getSingleTaskID() { return _singleTaskID; }
    virtual NvPopup* setSingleTaskID(int id);
    virtual const eng::Rect& getBound() { return _bound; }
    virtual NvPopup* setBound(const eng::Rect& bound);
    virtual const Callback& getOnShow() { return _onShowCallback; }
    virtual NvPopup* setOnShow(Callback callback);
    virtual const Callback& getOnHide() { return _onHideCallback; }
    virtual NvPopup* setOnHide(Callback callback);
    virtual const Callback& getPreShow() { return _preShowCallback; }
    virtual NvPopup* setPreShow(Callback callback);
    virtual const Callback& getPreHide() { return _preHideCallback; }
    virtual NvPopup* setPreHide(Callback callback);
    virtual int getCloudOpacity() { return _cloudOpacity; }
    // 0 means no dimming under this popup.
    virtual NvPopup* setCloudOpacity(int opacity);
    virtual int getCloudColor() { return _cloudColor; }
    virtual NvPopup* setCloudColor(int rgb);
    virtual int getFixedOrder() { return _fixedOrder; }
    // Non-zero: the local z to use instead of the automatic one.
    virtual NvPopup* setFixedOrder(int order);

    // Application events (negative types) and network responses offered to open popups first.
    virtual bool onEvent(NvEvent* event) { return false; }
    virtual bool onNetworkEvent(int ok, int type, Obj* body) { return false; }
    virtual void onShow() {}
    virtual void onHide() {}
    virtual void show();
    virtual void hide();
    // hide() when the back key may close it.
    virtual void goBack();
    // Always takes the touch: an open popup is modal.
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    virtual bool backPressed(bool alsoScreen);

    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

    bool isShowing() const { return _showing; }
    bool isInUse() const { return _inUse; }
    NvScreen* getHostScreen() const { return _hostScreen; }
    float getHideDelay() const { return _hideDelay; }
    NvPopup* setHideDelay(float seconds);
    NvPopup* setTransitionEffect(Effect show, Effect hide);
    // Adds the node at z -1, takes its box as bound and size, and moves to the screen centre.
    NvPopup* setBackground(eng::Node* node);
    // A nine-slice picture of `size` when its width is not 0, else a plain picture.
    NvPopup* setBackground(const std::string& image, const eng::Size& size);
    // A button at z 10 that hides the popup, with a touch margin of 25 design units.
    NvButton* addCloseButton(const std::string& image, const eng::Vec2& position);

    static void defaultShowEffect(NvPopup* popup);
    static void defaultHideEffect(NvPopup* popup);

protected:
    NvPopup();
    void moveToScreenCentre();

    // Not retained: only compared with the next host.
    NvScreen* _hostScreen = nullptr;
    float _hideDelay = 0.05f;
    bool _showing = false;
    bool _inUse = false;
    bool _touchedOutside = false;
    Effect _showEffect = &NvPopup::defaultShowEffect;
    Effect _hideEffect = &NvPopup::defaultHideEffect;
    bool _canBack = true;
    bool _canDismiss = true;
    bool _hideBelow = false;
    bool _canDraw = true;
    int _singleTaskID = 0;
    eng::Rect _bound;
    Callback _onShowCallback, _onHideCallback, _preShowCallback, _preHideCallback;
    int _cloudOpacity = 100;
    int _cloudColor = 0;
    int _fixedOrder = 0;
};

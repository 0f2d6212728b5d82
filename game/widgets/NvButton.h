// A touchable node with up to three state images (normal, pressed, disabled), an optional caption and press
// feedback by image swap or tint. Clicks go through the current screen's click request unless in fast mode,
// or to a touch group as globalClick with the button's code. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "eng/base/Ref.h"
#include "eng/scene/Label.h"
#include "eng/scene/Node.h"
#include "widgets/NvImpl.h"
#include "widgets/NvPressable.h"

class NvTouchGroupImpl;

class NvButton : public eng::Node, public NvPressable<NvButton>, public NvImpl {
public:
    enum State { Normal = 0, Pressed = 1, Disabled = 2 };
    enum Effect { ImageSwap = 0, Tint = 1 };
    // Type bits.
    static constexpr int kTypePlain = 1;
    static constexpr int kTypeScale9 = 2;
    static constexpr int kTypeTintOnly = 4;
    // One state image, made into a node the first time it is shown.
    class NvImage : public eng::Ref {
    public:
        explicit NvImage(std::string name) : _name(std::move(name)) {}
        void onShow(NvButton* button, int type);
        void onHide();
        bool isShowing() const { return _node && _node->isVisible(); }
        void unload();
        void setContentSize(const eng::Size& size);
        const std::string& getName() const { return _name; }
        eng::Node* getNode() const { return _node; }

    private:
        std::string _name;
        bool _loaded = false;
        eng::Node* _node = nullptr;  // a child of the button
    };

    // An image-less touch area.
    static NvButton* create(const eng::Size& size);
    static NvButton* create(const std::string& normal, const std::string& pressed, eng::Label* label,
                            const eng::Vec2& labelPosition, const eng::Vec2& labelAnchor);
    // Nine-slice images stretched to `size`.
    static NvButton* create(const eng::Size& size, const std::string& normal, const std::string& pressed,
                            eng::Label* label, const eng::Vec2& labelPosition, const eng::Vec2& labelAnchor);
    // The same with a system-font caption of `text`.
    static NvButton* create(const eng::Size& size, const std::string& normal, const std::string& pressed,
                            const std::string& text, const std::string& fontName, float fontSize, int color,
                            const eng::Vec2& labelPosition, const eng::Vec2& labelAnchor);

    virtual float getCancelThres() { return _cancelThres; }
    // Points a touch may travel from where it began before the press is cancelled; 0 (or up to 1) disables it.
    virtual NvButton* setCancelThres(float threshold);
    using NvPressable<NvButton>::setOnClick;
    // Sets the code and reports clicks to the group's globalClick.
    NvButton* setOnClick(NvTouchGroupImpl* group, int code);

    // Replaces the image of `state`; it shows at the next ready() or state change.
    NvButton* setImage(const std::string& image, int state);
    NvImage* getImage(int state) const;
    // Unloads every image so each is made again, of the new kind, when next shown.
    NvButton* setType(int type);
    int getType() const { return _type; }
    // Shows the normal image, picks the feedback and applies the release look.
    NvButton* ready();
    NvButton* setLabel(eng::Label* label, const eng::Vec2& position, const eng::Vec2& anchor);
    eng::Label* getLabel() const { return _label; }
    NvButton* setText(const std::string& text);
    // A negative component is a fraction of the button's size: (-0.5, -0.5) centres the caption.
    void updateLabelPosition();
    NvButton* setFlip(bool x, bool y);
    bool isFlipX() const { return _flipX; }
    bool isFlipY() const { return _flipY; }
    // setEnable, then the grey look on the captions and pictures among the direct children when false.
    NvButton* setState(bool enabled);
    NvButton* setEffectType(int effect);
    int getEffectType() const { return _effect; }

    void changeImage(int state);
    void applyEffect(int state);

    void setContentSize(const eng::Size& size) override;
    void setEnable(bool enable) override;
    eng::Size layout() override { return getContentSize(); }

protected:
    NvButton();
    ~NvButton() override;

    // The pressed image (unless tint only), then the look of the effect.
    void showPress(bool pressed) override;
    // Also cancels once the touch has travelled past the cancel threshold.
    bool holdsPress(eng::Touch* touch) override;

private:
    NvImage* _images[3] = {nullptr, nullptr, nullptr};
    int _effect = ImageSwap;
    eng::Label* _label = nullptr;
    eng::Vec2 _labelPosition;
    eng::Vec2 _labelAnchor;
    int _type = 0;
    bool _flipX = false, _flipY = false;
    float _cancelThres = 0;
};

// A touch group that lays out its children from their layout parameters: fills the parent's size where asked,
// keeps children inside their margins, gives them anchor points and places them at pivots of its padded box.
// Positioned by its anchor point (the middle). Main thread only.
#pragma once

#include "widgets/NvImpl.h"
#include "widgets/NvTouchGroup.h"

class NvRelative : public NvTouchGroup, public NvImpl {
public:
    static NvRelative* create();

    // The sizing rule both containers share: -1 on an axis takes the parent's size there, and margins
    // limit the size to what they leave of the parent. Nothing without a size parameter.
    static void modifySize(eng::Node* node, const eng::Size& parentSize, SizeParam* size, MarginParam* margin);

    // Measures the children, sizes itself and, as a root, places them.
    eng::Size layout() override;
    void onLayout() override;

protected:
    NvRelative() = default;

    // The own size parameter applied to the content size; a parent's size is taken for -1 and the own
    // margins limit it. Axes without a size of their own keep the current size.
    void applyOwnSize(const eng::Size& size);
    // As a root: the own anchor parameter, then the placement pass.
    void placeAsRoot();
};

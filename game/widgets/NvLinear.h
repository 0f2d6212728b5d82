// A relative container that stacks its visible children in a row (horizontal) or a column (vertical), can
// wrap its own size around them, aligns the stack inside its padded box and keeps an optional background
// stretched to its size. With linear mode off it lays out as NvRelative. Main thread only.
#pragma once

#include "widgets/NvRelative.h"

class NvLinear : public NvRelative {
public:
    // A horizontal row that wraps its content and centres it.
    static NvLinear* create();

    eng::Size layout() override;
    void onLayout() override;
    virtual NvLinear* setLinearMode(bool linear);
    // Replaces the previous background; the node sits at z -10 with its corner at the container's origin
    // and takes the container's size at every layout. Null removes it.
    virtual NvLinear* setBackground(eng::Node* background);

    bool isLinearMode() const { return _linearMode; }
    // 0 horizontal, any other value vertical.
    NvLinear* setOrientation(int orientation);
    NvLinear* setContentAlign(const eng::Vec2& align);
    eng::Node* getBackground() const { return _background; }
    float getStackLength() const { return _stackLength; }

protected:
    NvLinear();

private:
    // The layout part of a child that takes room in the stack, else null.
    NvImpl* stacked(eng::Node* child) const;

    float _paddingLeft = 0, _paddingTop = 0, _paddingRight = 0, _paddingBottom = 0;
    int _orientation = OrientationParam::kHorizontal;
    float _stackLength = 0;
    eng::Node* _background = nullptr;  // a child
    bool _linearMode = true;
};

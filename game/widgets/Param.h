// The layout parameters a widget carries in its NvImpl table, each stored under the key equal to its kind:
// size, anchor, pivot, margin, padding, image, content alignment and orientation. Reference counted; plain
// data otherwise. Main thread only.
#pragma once

#include <string>

#include "eng/base/Ref.h"
#include "eng/base/Types.h"

class Param : public eng::Ref {
public:
    // The kinds, which are also the keys they are stored under.
    enum Kind {
        kSize = 0,
        kAnchor = 1,
        kPivot = 2,
        kMargin = 3,
        kPadding = 4,
        kImage = 5,
        kContentAlign = 6,
        kOrientation = 7
    };
    // A bare entry has no kind of its own.
    static constexpr int kBare = -1;

    explicit Param(int kind = kBare) : kind(kind) {}
    int kind;
};

class SizeParam : public Param {
public:
    // Per axis: -1 takes the parent's size, -2 wraps the content; other values are points.
    static constexpr int kFill = -1;
    static constexpr int kWrap = -2;
    SizeParam() : Param(kSize) {}
    int width = 0, height = 0;
};

class AnchorParam : public Param {
public:
    AnchorParam() : Param(kAnchor) {}
    double x = 0.0, y = 0.0;
};

// The widget's position as fractions of the parent's inner box.
class PivotParam : public Param {
public:
    PivotParam() : Param(kPivot) {}
    double x = 0.0, y = 0.0;
};

class MarginParam : public Param {
public:
    MarginParam() : Param(kMargin) {}
    int left = 0, top = 0, right = 0, bottom = 0;
};

class PaddingParam : public Param {
public:
    PaddingParam() : Param(kPadding) {}
    int left = 0, top = 0, right = 0, bottom = 0;
};

class ImageParam : public Param {
public:
    ImageParam() : Param(kImage) {}
    std::string image;
};

class ContentAlignParam : public Param {
public:
    ContentAlignParam() : Param(kContentAlign) {}
    eng::Vec2 toVec2() const { return {x, y}; }
    float x = 0.5f, y = 0.5f;
};

class OrientationParam : public Param {
public:
    static constexpr int kHorizontal = 0;
    OrientationParam() : Param(kOrientation) {}
    // 0 horizontal, any other value vertical.
    int orientation = kHorizontal;
};

// The shake helper: jolts a node around a point and puts it back. Main thread only.
#pragma once

#include "eng/base/Types.h"

namespace eng {
class Node;
}

namespace entry {

// (int)(total / step) sine-out moves of `step` seconds each to origin + (r1 range.x, r2 range.y), r1 and r2
// uniform in [-1, 1], then back at origin.
void onExplose(eng::Node* node, const eng::Vec2& origin, const eng::Vec2& range, float step, float total);

}  // namespace entry

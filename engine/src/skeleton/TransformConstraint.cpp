/*
 * Pulls the world transforms of a constraint's bones towards a target bone, in the order rotation,
 * position, x scale, y scale, shear, with each step working on the result of those before. The x
 * axis is the column (a, c) and the y axis (b, d). World transforms must be up to date beforehand,
 * and a constraint without skeletonSpace changes nothing.
 */
#include "eng/skeleton/TransformConstraint.h"

#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.f;

// Brings an angle to within half a turn of zero, so that mixing takes the short way: 6 radians
// become about -0.28.
float wrapPi(float radians) { return radians - 2.f * kPi * std::round(radians / (2.f * kPi)); }

}  // namespace

void TransformConstraint::apply() {
    if (!_data.skeletonSpace) return;
    const Bone& t = *_target;
    const float ta = t.getA(), tb = t.getB(), tc = t.getC(), td = t.getD();
    for (Bone* bone : _bones) {
        float a = bone->getA(), b = bone->getB(), c = bone->getC(), d = bone->getD();
        float x = bone->getWorldX(), y = bone->getWorldY();
        if (mixRotate != 0.f) {
            float r = wrapPi(std::atan2(tc, ta) - std::atan2(c, a) + _data.offsetRotation * kDegToRad) * mixRotate;
            float cosR = std::cos(r), sinR = std::sin(r);
            float na = cosR * a - sinR * c, nb = cosR * b - sinR * d;
            c = sinR * a + cosR * c;
            d = sinR * b + cosR * d;
            a = na;
            b = nb;
        }
        if (mixX != 0.f || mixY != 0.f) {
            Vec2 to = t.localToWorld({_data.offsetX, _data.offsetY});
            x += (to.x - x) * mixX;
            y += (to.y - y) * mixY;
        }
        if (mixScaleX != 0.f) {
            float s = std::hypot(a, c);
            // An axis of almost no length has no usable direction and would divide by about zero.
            if (s > 1e-6f) {
                // Yields a factor, not a length: a bone axis of length 1, a target of 2, no offset
                // and a mix of 0.5 give 1.5.
                s = (s + (std::hypot(ta, tc) - s + _data.offsetScaleX) * mixScaleX) / s;
                a *= s;
                c *= s;
            }
        }
        if (mixScaleY != 0.f) {
            float s = std::hypot(b, d);
            if (s > 1e-6f) {
                s = (s + (std::hypot(tb, td) - s + _data.offsetScaleY) * mixScaleY) / s;
                b *= s;
                d *= s;
            }
        }
        if (mixShearY != 0.f) {
            // The angle between the y and x axes, pulled towards the target's.
            float by = std::atan2(d, b);
            float r = wrapPi(std::atan2(td, tb) - std::atan2(tc, ta) - (by - std::atan2(c, a)) +
                             _data.offsetShearY * kDegToRad);
            r = by + r * mixShearY;
            // The y axis is rebuilt at its old length, so shearing keeps the scale set above.
            float s = std::hypot(b, d);
            b = std::cos(r) * s;
            d = std::sin(r) * s;
        }
        bone->setWorldTransform(a, b, c, d, x, y);
    }
}

}  // namespace eng

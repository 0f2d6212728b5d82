/*
 * Blends the rotation, position, scale and y shear of one target bone into a list of constrained
 * bones, each channel weighted by its own mix. The local flag is tested first and the relative
 * flag second; the local path then tests the relative flag again for itself. Local blending starts
 * from a bone's pose fields and has its world transform rebuilt from them, while the two world
 * paths edit copies of the current world matrix and store them at the end, so those matrices must
 * be up to date beforehand.
 */
#include "eng/skeleton/TransformConstraint.h"

#include <cmath>

#include "skeleton/Angles.h"

namespace eng {

using namespace angles;

void TransformConstraint::apply() {
    if (_data.local)
        applyLocal();
    else if (_data.relative)
        applyWorldRelative();
    else
        applyWorld();
}

// The local poses as animated, pulled towards the target's (absolute) or added to by it (relative).
void TransformConstraint::applyLocal() {
    const Bone& t = *_target;
    const TransformConstraintData& k = _data;
    for (Bone* bone : _bones) {
        float rotation = bone->rotation, x = bone->x, y = bone->y;
        float scaleX = bone->scaleX, scaleY = bone->scaleY, shearY = bone->shearY;
        if (k.relative) {
            rotation += (t.rotation + k.offsetRotation) * mixRotate;
            x += (t.x + k.offsetX) * mixX;
            y += (t.y + k.offsetY) * mixY;
            // The target's departure from scale 1 is what gets mixed: a target scale of 1.5 with
            // no offset and a mix of 0.5 multiplies the bone's scale by 1.25, and a mix of 0
            // multiplies by 1.
            scaleX *= (t.scaleX - 1.f + k.offsetScaleX) * mixScaleX + 1.f;
            scaleY *= (t.scaleY - 1.f + k.offsetScaleY) * mixScaleY + 1.f;
            shearY += (t.shearY + k.offsetShearY) * mixShearY;
        } else {
            // Wrapping the difference before mixing takes the short way round: from -170 to 170
            // degrees is a turn of -20, not 340.
            rotation += wrap180(t.rotation - rotation + k.offsetRotation) * mixRotate;
            x += (t.x - x + k.offsetX) * mixX;
            y += (t.y - y + k.offsetY) * mixY;
            scaleX += (t.scaleX - scaleX + k.offsetScaleX) * mixScaleX;
            scaleY += (t.scaleY - scaleY + k.offsetScaleY) * mixScaleY;
            shearY += wrap180(t.shearY - shearY + k.offsetShearY) * mixShearY;
        }
        bone->updateWorldTransform(x, y, rotation, scaleX, scaleY, bone->shearX, shearY);
    }
}

// The target's skeleton-space rotation, position, scale and shear added to each bone's.
void TransformConstraint::applyWorldRelative() {
    const Bone& t = *_target;
    // In each matrix (a, c) is the x axis and (b, d) the y axis, so atan2 gives an axis's
    // direction and hypot its length.
    const float ta = t.getA(), tb = t.getB(), tc = t.getC(), td = t.getD();
    for (Bone* bone : _bones) {
        float a = bone->getA(), b = bone->getB(), c = bone->getC(), d = bone->getD();
        float x = bone->getWorldX(), y = bone->getWorldY();
        if (mixRotate != 0.f) {
            float r = wrapPi(std::atan2(tc, ta) + _data.offsetRotation * kDegToRad) * mixRotate;
            turn(r, a, b, c, d);
        }
        if (mixX != 0.f || mixY != 0.f) {
            Vec2 by = t.localToWorld({_data.offsetX, _data.offsetY});
            x += by.x * mixX;
            y += by.y * mixY;
        }
        if (mixScaleX != 0.f) {
            float s = (std::hypot(ta, tc) - 1.f + _data.offsetScaleX) * mixScaleX + 1.f;
            a *= s;
            c *= s;
        }
        if (mixScaleY != 0.f) {
            float s = (std::hypot(tb, td) - 1.f + _data.offsetScaleY) * mixScaleY + 1.f;
            b *= s;
            d *= s;
        }
        if (mixShearY != 0.f) {
            // The target's shear (the angle between its axes less a quarter turn) added to the bone's y axis.
            float r = wrapPi(std::atan2(td, tb) - std::atan2(tc, ta)) - kPi / 2.f + _data.offsetShearY * kDegToRad;
            r = std::atan2(d, b) + r * mixShearY;
            // The length is kept while the axis turns, so the scale mixed in above survives.
            float s = std::hypot(b, d);
            b = std::cos(r) * s;
            d = std::sin(r) * s;
        }
        bone->setWorldTransform(a, b, c, d, x, y);
    }
}

void TransformConstraint::applyWorld() {
    const Bone& t = *_target;
    const float ta = t.getA(), tb = t.getB(), tc = t.getC(), td = t.getD();
    for (Bone* bone : _bones) {
        float a = bone->getA(), b = bone->getB(), c = bone->getC(), d = bone->getD();
        float x = bone->getWorldX(), y = bone->getWorldY();
        if (mixRotate != 0.f) {
            float r = wrapPi(std::atan2(tc, ta) - std::atan2(c, a) + _data.offsetRotation * kDegToRad) * mixRotate;
            turn(r, a, b, c, d);
        }
        if (mixX != 0.f || mixY != 0.f) {
            // The offset is a point in the target's own space, so it turns and scales with the
            // target.
            Vec2 to = t.localToWorld({_data.offsetX, _data.offsetY});
            x += (to.x - x) * mixX;
            y += (to.y - y) * mixY;
        }
        if (mixScaleX != 0.f) {
            float s = std::hypot(a, c);
            // An axis of almost no length is left alone, as the next step divides by it.
            if (s > 1e-6f) {
                // Here s changes from a length to a factor: length 2, target 4 and mix 0.5 give 3
                // / 2 = 1.5.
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
            // The bone's axes are read after the rotation step; with axes 60 degrees apart against
            // the target's 90, a mix of 0.5 turns the y axis by 15.
            float r = wrapPi(std::atan2(td, tb) - std::atan2(tc, ta) - (by - std::atan2(c, a)) +
                             _data.offsetShearY * kDegToRad);
            r = by + r * mixShearY;
            float s = std::hypot(b, d);
            b = std::cos(r) * s;
            d = std::sin(r) * s;
        }
        bone->setWorldTransform(a, b, c, d, x, y);
    }
}

}  // namespace eng

/*
 * Places bones along a path of cubic Bezier curves and turns them to follow it. apply has measure
 * fill _world, _samples and _curveEnds from the slot's current path, works out a distance for each
 * point, lets pointAt turn those into positions and angles, and blends the bones' world transforms
 * towards them. pointAt reads what measure left in the members, so it needs a measure that
 * returned true for the same path.
 */
#include "eng/skeleton/PathConstraint.h"

#include <algorithm>
#include <cmath>

#include "eng/skeleton/Skeleton.h"
#include "skeleton/Angles.h"

namespace eng {

using namespace angles;

namespace {

constexpr int kSamples = 16;  // straight pieces a curve is measured in

Vec2 bezier(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& p1, float t) {
    float u = 1.f - t;
    return p0 * (u * u * u) + c1 * (3.f * u * u * t) + c2 * (3.f * u * t * t) + p1 * (t * t * t);
}

// The derivative vanishes at an end whose handle lies on its point, as at t = 0 with c1 equal to
// p0; the chord then stands in so that callers still get a direction.
Vec2 tangent(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& p1, float t) {
    float u = 1.f - t;
    Vec2 d = (c1 - p0) * (3.f * u * u) + (c2 - c1) * (6.f * u * t) + (p1 - c2) * (3.f * t * t);
    return d.x == 0.f && d.y == 0.f ? p1 - p0 : d;
}

}  // namespace

// Curve k runs from point k (vertex 3k + 1) with its handle out (3k + 2) and the next point's handle in (3k + 3) to
// the next point (3k + 4); a closed path's last curve runs back to the first point.
bool PathConstraint::measure(const Skeleton& skeleton, const Slot& slot, const PathAttachment& path) {
    const size_t count = path.getVertexCount();
    const size_t nodes = count / 3;
    _curves = path.closed ? nodes : nodes - 1;
    // With no nodes on an open path, nodes - 1 wraps round to a huge size_t, so nodes has to be
    // tested as well before _curves sizes the buffers.
    if (nodes < 1 || _curves < 1) return false;
    _world.resize(count);
    path.computeWorldVertices(skeleton, slot, _world.data());
    // Each curve owns kSamples + 1 running lengths, the first staying 0: two curves take 34 floats
    // and the second starts at 17.
    _samples.assign(_curves * (kSamples + 1), 0.f);
    _curveEnds.assign(_curves, 0.f);
    float total = 0.f;
    for (size_t k = 0; k < _curves; ++k) {
        const Vec2 &p0 = _world[3 * k + 1], &c1 = _world[3 * k + 2];
        // The remainder matters for a closed path's last curve: with 4 nodes (12 vertices), curve
        // 3 takes its handle in from 12 % 12 = 0 and its end from 13 % 12 = 1.
        const Vec2 &c2 = _world[(3 * k + 3) % count], &p1 = _world[(3 * k + 4) % count];
        float* samples = &_samples[k * (kSamples + 1)];
        Vec2 last = p0;
        for (int i = 1; i <= kSamples; ++i) {
            Vec2 p = bezier(p0, c1, c2, p1, static_cast<float>(i) / kSamples);
            samples[i] = samples[i - 1] + (p - last).length();
            last = p;
        }
        total += samples[kSamples];
        _curveEnds[k] = total;
    }
    // Without constant speed the curves are found by their setup lengths and walked by their parameter.
    if (!path.constantSpeed && path.lengths.size() == _curves) _curveEnds = path.lengths;
    // A path without length is refused because pointAt takes the remainder by the total on closed
    // paths.
    return _curveEnds.back() > 0.f;
}

PathConstraint::Point PathConstraint::pointAt(const PathAttachment& path, float distance) const {
    const size_t count = path.getVertexCount();
    const float total = _curveEnds.back();
    auto curve = [&](size_t k, int corner) -> const Vec2& { return _world[(3 * k + 1 + corner) % count]; };
    if (path.closed) {
        // fmod keeps the sign of the distance, so a negative one needs a lap added: -30 on a path
        // of 100 becomes 70.
        distance = std::fmod(distance, total);
        if (distance < 0.f) distance += total;
    } else if (distance < 0.f || distance > total) {
        // Past an end of an open path: on along the direction the path leaves it.
        bool before = distance < 0.f;
        size_t k = before ? 0 : _curves - 1;
        Vec2 from = before ? curve(k, 0) : curve(k, 3);
        Vec2 direction = before ? tangent(curve(k, 0), curve(k, 1), curve(k, 2), curve(k, 3), 0.f)
                                : tangent(curve(k, 0), curve(k, 1), curve(k, 2), curve(k, 3), 1.f);
        float length = direction.length();
        Vec2 unit = length > 0.f ? direction * (1.f / length) : Vec2(1.f, 0.f);
        // Before the start the distance is negative, so the same product runs backwards from the
        // first point; past the end only the excess over the total counts.
        Vec2 p = from + unit * (before ? distance : distance - total);
        return {p.x, p.y, std::atan2(unit.y, unit.x)};
    }
    // Finds the first curve ending at or after the distance. With ends at 10, 25 and 45, distance
    // 25 is curve 1 at t = 1, and 30 is curve 2 at t = (30 - 25) / 20 = 0.25.
    size_t k =
        static_cast<size_t>(std::lower_bound(_curveEnds.begin(), _curveEnds.end(), distance) - _curveEnds.begin());
    k = std::min(k, _curves - 1);
    float start = k ? _curveEnds[k - 1] : 0.f, length = _curveEnds[k] - start;
    float t = length > 0.f ? std::clamp((distance - start) / length, 0.f, 1.f) : 0.f;
    if (path.constantSpeed) {
        // The parameter where the curve's measured length reaches the distance.
        const float* samples = &_samples[k * (kSamples + 1)];
        float along = t * samples[kSamples];
        // One before the first sample beyond `along` is the start of its piece. At the full length
        // the search runs off the end, and the clamp below returns it to the last piece, giving t
        // = 1. With samples[4] = 8 and samples[5] = 12, along = 9 gives t = 4.25 / 16.
        int i = static_cast<int>(std::upper_bound(samples, samples + kSamples + 1, along) - samples) - 1;
        i = std::clamp(i, 0, kSamples - 1);
        float piece = samples[i + 1] - samples[i];
        t = (static_cast<float>(i) + (piece > 0.f ? (along - samples[i]) / piece : 0.f)) / kSamples;
    }
    Vec2 p = bezier(curve(k, 0), curve(k, 1), curve(k, 2), curve(k, 3), t);
    Vec2 d = tangent(curve(k, 0), curve(k, 1), curve(k, 2), curve(k, 3), t);
    return {p.x, p.y, std::atan2(d.y, d.x)};
}

void PathConstraint::apply(const Skeleton& skeleton) {
    using Spacing = PathConstraintData::SpacingMode;
    using Rotate = PathConstraintData::RotateMode;
    const Slot& slot = skeleton.getSlots()[_data.target];
    if (!slot.attachment || slot.attachment->getType() != Attachment::Type::Path) return;
    if (mixRotate <= 0.f && mixX <= 0.f && mixY <= 0.f) return;
    const auto& path = static_cast<const PathAttachment&>(*slot.attachment);
    if (!measure(skeleton, slot, path)) return;
    const float total = _curveEnds.back();

    // Point i is where bone i goes; chains have one more, where the last bone points.
    const bool tangents = _data.rotateMode == Rotate::Tangent, scale = _data.rotateMode == Rotate::ChainScale;
    const size_t boneCount = _bones.size(), pointCount = tangents ? boneCount : boneCount + 1;
    _spaces.assign(pointCount, 0.f);
    _boneLengths.assign(boneCount, 0.f);
    for (size_t i = 0; i < boneCount; ++i) {
        const Bone& bone = *_bones[i];
        // Uses the world scale as it stands, so the bones' world transforms have to be current
        // before apply.
        _boneLengths[i] = bone.getData().length * bone.getWorldScaleX();
    }
    // _spaces[0] stays 0, which puts the first point at the position itself; later entries are
    // gaps from the point before.
    for (size_t i = 1; i < pointCount; ++i) {
        switch (_data.spacingMode) {
            case Spacing::Length:
                _spaces[i] = _boneLengths[i - 1] + spacing;
                break;
            case Spacing::Proportional:
                _spaces[i] = _boneLengths[i - 1];
                break;
            case Spacing::Fixed:
                _spaces[i] = spacing;
                break;
            case Spacing::Percent:
                _spaces[i] = spacing * total;
                break;
        }
    }
    if (_data.spacingMode == Spacing::Proportional) {
        // `spacing` of the path's length, shared out as the bones' lengths are.
        float sum = 0.f;
        // For a path of 200, spacing 0.5 and gaps of 30 and 20, the factor is 100 / 50 = 2 and the
        // gaps become 60 and 40. In Tangent mode the last bone's length has no gap and does not
        // count.
        for (float s : _spaces) sum += s;
        if (sum > 0.f)
            for (float& s : _spaces) s *= spacing * total / sum;
    }
    float at = _data.positionMode == PathConstraintData::PositionMode::Percent ? position * total : position;
    _points.clear();
    for (size_t i = 0; i < pointCount; ++i) {
        at += _spaces[i];
        _points.push_back(pointAt(path, at));
    }

    for (size_t i = 0; i < boneCount; ++i) {
        Bone& bone = *_bones[i];
        const Point& p = _points[i];
        float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
        float x = bone.getWorldX() + (p.x - bone.getWorldX()) * mixX;
        float y = bone.getWorldY() + (p.y - bone.getWorldY()) * mixY;
        float dx = 0.f, dy = 0.f;
        if (!tangents) dx = _points[i + 1].x - p.x, dy = _points[i + 1].y - p.y;
        if (scale && _boneLengths[i] > 1e-5f) {
            // Stretches the x axis alone, leaving b and d: points 60 apart for a bone of length 40
            // at mixRotate 0.5 give s = 1.25.
            float s = (std::hypot(dx, dy) / _boneLengths[i] - 1.f) * mixRotate + 1.f;
            a *= s;
            c *= s;
        }
        if (mixRotate > 0.f) {
            // Two points on the same spot give no direction, so the path's own angle is used
            // there.
            float direction = tangents || (dx == 0.f && dy == 0.f) ? p.angle : std::atan2(dy, dx);
            float r = wrapPi(direction - std::atan2(c, a) + _data.offsetRotation * kDegToRad) * mixRotate;
            turn(r, a, b, c, d);
        }
        // Bones below these are brought along afterwards by Skeleton::updateBelow, which leaves
        // the ones placed here as they are.
        bone.setWorldTransform(a, b, c, d, x, y);
    }
}

}  // namespace eng

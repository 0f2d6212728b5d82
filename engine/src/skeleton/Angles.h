// Angle helpers shared by the constraints: wrapping into one turn, and turning a bone's world axes. Pure functions.
#pragma once

#include <cmath>

namespace eng::angles {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.f;

inline float wrapPi(float radians) { return radians - 2.f * kPi * std::round(radians / (2.f * kPi)); }
inline float wrap180(float degrees) { return degrees - 360.f * std::round(degrees / 360.f); }

// Turns the axes (a, c) and (b, d) of a world transform by `radians`.
inline void turn(float radians, float& a, float& b, float& c, float& d) {
    float cosR = std::cos(radians), sinR = std::sin(radians);
    float na = cosR * a - sinR * c, nb = cosR * b - sinR * d;
    c = sinR * a + cosR * c;
    d = sinR * b + cosR * d;
    a = na;
    b = nb;
}

}  // namespace eng::angles

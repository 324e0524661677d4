// The turning view of the object displays ("DisplayObject", "Bounding.Box.Display"): the object
// turns about its vertical axis by a step each run and is seen from a fixed distance and tilt;
// the displays report the eye's elevation above the middle of the object's top.
#pragma once

#include "DiveDedav/MatrixT.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ObjectOrbit
{
const float FullTurn = 6.2831853f; // 2 pi

// The turn angle after one more step: a full turn is taken off once the angle passes it, so the
// object turns smoothly through every revolution.
inline float NextTurnAngle(float angle, float speed)
{
    angle += speed;
    if (angle > FullTurn)
        angle = std::fmod(angle, FullTurn);
    return angle;
}

// T(0, 0, -zoom) x Rx(tilt) x Ry(turn): the object turned about y by turn, tilted about x by tilt
// and moved zoom along the viewing axis (right-handed rotations, cosines and sines in double
// precision of the float angles).
inline Ulvo::Matrix44f OrbitMatrix(float turn, float tilt, float zoom)
{
    const float ct = static_cast<float>(std::cos(static_cast<double>(turn)));
    const float st = static_cast<float>(std::sin(static_cast<double>(turn)));
    const float cx = static_cast<float>(std::cos(static_cast<double>(tilt)));
    const float sx = static_cast<float>(std::sin(static_cast<double>(tilt)));
    Ulvo::Matrix44f m = Ulvo::Matrix44f::Identity();
    // Rx x Ry, column by column.
    m(0, 0) = ct;
    m(1, 0) = sx * st;
    m(2, 0) = -cx * st;
    m(0, 1) = 0.0f;
    m(1, 1) = cx;
    m(2, 1) = sx;
    m(0, 2) = st;
    m(1, 2) = -sx * ct;
    m(2, 2) = cx * ct;
    m[14] = -zoom;
    return m;
}

// The elevation of the eye as seen from (centreX, top, centreZ), in radians: the angle between
// the eye's direction and its horizontal part, negative when the eye is below top. The eye is
// where the inverse of modelView (object to eye space) takes the origin; a singular modelView
// throws "Matrix is singular". Answers false, angle untouched, when the eye lies straight above
// or below that point (no horizontal direction) or the angle would not be finite.
inline bool ElevationAngle(const Ulvo::Matrix44f& modelView, float centreX, float centreZ, float top, float& angle)
{
    const Ulvo::Matrix44f inverse = Ulvo::InvertMatrix44(modelView);
    const float w = inverse[15] != 0.0f ? inverse[15] : 1.0f;
    const float eye[3] = {inverse[12] / w, inverse[13] / w, inverse[14] / w};
    const float dx = eye[0] - centreX;
    const float dy = eye[1] - top;
    const float dz = eye[2] - centreZ;
    const double horizontal = static_cast<double>(dx) * dx + static_cast<double>(dz) * dz;
    const double full = horizontal + static_cast<double>(dy) * dy;
    if (!(horizontal > 0.0) || !std::isfinite(full))
        return false;
    const float h = static_cast<float>(1.0 / std::sqrt(horizontal));
    const float f = static_cast<float>(1.0 / std::sqrt(full));
    const float u[3] = {dx * h, 0.0f, dz * h};
    const float v[3] = {dx * f, dy * f, dz * f};
    // Rounding may take the product of two unit vectors a little past 1.
    const float cosine = std::min(1.0f, std::max(-1.0f, u[0] * v[0] + u[1] * v[1] + u[2] * v[2]));
    float result = static_cast<float>(std::acos(cosine));
    if (top > eye[1])
        result = -result;
    if (!std::isfinite(result))
        return false;
    angle = result;
    return true;
}

// The angle as the displays show it: fixed notation with six decimals ("0.523599", "-0.100000").
inline std::string AngleText(float angle)
{
    return std::to_string(angle);
}
} // namespace ObjectOrbit

// The perspective and frustum projection matrices (OpenGL conventions: eye space looking
// along -z, clip depth -1 at the near plane and +1 at the far plane, column by column).
#pragma once

#include "DiveDedav/MatrixT.h"

namespace Ulvo
{
// Writes all 16 elements of the frustum with the planes left l, right r, bottom b, top t,
// near n and far f into target: m[0] = 2n / (r - l), m[5] = 2n / (t - b),
// m[8] = (r + l) / (r - l), m[9] = (t + b) / (t - b), m[10] = -(f + n) / (f - n),
// m[11] = -1, m[14] = -2nf / (f - n), every other element 0 (m[15] too). A far of -1 (within
// the math epsilon) asks for a far plane at infinity: m[10] = -0.999, m[14] = -1.998 n.
// Arithmetic is in float, each division a multiplication by the float reciprocal, in
// this order, so every machine gets the same bits.
// Near is used as given: callers apply their own rule for a near plane at 0.
// Answers false and leaves target untouched when a divisor (r - l, t - b, or f - n where
// the far plane is finite) has a magnitude below the math epsilon or when an element would
// not be finite.
[[nodiscard]] bool MakeFrustumMatrix(float l, float r, float b, float t, float n, float f,
                                     MatrixT<float, 4, 4>& target);

// tan(degrees * 0.017453292 * 0.5), as every projection takes the half angle of a field of view:
// the products in float from left to right (0.017453292 is pi / 180 rounded to float), the
// tangent in double precision of that float, rounded to float.
float TangentOfHalfAngle(float degrees);

// The symmetric frustum of a field of view (degrees, spanning bottom to top) and an aspect
// ratio (width over height): t = n * TangentOfHalfAngle(fov), b = -t, r = t * aspect,
// l = -t * aspect; then MakeFrustumMatrix, with its answer.
[[nodiscard]] bool MakePerspectiveMatrix(float fovDegrees, float aspect, float n, float f,
                                         MatrixT<float, 4, 4>& target);
} // namespace Ulvo

// The projection matrices, computed in float in a fixed order of operations.
#include "DiveDedav/Frustum.h"

#include "DiveDedav/MathEpsilon.h"

#include <cmath>

namespace Ulvo
{
// Builds projection matrices in a local matrix and copies it to the caller's target only once the
// divisors and the finished elements have passed their checks. The field-of-view variant turns the
// angle into four symmetric planes and passes them on to the frustum function.
bool MakeFrustumMatrix(float l, float r, float b, float t, float n, float f, MatrixT<float, 4, 4>& target)
{
    const bool infiniteFar = IsNearZero(f + 1.0f);
    if (IsNearZero(r - l) || IsNearZero(t - b) || (!infiniteFar && IsNearZero(f - n)))
        return false;

    // Elements without an assignment below, m[15] among them, keep what the default constructor
    // gives them, so the result relies on that being 0.
    MatrixT<float, 4, 4> m;
    const float twoNear = 2.0f * n;
    const float inverseWidth = 1.0f / (r - l);
    const float inverseHeight = 1.0f / (t - b);
    m[0] = twoNear * inverseWidth;
    m[5] = twoNear * inverseHeight;
    m[8] = (r + l) * inverseWidth;
    m[9] = (b + t) * inverseHeight;
    m[11] = -1.0f;
    if (infiniteFar)
    {
        m[10] = -0.999f;
        m[14] = twoNear * -0.999f;
    }
    else
    {
        const float inverseDepth = 1.0f / (f - n);
        m[10] = -((f + n) * inverseDepth);
        // With n = 1 and f = 3, m[10] is -2 and m[14] is -3: z = -1 gives depth -1, z = -3 gives 3
        // / 3 = 1.
        m[14] = -((twoNear * f) * inverseDepth);
    }

    if (!IsFinite(m))
        return false;
    target = m;
    return true;
}

float TangentOfHalfAngle(float degrees)
{
    const float halfAngle = degrees * 0.017453292f * 0.5f;
    return static_cast<float>(std::tan(static_cast<double>(halfAngle)));
}

bool MakePerspectiveMatrix(float fovDegrees, float aspect, float n, float f, MatrixT<float, 4, 4>& target)
{
    const float t = n * TangentOfHalfAngle(fovDegrees);
    const float b = -t;
    const float r = t * aspect;
    const float l = (-t) * aspect;
    return MakeFrustumMatrix(l, r, b, t, n, f, target);
}
} // namespace Ulvo

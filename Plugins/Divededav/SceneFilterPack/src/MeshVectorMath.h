// Vector helpers of the mesh filters: normalising normals and telling finite results apart.
#pragma once

#include "DiveDedav/VectorT.h"

#include <cmath>
#include <vector>

namespace DivededavSceneFilterPack
{
// The vector scaled to length 1: the squares summed in float, the square root and its reciprocal
// taken in double, each component multiplied by it. A vector of length 0 stays as it is (a zero
// normal stays zero rather than becoming NaN). Where the float sum of squares underflows to 0 or
// overflows to infinity although the vector is neither zero nor infinite, the sum is taken in
// double instead, so a very short or very long normal still comes out of length 1. That is sound
// and meant: the squares of any float fit a double without underflow or overflow, so the double
// sum is exact enough, and only the vectors whose float sum failed take that path; the others keep
// the float sum, so their results are the same bits as before.
inline Ulvo::Vector3f NormalizedOrZero(const Ulvo::Vector3f& v)
{
    const float squares = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    double length = std::sqrt(static_cast<double>(squares));
    if (squares == 0.0f || std::isinf(squares))
    {
        const double x = v[0], y = v[1], z = v[2];
        length = std::sqrt(x * x + y * y + z * z);
    }
    if (length == 0.0)
        return v;
    const double inverse = 1.0 / length;
    Ulvo::Vector3f result;
    for (int i = 0; i < 3; ++i)
        result[i] = static_cast<float>(v[i] * inverse);
    return result;
}

// True when no component of any of the vectors is infinite or NaN.
template <typename T, int N>
bool AllFinite(const std::vector<Ulvo::VectorT<T, N>>& vectors)
{
    for (const Ulvo::VectorT<T, N>& v : vectors)
        for (int i = 0; i < N; ++i)
            if (!std::isfinite(v[i]))
                return false;
    return true;
}
} // namespace DivededavSceneFilterPack

// Test helpers for small matrices: matrices written out by hand (rows as on paper, the usual
// OpenGL projections), a matrix compared element by element with the elements a test lists (every
// other one zero), and products in double precision.
#pragma once

#include "DiveDedav/MatrixT.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace UlvoTest
{
// A float matrix from rows as one writes them on paper.
inline Ulvo::Matrix44f FromRows(const std::array<std::array<float, 4>, 4>& rows)
{
    Ulvo::Matrix44f matrix;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix(r, c) = rows[size_t(r)][size_t(c)];
    return matrix;
}

// The usual OpenGL projections: eye space looks along -z, depth -1 at near and +1 at far.
inline Ulvo::Matrix44f Orthographic(float l, float r, float b, float t, float n, float f)
{
    return FromRows({{{2 / (r - l), 0, 0, -(r + l) / (r - l)},
                      {0, 2 / (t - b), 0, -(t + b) / (t - b)},
                      {0, 0, -2 / (f - n), -(f + n) / (f - n)},
                      {0, 0, 0, 1}}});
}
inline Ulvo::Matrix44f Frustum(float l, float r, float b, float t, float n, float f)
{
    return FromRows({{{2 * n / (r - l), 0, (r + l) / (r - l), 0},
                      {0, 2 * n / (t - b), (t + b) / (t - b), 0},
                      {0, 0, -(f + n) / (f - n), -2 * f * n / (f - n)},
                      {0, 0, -1, 0}}});
}
inline Ulvo::Matrix44f Translation(float x, float y, float z)
{
    return FromRows({{{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}, {0, 0, 0, 1}}});
}
inline Ulvo::Matrix44f Scaling(float x, float y, float z)
{
    return FromRows({{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}});
}

// One expected element: m[index] = value.
struct Element
{
    int index;
    double value;
};

// Every element of m against the listed ones, the others zero, each within relative times the
// expected magnitude (so the zeros must be exact).
template <typename T, int R, int C>
void ExpectMatrix(const Ulvo::MatrixT<T, R, C>& m, const std::vector<Element>& nonZero, double relative,
                  const std::string& what)
{
    double expected[R * C] = {};
    for (const Element& e : nonZero)
        expected[e.index] = e.value;
    for (int i = 0; i < R * C; ++i)
        EXPECT_NEAR(expected[i], m[i], std::fabs(expected[i]) * relative) << what << ", element " << i;
}

// The matrix with its elements widened to double.
template <int R, int C>
Ulvo::MatrixT<double, R, C> InDouble(const Ulvo::MatrixT<float, R, C>& m)
{
    Ulvo::MatrixT<double, R, C> wide;
    for (int i = 0; i < R * C; ++i)
        wide[i] = m[i];
    return wide;
}

// The largest difference between m and the identity.
template <int N>
double DistanceFromIdentity(const Ulvo::MatrixT<double, N, N>& m)
{
    double largest = 0.0;
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            largest = std::fmax(largest, std::fabs(m(r, c) - (r == c ? 1.0 : 0.0)));
    return largest;
}
} // namespace UlvoTest

// Test helpers for small matrices: a matrix compared element by element with the elements a test
// lists (every other one zero), and products in double precision.
#pragma once

#include "DiveDedav/MatrixT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace UlvoTest
{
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

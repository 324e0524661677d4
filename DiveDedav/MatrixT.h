// Small R x C matrices stored column by column (row r, column c is element c * R + r);
// the translation of a 4x4 matrix sits in elements 12, 13 and 14.
#pragma once

#include <cmath>

namespace Ulvo
{
template <typename T, int R, int C>
class MatrixT
{
public:
    T m_Data[R * C] = {};

    T& operator[](int i) { return m_Data[i]; }
    const T& operator[](int i) const { return m_Data[i]; }
    T& operator()(int row, int column) { return m_Data[column * R + row]; }
    const T& operator()(int row, int column) const { return m_Data[column * R + row]; }
    T* GetData() { return m_Data; }
    const T* GetData() const { return m_Data; }

    static MatrixT Identity()
    {
        MatrixT m;
        for (int i = 0; i < R && i < C; ++i)
            m(i, i) = T(1);
        return m;
    }

    bool operator==(const MatrixT& other) const
    {
        for (int i = 0; i < R * C; ++i)
            if (!(m_Data[i] == other.m_Data[i]))
                return false;
        return true;
    }
    bool operator!=(const MatrixT& other) const { return !(*this == other); }
};

// The matrix product a * b. Each element sums its K products from k = 0 upwards, left to right,
// starting with the first product (not with zero, which would turn a sum of -0 into +0).
template <typename T, int R, int K, int C>
MatrixT<T, R, C> operator*(const MatrixT<T, R, K>& a, const MatrixT<T, K, C>& b)
{
    MatrixT<T, R, C> result;
    for (int c = 0; c < C; ++c)
        for (int r = 0; r < R; ++r)
        {
            T sum = a(r, 0) * b(0, c);
            for (int k = 1; k < K; ++k)
                sum += a(r, k) * b(k, c);
            result(r, c) = sum;
        }
    return result;
}

// True when no element is infinite or NaN.
template <typename T, int R, int C>
bool IsFinite(const MatrixT<T, R, C>& m)
{
    for (const T& element : m.m_Data)
        if (!std::isfinite(element))
            return false;
    return true;
}

using Matrix33f = MatrixT<float, 3, 3>;
using Matrix44f = MatrixT<float, 4, 4>;

// The inverse by Gauss-Jordan elimination with the engine's pivot rule; throws
// std::runtime_error "Matrix is singular" when a pivot is zero.
MatrixT<float, 4, 4> InvertMatrix44(const MatrixT<float, 4, 4>& m);
} // namespace Ulvo

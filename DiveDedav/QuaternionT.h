// Quaternions (x, y, z, w): the orientation type of the cameras and camera recorders.
#pragma once

#include "DiveDedav/MathEpsilon.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/VectorT.h"

#include <algorithm>
#include <cmath>

namespace Ulvo
{
// (x, y, z) is the vector part, w the scalar part; a new quaternion is the identity.
template <typename T>
class QuaternionT
{
public:
    T x = T(0);
    T y = T(0);
    T z = T(0);
    T w = T(1);

    QuaternionT() = default;
    QuaternionT(T fX, T fY, T fZ, T fW) : x(fX), y(fY), z(fZ), w(fW) {}

    // The rotation of a 4x4 matrix (only its upper 3x3 block is read). The branches test the
    // trace, then M22 against M11, then M11 against M00, in this order, not for the largest
    // diagonal element. A block whose branch root is not positive (no rotation) gives the identity.
    explicit QuaternionT(const MatrixT<T, 4, 4>& m)
    {
        const T trace = m(0, 0) + m(1, 1) + m(2, 2);
        if (trace >= T(1e-6))
        {
            const T r = std::sqrt(trace + T(1));
            const T k = T(0.5) / r;
            w = r / T(2);
            x = (m(2, 1) - m(1, 2)) * k;
            y = (m(0, 2) - m(2, 0)) * k;
            z = (m(1, 0) - m(0, 1)) * k;
        }
        else if (m(2, 2) > m(1, 1))
            FromDiagonalElement(m, 2, 0, 1);
        else if (m(1, 1) > m(0, 0))
            FromDiagonalElement(m, 1, 2, 0);
        else
            FromDiagonalElement(m, 0, 1, 2);
        Normalize();
    }

    // Divides by the length; a length that counts as zero gives the identity.
    QuaternionT& Normalize()
    {
        const T length = std::sqrt(x * x + y * y + z * z + w * w);
        if (IsNearZero(length))
        {
            *this = QuaternionT();
            return *this;
        }
        x /= length;
        y /= length;
        z /= length;
        w /= length;
        return *this;
    }

    // The rotation by an angle in degrees about the axis, normalised. The half angle and its
    // sine and cosine are taken in double precision.
    static QuaternionT FromAxisAngle(const VectorT<T, 3>& axis, T degrees)
    {
        const double h = static_cast<double>(degrees) * 0.017453292 * 0.5;
        const double s = std::sin(h);
        QuaternionT q(static_cast<T>(axis[0] * s), static_cast<T>(axis[1] * s), static_cast<T>(axis[2] * s),
                      static_cast<T>(std::cos(h)));
        q.Normalize();
        return q;
    }

    // The rotation matrix R(q) with s = 2 / (x² + y² + z² + w²): a rotation for any
    // non-zero q, so drift or a non-unit orientation read from a file never scales or
    // shears; a q whose squared length counts as zero gives the identity. Row 0 is the
    // camera's right axis, row 1 its up axis, row 2 its backward axis.
    MatrixT<T, 3, 3> ToRotation() const
    {
        MatrixT<T, 3, 3> r = MatrixT<T, 3, 3>::Identity();
        const T norm = x * x + y * y + z * z + w * w;
        if (IsNearZero(norm))
            return r;
        const T s = T(2) / norm;
        r(0, 0) = T(1) - (y * y + z * z) * s;
        r(0, 1) = (x * y - w * z) * s;
        r(0, 2) = (x * z + w * y) * s;
        r(1, 0) = (x * y + w * z) * s;
        r(1, 1) = T(1) - (x * x + z * z) * s;
        r(1, 2) = (y * z - w * x) * s;
        r(2, 0) = (x * z - w * y) * s;
        r(2, 1) = (y * z + w * x) * s;
        r(2, 2) = T(1) - (x * x + y * y) * s;
        return r;
    }

    // R(q) in the upper 3x3 block, zeros in the fourth row and column but element 15 = 1.
    MatrixT<T, 4, 4> ToMatrix() const
    {
        const MatrixT<T, 3, 3> r = ToRotation();
        MatrixT<T, 4, 4> m = MatrixT<T, 4, 4>::Identity();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                m(row, column) = r(row, column);
        return m;
    }

    bool operator==(const QuaternionT& other) const
    {
        return x == other.x && y == other.y && z == other.z && w == other.w;
    }
    bool operator!=(const QuaternionT& other) const { return !(*this == other); }

private:
    T& Component(int i) { return i == 0 ? x : i == 1 ? y
                                                     : z; }

    // The branch of the diagonal element i, with (i, j, k) a cyclic order of (0, 1, 2).
    void FromDiagonalElement(const MatrixT<T, 4, 4>& m, int i, int j, int k)
    {
        const T r = std::sqrt(m(i, i) - m(j, j) - m(k, k) + T(1));
        if (!(r > T(0)))
            return; // no rotation: the identity
        const T half = T(0.5) / r;
        Component(i) = r / T(2);
        Component(j) = (m(i, j) + m(j, i)) * half;
        Component(k) = (m(i, k) + m(k, i)) * half;
        w = (m(k, j) - m(j, k)) * half;
    }
};

// The Hamilton product a × b (a on the left), not normalised.
template <typename T>
QuaternionT<T> operator*(const QuaternionT<T>& a, const QuaternionT<T>& b)
{
    return QuaternionT<T>(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// The sum of the four component products.
template <typename T>
T Dot(const QuaternionT<T>& a, const QuaternionT<T>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Spherical interpolation from a (t = 0) to b (t = 1) of two unit quaternions, along the arc
// their dot product gives, limited to -1..1: a negative dot product takes the longer arc (a caller
// that wants the shorter one negates b first). When the angle between them is below 0.0001 the
// result is a.
template <typename T>
QuaternionT<T> Slerp(const QuaternionT<T>& a, const QuaternionT<T>& b, T t)
{
    const T d = std::min(T(1), std::max(T(-1), Dot(a, b)));
    const T theta = std::acos(d);
    if (theta < T(0.0001))
        return a;
    const T sinTheta = std::sin(theta);
    const T wa = std::sin((T(1) - t) * theta) / sinTheta;
    const T wb = std::sin(t * theta) / sinTheta;
    return QuaternionT<T>(wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w);
}

using Quaternionf = QuaternionT<float>;
} // namespace Ulvo

// Small vectors of 2 to 4 elements (x, y, z, w), stored contiguously.
#pragma once

#include <cstddef>

namespace Ulvo
{
// Keeps the elements in a plain array that indexing and GetData expose directly, so a whole vector
// can go to code that takes a pointer to N values. An index must lie in 0..N-1.
template <typename T, int N>
class VectorT
{
    static_assert(N >= 2 && N <= 4, "VectorT has 2 to 4 elements");

public:
    // The empty braces zero the numbers of a default-made vector.
    T m_Data[N] = {};

    T& operator[](int i) { return m_Data[i]; }
    const T& operator[](int i) const { return m_Data[i]; }
    T* GetData() { return m_Data; }
    const T* GetData() const { return m_Data; }
    static constexpr int Size() { return N; }

    bool operator==(const VectorT& other) const
    {
        // Exact comparison that needs only == of T; a NaN element makes a vector unequal even to
        // itself.
        for (int i = 0; i < N; ++i)
            if (!(m_Data[i] == other.m_Data[i]))
                return false;
        return true;
    }
    bool operator!=(const VectorT& other) const { return !(*this == other); }
};

using Vector2f = VectorT<float, 2>;
using Vector3f = VectorT<float, 3>;
using Vector4f = VectorT<float, 4>;
using Vector2d = VectorT<double, 2>;
using Vector3d = VectorT<double, 3>;
using Vector4d = VectorT<double, 4>;
using Vector2i = VectorT<int, 2>;
using Vector3i = VectorT<int, 3>;
using Vector4i = VectorT<int, 4>;
} // namespace Ulvo

// One arithmetic step in a value type, as the operator filters compute it: int wraps modulo 2^32,
// and a vector is computed component by component in its component type.
#pragma once

#include "DiveDedav/VectorT.h"

#include <type_traits>

namespace MathFilterPack
{
// The type a step of T is computed in. Signed overflow is undefined, so int is computed in
// unsigned arithmetic, which wraps; converted back it is the two's-complement result.
template <typename T>
using StepType = std::conditional_t<std::is_same_v<T, int>, unsigned int, T>;

template <typename T>
T Add(T a, T b)
{
    return static_cast<T>(StepType<T>(a) + StepType<T>(b));
}

template <typename T>
T Subtract(T a, T b)
{
    return static_cast<T>(StepType<T>(a) - StepType<T>(b));
}

template <typename T>
T Multiply(T a, T b)
{
    return static_cast<T>(StepType<T>(a) * StepType<T>(b));
}

// A step of every component pair in the component type's arithmetic.
template <typename E, int N, typename Step>
Ulvo::VectorT<E, N> Componentwise(const Ulvo::VectorT<E, N>& a, const Ulvo::VectorT<E, N>& b, Step step)
{
    Ulvo::VectorT<E, N> result;
    for (int i = 0; i < N; ++i)
        result[i] = step(a[i], b[i]);
    return result;
}

template <typename E, int N>
Ulvo::VectorT<E, N> Add(const Ulvo::VectorT<E, N>& a, const Ulvo::VectorT<E, N>& b)
{
    return Componentwise(a, b, [](E x, E y) { return Add(x, y); });
}

template <typename E, int N>
Ulvo::VectorT<E, N> Subtract(const Ulvo::VectorT<E, N>& a, const Ulvo::VectorT<E, N>& b)
{
    return Componentwise(a, b, [](E x, E y) { return Subtract(x, y); });
}
} // namespace MathFilterPack

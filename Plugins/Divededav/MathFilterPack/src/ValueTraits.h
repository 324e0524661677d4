// The value types of the math filters: a row per type with its registered prefix and the initial
// value of its constant, and, chosen by overload, the pane widget and the stored form of a member.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/VectorT.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace MathFilterPack
{
// The registered names of a type's filters start with Prefix and a point ("Float.Const").
// There is no general definition: a family instantiated on a type without a row does not compile.
template <typename T>
struct ValueTraits;

// The part common to every row: a constant starts at zero (every component zero).
template <typename T>
struct ZeroInitial
{
    static T Initial() { return T(); }
};

template <>
struct ValueTraits<int> : ZeroInitial<int>
{
    static constexpr const char* Prefix = "Int";
};
template <>
struct ValueTraits<unsigned int> : ZeroInitial<unsigned int>
{
    static constexpr const char* Prefix = "UInt";
};
template <>
struct ValueTraits<float> : ZeroInitial<float>
{
    static constexpr const char* Prefix = "Float";
};
template <>
struct ValueTraits<double> : ZeroInitial<double>
{
    static constexpr const char* Prefix = "Double";
};
template <>
struct ValueTraits<Ulvo::Vector2f> : ZeroInitial<Ulvo::Vector2f>
{
    static constexpr const char* Prefix = "Vec2f";
};
template <>
struct ValueTraits<Ulvo::Vector3f> : ZeroInitial<Ulvo::Vector3f>
{
    static constexpr const char* Prefix = "Vec3f";
};
// A four-component float vector is mostly a homogeneous point: w starts at 1.
template <>
struct ValueTraits<Ulvo::Vector4f>
{
    static constexpr const char* Prefix = "Vec4f";
    static Ulvo::Vector4f Initial() { return Ulvo::Vector4f{{0.0f, 0.0f, 0.0f, 1.0f}}; }
};
template <>
struct ValueTraits<Ulvo::Vector2d> : ZeroInitial<Ulvo::Vector2d>
{
    static constexpr const char* Prefix = "Vec2d";
};
template <>
struct ValueTraits<Ulvo::Vector3d> : ZeroInitial<Ulvo::Vector3d>
{
    static constexpr const char* Prefix = "Vec3d";
};
template <>
struct ValueTraits<Ulvo::Vector4d> : ZeroInitial<Ulvo::Vector4d>
{
    static constexpr const char* Prefix = "Vec4d";
};
template <>
struct ValueTraits<Ulvo::Vector2i> : ZeroInitial<Ulvo::Vector2i>
{
    static constexpr const char* Prefix = "Vec2i";
};
template <>
struct ValueTraits<Ulvo::Vector3i> : ZeroInitial<Ulvo::Vector3i>
{
    static constexpr const char* Prefix = "Vec3i";
};

// The typed port and handle of a value type.
template <typename T>
using ValuePort = Ulvo::DiveDedav::SimplePortT<T>;
template <typename T>
using ValueHandle = Ulvo::DiveDedav::PortHandle<ValuePort<T>>;

// A scalar is edited in one field.
template <typename T>
Ulvo::Instrumenter::Handle AddValueWidget(Ulvo::Instrumenter& pane, const std::string& label, T* value,
                                          Ulvo::Instrumenter::Callback callback)
{
    return pane.AddValue(label, value, std::move(callback));
}

// A vector is edited in one field per component.
template <typename T, int N>
Ulvo::Instrumenter::Handle AddValueWidget(Ulvo::Instrumenter& pane, const std::string& label,
                                          Ulvo::VectorT<T, N>* value, Ulvo::Instrumenter::Callback callback)
{
    return pane.AddVector(label, value, std::move(callback));
}

// A scalar is stored as a named value: element key with the text in its attribute "value".
template <typename T>
void SerializeValue(Ulvo::DiveDedav::Serialization::Serializer& serializer, const std::string& key, T& value)
{
    serializer.Serialize(key, value);
}

// A vector is stored as element key with its components "x", "y", "z", "w" as named values.
template <typename T, int N>
void SerializeValue(Ulvo::DiveDedav::Serialization::Serializer& serializer, const std::string& key,
                    Ulvo::VectorT<T, N>& value)
{
    Ulvo::Serialization::Serialize(serializer, key, value);
}

// The key of element i of a filter's fixed set of values or handles: "Elem_0", "Elem_1", ...
inline std::string ElementKey(std::size_t i)
{
    return "Elem_" + std::to_string(i);
}

// Stores a fixed-size array element by element as the named values "Elem_0", "Elem_1", ...,
// directly among the filter's own values, with no enclosing element.
template <typename T, std::size_t N>
void SerializeElements(Ulvo::DiveDedav::Serialization::Serializer& serializer, std::array<T, N>& elements)
{
    for (std::size_t i = 0; i < N; ++i)
        serializer.Serialize(ElementKey(i), elements[i]);
}
} // namespace MathFilterPack

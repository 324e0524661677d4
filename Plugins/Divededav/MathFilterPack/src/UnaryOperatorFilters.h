// The unary operator family: one function of one scalar, from an input port to an output port
// named after the function. One class template; each registered name is an instance over its
// value type, port names and function.
#pragma once

#include "OperatorArithmetic.h"
#include "ValueTraits.h"

#include "DiveDedav/Filter.h"
#include "DiveDedav/PortData.h"

#include <cmath>
#include <memory>
#include <string>

namespace MathFilterPack
{
// The port names.
inline constexpr char sz_A[] = "A";
inline constexpr char sz_squared[] = "A*A";
inline constexpr char sz_cubed[] = "A*A*A";
inline constexpr char sz_cos[] = "cos( A )";
inline constexpr char sz_acos[] = "acos( A )";
inline constexpr char sz_sin[] = "sin( A )";
inline constexpr char sz_asin[] = "asin( A )";
inline constexpr char sz_tan[] = "tan( A )";
inline constexpr char sz_atan[] = "atan( A )";
inline constexpr char sz_Rad[] = "Rad";
inline constexpr char sz_Degree[] = "Degree";

// The operations. Powers multiply left to right in the value type's arithmetic (int wraps).
template <typename T>
struct square
{
    T operator()(const T& x) const { return Multiply(x, x); }
};

template <typename T>
struct cube
{
    T operator()(const T& x) const { return Multiply(Multiply(x, x), x); }
};

// The trigonometric functions compute in double precision and round to T, also for float.
template <typename T>
struct applyCos
{
    T operator()(const T& x) const { return static_cast<T>(std::cos(double(x))); }
};

template <typename T>
struct applyACos
{
    T operator()(const T& x) const { return static_cast<T>(std::acos(double(x))); }
};

template <typename T>
struct applySin
{
    T operator()(const T& x) const { return static_cast<T>(std::sin(double(x))); }
};

template <typename T>
struct applyASin
{
    T operator()(const T& x) const { return static_cast<T>(std::asin(double(x))); }
};

template <typename T>
struct applyTan
{
    T operator()(const T& x) const { return static_cast<T>(std::tan(double(x))); }
};

template <typename T>
struct applyATan
{
    T operator()(const T& x) const { return static_cast<T>(std::atan(double(x))); }
};

// 180/pi and pi/180 rounded to the value type; an angle converts with one multiplication.
template <typename T>
struct AngleFactors;

template <>
struct AngleFactors<float>
{
    static constexpr float RadToDegree = 0x1.ca5dc2p+5f; // 57.29578 (bits 0x42652EE1)
    static constexpr float DegreeToRad = 0x1.1df46ap-6f; // 0.017453292 (bits 0x3C8EFA35)
};

template <>
struct AngleFactors<double>
{
    static constexpr double RadToDegree = 0x1.ca5dc1a63c1f8p+5; // 57.29577951308232 (bits 0x404CA5DC1A63C1F8)
    static constexpr double DegreeToRad = 0x1.1df46a2529d39p-6; // 0.017453292519943295 (bits 0x3F91DF46A2529D39)
};

template <typename T>
struct applyRadToDegree
{
    T operator()(const T& x) const { return x * AngleFactors<T>::RadToDegree; }
};

template <typename T>
struct applyDegreeToRad
{
    T operator()(const T& x) const { return x * AngleFactors<T>::DegreeToRad; }
};

// Input InName ("hIn") and output OutName ("hOut"). A run whose input is valid computes Op of
// it and flags the output valid; otherwise the result and the flag stay. The output always
// points at the result, which starts at zero and is not stored. A run whose input carries no
// data does nothing.
template <typename T, typename R, const char* InName, const char* OutName, typename Op>
class FilterUnaryOperator : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterUnaryOperator(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterUnaryOperator() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hIn, std::make_unique<ValuePort<T>>(PortSettings(Receiving, InName, false)));
        AddPort(m_hOut, std::make_unique<ValuePort<R>>(PortSettings(Source, OutName, false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(m_hIn))
            return;
        const bool valid = m_hIn->IsValid();
        if (valid)
            m_Result = Op()(*m_hIn->GetData());
        m_hOut->SetData(&m_Result, valid);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hIn", m_hIn);
        serializer.Serialize("hOut", m_hOut);
    }

private:
    R m_Result = R();
    ValueHandle<T> m_hIn;
    ValueHandle<R> m_hOut;
};

// The instances, which all map T to T.
template <typename T, const char* InName, const char* OutName, template <typename> class Op>
using UnaryOperator = FilterUnaryOperator<T, T, InName, OutName, Op<T>>;
} // namespace MathFilterPack

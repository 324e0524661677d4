// The binary operator family: two operands "A" and "B" of one type combined into one result,
// with the output named after the operation. One class template; each registered name is an
// instance over its value type, result type, output label and operation.
#pragma once

#include "OperatorArithmetic.h"
#include "ValueTraits.h"

#include "DiveDedav/Filter.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/PortData.h"

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace MathFilterPack
{
// The output labels.
inline constexpr char sz_plus[] = "A + B";
inline constexpr char sz_minus[] = "A - B";
inline constexpr char sz_divides[] = "A / B";
inline constexpr char sz_multiplies[] = "A * B";
inline constexpr char sz_max[] = "Max( A, B )";
inline constexpr char sz_min[] = "Min( A, B )";
inline constexpr char sz_atan2[] = "atan2( A, B )";
inline constexpr char sz_and[] = "A AND B";
inline constexpr char sz_or[] = "A OR B";
inline constexpr char sz_less[] = "A < B";
inline constexpr char sz_greater[] = "A > B";
inline constexpr char sz_less_equal[] = "A <= B";
inline constexpr char sz_greater_equal[] = "A >= B";
inline constexpr char sz_equalto[] = "A == B";
inline constexpr char sz_not_equalto[] = "A != B";

// The operations. Comparisons and logic are the standard library's function objects; the
// arithmetic ones below wrap int (see OperatorArithmetic.h).
template <typename T>
struct applyPlus
{
    T operator()(const T& a, const T& b) const { return Add(a, b); }
};

template <typename T>
struct applyMinus
{
    T operator()(const T& a, const T& b) const { return Subtract(a, b); }
};

// Scalars multiply in their own arithmetic; square matrices form the product a * b, which for
// column vectors applies b first and then a.
template <typename T>
struct applyMultiplies
{
    T operator()(const T& a, const T& b) const
    {
        if constexpr (std::is_arithmetic_v<T>)
            return Multiply(a, b);
        else
            return a * b;
    }
};

// Floating point divides by IEEE rules (a zero divisor gives an infinity or NaN). An integer
// division by zero would trap and end the program, so it throws; INT_MIN / -1 overflows, so it
// wraps like the rest of the family and gives INT_MIN.
template <typename T>
struct applyDivides
{
    T operator()(const T& a, const T& b) const
    {
        if constexpr (std::is_integral_v<T>)
        {
            if (b == 0)
                throw std::runtime_error("Division by zero");
            if constexpr (std::is_signed_v<T>)
                if (b == -1)
                    return Subtract(T(0), a);
        }
        return a / b;
    }
};

// B on ties and whenever either operand is NaN.
template <typename T>
struct applyMax
{
    T operator()(const T& a, const T& b) const { return a > b ? a : b; }
};

template <typename T>
struct applyMin
{
    T operator()(const T& a, const T& b) const { return a < b ? a : b; }
};

// The angle of the point (b, a) in radians, in double precision, rounded to T.
template <typename T>
struct applyATan2
{
    T operator()(const T& a, const T& b) const { return static_cast<T>(std::atan2(double(a), double(b))); }
};

// Inputs "A" and "B" (handles stored under "In0" and "In1") and output Label ("Out"). A run in
// which either input is valid computes Op(A, B) with both inputs' current values and flags the
// output valid; otherwise the result and the flag stay. The output always points at the result,
// which starts at zero and is not stored. A run in which an input carries no data does nothing.
template <typename T, typename R, const char* Label, typename Op>
class FilterBinaryOperator : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterBinaryOperator(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterBinaryOperator() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hInA, std::make_unique<ValuePort<T>>(PortSettings(Receiving, "A", false)));
        AddPort(m_hInB, std::make_unique<ValuePort<T>>(PortSettings(Receiving, "B", false)));
        AddPort(m_hOut, std::make_unique<ValuePort<R>>(PortSettings(Source, Label, false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(m_hInA, m_hInB))
            return;
        const bool changed = m_hInA->IsValid() || m_hInB->IsValid();
        if (changed)
            m_Result = Op()(*m_hInA->GetData(), *m_hInB->GetData());
        m_hOut->SetData(&m_Result, changed);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("In0", m_hInA);
        serializer.Serialize("In1", m_hInB);
        serializer.Serialize("Out", m_hOut);
    }

private:
    R m_Result = R();
    ValueHandle<T> m_hInA;
    ValueHandle<T> m_hInB;
    ValueHandle<R> m_hOut;
};

// The instances whose result has the operands' type, and the comparisons.
template <typename T, const char* Label, template <typename> class Op>
using ArithmeticOperator = FilterBinaryOperator<T, T, Label, Op<T>>;
template <typename T, const char* Label, template <typename> class Op>
using ComparisonOperator = FilterBinaryOperator<T, bool, Label, Op<T>>;
} // namespace MathFilterPack

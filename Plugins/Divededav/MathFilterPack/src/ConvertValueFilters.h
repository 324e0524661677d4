// The conversion family: one scalar converted from a source type to a target type, with the last
// converted value kept in the blueprint. One class template over the two types; the conversion
// of each pair is a small table below.
#pragma once

#include "ValueTraits.h"

#include "DiveDedav/Filter.h"
#include "DiveDedav/FloatNarrowing.h"
#include "DiveDedav/PortData.h"

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace MathFilterPack
{
// Widening is exact; int to float and double to float round to the nearest, ties to even.
template <typename S, typename T>
struct Conversion
{
    static T Apply(S value) { return static_cast<T>(value); }
};

// Truncates toward zero. NaN, the infinities and everything outside the int range give INT_MIN;
// they are checked first, since the cast of such a value is undefined.
template <>
struct Conversion<float, int>
{
    static int Apply(float value)
    {
        if (value >= -2147483648.0f && value < 2147483648.0f)
            return static_cast<int>(value);
        return INT_MIN;
    }
};

// A magnitude that rounds beyond the largest float gives the infinity of its sign.
template <>
struct Conversion<double, float>
{
    static float Apply(double value) { return Ulvo::NarrowToFloat(value); }
};

// Input "From" and output "To" (handles stored under "hFrom" and "hTo"). Every run converts the
// value at the input, whether flagged valid or not, and flags the output valid; a run whose input
// carries no data does nothing. The converted value starts at zero and is stored under
// "CurrentValue".
template <typename S, typename T>
class FilterConvertValueT : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterConvertValueT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterConvertValueT() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hFrom, std::make_unique<ValuePort<S>>(PortSettings(Receiving, "From", false)));
        AddPort(m_hTo, std::make_unique<ValuePort<T>>(PortSettings(Source, "To", false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(m_hFrom))
            return;
        m_CurrentValue = Conversion<S, T>::Apply(*m_hFrom->GetData());
        m_hTo->SetData(&m_CurrentValue, true);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hFrom", m_hFrom);
        serializer.Serialize("hTo", m_hTo);
        SerializeValue(serializer, "CurrentValue", m_CurrentValue);
    }

private:
    T m_CurrentValue = T();
    ValueHandle<S> m_hFrom;
    ValueHandle<T> m_hTo;
};
} // namespace MathFilterPack

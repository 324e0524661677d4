// The make-vector family: per vector type a filter that composes a vector from one optional
// scalar input per component. One class template over the vector type.
#pragma once

#include "ValueTraits.h"

#include "DiveDedav/Filter.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace MathFilterPack
{
// Inputs "0", "1", ... (one per component, all optional; handles stored under "Elem_0",
// "Elem_1", ...) and output "Vec" (stored under "hOut"); the vector is stored under "Value".
// In every run a component whose input never received data is 0, a valid input gives its value,
// and a connected input that is not valid keeps the component as it was (after a load: the
// loaded one). The output is flagged valid when at least one input was valid.
template <typename V>
class FilterMakeVecT : public Ulvo::DiveDedav::Filter
{
    using E = std::remove_reference_t<decltype(std::declval<V&>()[0])>;
    static constexpr int N = V::Size();

public:
    bool ChangesByItself() const override { return false; }
    FilterMakeVecT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMakeVecT() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        for (int i = 0; i < N; ++i)
            AddPort(m_hIn[i], std::make_unique<ValuePort<E>>(PortSettings(Receiving, std::to_string(i), true)));
        AddPort(m_hOut, std::make_unique<ValuePort<V>>(PortSettings(Source, "Vec", false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        bool anyValid = false;
        for (int i = 0; i < N; ++i)
        {
            const ValuePort<E>& in = *m_hIn[i];
            anyValid = anyValid || in.IsValid();
            if (in.GetData() == nullptr)
                m_Value[i] = E(0);
            else if (in.IsValid())
                m_Value[i] = *in.GetData();
        }
        m_hOut->SetData(&m_Value, anyValid);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        for (int i = 0; i < N; ++i)
            serializer.Serialize(ElementKey(i), m_hIn[i]);
        serializer.Serialize("hOut", m_hOut);
        SerializeValue(serializer, "Value", m_Value);
    }

private:
    ValueHandle<E> m_hIn[N];
    ValueHandle<V> m_hOut;
    V m_Value{}; // every component 0 until a run or a load sets it
};
} // namespace MathFilterPack

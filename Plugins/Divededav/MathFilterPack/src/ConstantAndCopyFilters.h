// The constant and copy family: per value type a filter that holds a value set in the pane and
// one that keeps a copy of the last valid value at its input.
#pragma once

#include "ValueTraits.h"

#include "DiveDedav/ConstValueFilterT.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/PortData.h"

#include <memory>
#include <string>
#include <utility>

namespace MathFilterPack
{
// The row of a math value type: its initial value, one field per scalar or component in the pane,
// stored as a named value (a scalar) or in the vector form.
template <typename T>
struct MathConstantRow
{
    static T Initial() { return ValueTraits<T>::Initial(); }
    static void AddWidget(Ulvo::Instrumenter& pane, const std::string& label, T* value,
                          Ulvo::Instrumenter::Callback callback)
    {
        AddValueWidget(pane, label, value, std::move(callback));
    }
    static void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer, const std::string& key, T& value)
    {
        SerializeValue(serializer, key, value);
    }
};

// "<Prefix>.Const" of every value type with a row in ValueTraits.
template <typename T>
class FilterConstValueT : public Ulvo::DiveDedav::ConstValueFilterT<T, MathConstantRow<T>>
{
public:
    using Ulvo::DiveDedav::ConstValueFilterT<T, MathConstantRow<T>>::ConstValueFilterT;
};

// Input "In" and output "Copy" (handles stored under "In0" and "Out0"). A run whose input is
// valid copies the value; the output points at the copy and is flagged valid exactly in those
// runs. The copy itself is not stored and starts at zero.
template <typename T>
class FilterCopyValueT : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterCopyValueT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterCopyValueT() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hIn, std::make_unique<ValuePort<T>>(PortSettings(Receiving, "In", false)));
        AddPort(m_hOut, std::make_unique<ValuePort<T>>(PortSettings(Source, "Copy", false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(m_hIn))
            return;
        const bool valid = m_hIn->IsValid();
        if (valid)
            m_HeldCopy = *m_hIn->GetData();
        m_hOut->SetData(&m_HeldCopy, valid);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("In0", m_hIn);
        serializer.Serialize("Out0", m_hOut);
    }

private:
    T m_HeldCopy = T();
    ValueHandle<T> m_hIn;
    ValueHandle<T> m_hOut;
};
} // namespace MathFilterPack

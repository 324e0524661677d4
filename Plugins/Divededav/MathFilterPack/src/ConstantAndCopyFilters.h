// The constant and copy family: per value type a filter that holds a value set in the pane and
// one that keeps a copy of the last valid value at its input.
#pragma once

#include "ValueTraits.h"

#include "DiveDedav/Filter.h"
#include "DiveDedav/PortData.h"

#include <memory>
#include <string>

namespace MathFilterPack
{
// Output "Const" points at the held value, which the pane edits and the blueprint stores under
// "CurrentValue" (the handle under "Out0"). The output is flagged valid only in the first run
// after the value changed (made, loaded or edited), so downstream sees each value once as new.
template <typename T>
class FilterConstValueT : public Ulvo::DiveDedav::Filter
{
public:
    FilterConstValueT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterConstValueT() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hOut, std::make_unique<ValuePort<T>>(PortSettings(Source, "Const", false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        const bool changed = m_bChanged;
        m_bChanged = false;
        m_hOut->SetData(&m_CurrentValue, changed);
    }

    // Loading leaves the changed flag set, so the loaded value goes out flagged in the first run.
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("Out0", m_hOut);
        SerializeValue(serializer, "CurrentValue", m_CurrentValue);
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        AddValueWidget(pane, "Output Value", &m_CurrentValue, [this] { OnValueChanged(); });
    }

    void OnValueChanged() { m_bChanged = true; }

private:
    T m_CurrentValue = ValueTraits<T>::Initial();
    bool m_bChanged = true;
    ValueHandle<T> m_hOut;
};

// Input "In" and output "Copy" (handles stored under "In0" and "Out0"). A run whose input is
// valid copies the value; the output points at the copy and is flagged valid exactly in those
// runs. The copy itself is not stored and starts at zero.
template <typename T>
class FilterCopyValueT : public Ulvo::DiveDedav::Filter
{
public:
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

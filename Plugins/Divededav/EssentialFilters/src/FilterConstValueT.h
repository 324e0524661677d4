// The text constant family: a text edited in the pane, offered on an output.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/Instrumenter.h"

#include <memory>
#include <string>

namespace EssentialFilters
{
// Output "Const" (handle "Out0") points at the value, stored under "CurrentValue" (wide text as
// UTF-8). The output is flagged valid only in the first run after the value was made, loaded or
// edited.
template <typename T>
class FilterConstValueT : public Ulvo::DiveDedav::Filter
{
public:
    FilterConstValueT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterConstValueT() override = default;

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        const bool changed = m_bChanged;
        m_bChanged = false;
        m_hOut->SetData(&m_Value, changed);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("Out0", m_hOut);
        serializer.Serialize("CurrentValue", m_Value);
    }

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hOut, std::make_unique<SimplePortT<T>>(PortSettings(Source, "Const", false)));
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        pane.AddString("Output Value", &m_Value, [this] { OnValueChanged(); });
    }

    void OnValueChanged() { m_bChanged = true; }

private:
    T m_Value;
    bool m_bChanged = true;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::SimplePortT<T>> m_hOut;
};
} // namespace EssentialFilters

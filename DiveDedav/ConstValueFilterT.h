// The constant filter family: a value set in the parameter pane, offered on one output.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/Serializer.h"

#include <memory>
#include <string>

namespace Ulvo
{
namespace DiveDedav
{
// Output "Const" (handle stored under "Out0") points at the value, which the pane edits (label
// "Output Value") and the blueprint stores under "CurrentValue". The output is flagged valid only
// in the first run after the value changed (made, loaded or edited), so downstream sees each value
// once as new; loading leaves the changed flag set, so the loaded value goes out flagged.
// A plug-in derives its registered class from it with a row of its value types:
//     static T Initial();                                      the value after construction
//     static void AddWidget(Instrumenter&, const std::string& label, T*, Instrumenter::Callback);
//     static void Serialize(Serialization::Serializer&, const std::string& key, T&);
template <typename T, typename Row>
class ConstValueFilterT : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
    ConstValueFilterT(Core& core, const std::string& name) : Filter(core, name, name) {}

    void CreatePorts() override
    {
        AddPort(m_hOut, std::make_unique<SimplePortT<T>>(PortSettings(Source, "Const", false)));
    }

    void Execute(ScopeExecuter&) override
    {
        const bool changed = m_bChanged;
        m_bChanged = false;
        m_hOut->SetData(&m_CurrentValue, changed);
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("Out0", m_hOut);
        Row::Serialize(serializer, "CurrentValue", m_CurrentValue);
    }

    void Instrument(Instrumenter& pane) override
    {
        Row::AddWidget(pane, "Output Value", &m_CurrentValue, [this] { OnValueChanged(); });
    }

    void OnValueChanged() { m_bChanged = true; }

private:
    T m_CurrentValue = Row::Initial();
    bool m_bChanged = true;
    PortHandle<SimplePortT<T>> m_hOut;
};
} // namespace DiveDedav
} // namespace Ulvo

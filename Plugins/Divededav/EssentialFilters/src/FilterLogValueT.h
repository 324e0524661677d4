// The log family: writes the value at its input to the debug log on every run.
#pragma once

#include "EssentialFilters.h"

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/PortData.h"

#include <memory>
#include <string>

namespace EssentialFilters
{
// Input "In" (handle stored under "hInput0"). Each run writes the value and then "\n" to the
// debug log as two pieces, whatever the input's valid flag says. A connected input whose producer
// has delivered nothing is not read: nothing is written in that run.
template <typename T>
class FilterLogValueT : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterLogValueT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterLogValueT() override = default;

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(m_hIn))
            return;
        Ulvo::DebugLog& log = GetDebugLog();
        log << *m_hIn->GetData();
        log << "\n";
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hInput0", m_hIn);
    }

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hIn, std::make_unique<SimplePortT<T>>(PortSettings(Receiving, "In", false)));
    }

private:
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::SimplePortT<T>> m_hIn;
};
} // namespace EssentialFilters

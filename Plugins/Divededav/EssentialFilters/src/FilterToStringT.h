// The to-string family: a number at the input becomes text at the output.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/PortData.h"

#include <memory>
#include <sstream>
#include <string>

namespace EssentialFilters
{
// Input "In" and output "String" (handles "hIn", "hOut"). A valid input is formatted with the
// stream's defaults (decimal integers, six significant digits in general notation) and handed on
// flagged valid; an invalid one leaves the last text in place, unflagged. An input that carries
// no data makes the run do nothing.
template <typename T>
class FilterToStringT : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterToStringT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterToStringT() override = default;

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(m_hIn))
            return;
        const bool valid = m_hIn->IsValid();
        if (valid)
        {
            std::ostringstream text;
            text << *m_hIn->GetData();
            m_sString = text.str();
        }
        m_hOut->SetData(&m_sString, valid);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hIn", m_hIn);
        serializer.Serialize("hOut", m_hOut);
    }

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hIn, std::make_unique<SimplePortT<T>>(PortSettings(Receiving, "In", false)));
        AddPort(m_hOut, std::make_unique<SimplePortT<std::string>>(PortSettings(Source, "String", false)));
    }

private:
    std::string m_sString;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::SimplePortT<T>> m_hIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::SimplePortT<std::string>> m_hOut;
};
} // namespace EssentialFilters

// A plain value filter: "Result" is twice "Value".
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"

#include <memory>
#include <string>

namespace Tutorial
{
// Doubles a float from its input port and publishes the product on its output port. CreatePorts or
// a load binds the two handles, and Execute then reads through one and writes through the other.
// The result is kept in a member because the output port receives its address, not a copy made
// here.
class FilterNoGraphics : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterNoGraphics(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterNoGraphics() override = default;

    // Only a value marked new is doubled; otherwise "Result" is neither pointed at nor marked.
    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        const Ulvo::FloatPort& in = *m_hIn;
        // This check has to come before GetData is dereferenced below, as an input without data
        // has no value to read.
        if (!in.IsValid() || !Ulvo::DiveDedav::HaveData(m_hIn))
            return;
        // An input of 2.5 gives 5.
        m_fResult = *in.GetData() * 2.0f;
        (*m_hOut).SetData(&m_fResult, true);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        // The handles are the only state saved; m_fResult is computed anew from the input.
        serializer.Serialize("In0", m_hIn);
        serializer.Serialize("Out", m_hOut);
    }

    void CreatePorts() override
    {
        AddPort(m_hIn, std::make_unique<Ulvo::FloatPort>(Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Receiving, "Value")));
        AddPort(m_hOut, std::make_unique<Ulvo::FloatPort>(Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "Result")));
    }

private:
    Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort> m_hIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort> m_hOut;
    float m_fResult = 0.0f;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "Tutorial.FilterNoGraphics", "src\\FilterNoGraphics.cpp", "Tutorial on general Divededav Filter", "Tutorial;",
    Ulvo::DiveDedav::MakeFilterFactory<FilterNoGraphics>()));
} // namespace
} // namespace Tutorial

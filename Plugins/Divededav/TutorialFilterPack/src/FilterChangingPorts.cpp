// A filter whose float outputs the user chooses in the parameter pane: "0", "1", ... each
// delivering its position times two.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"

#include <memory>
#include <string>
#include <vector>

namespace Tutorial
{
// Every change of the number drops all dynamic outputs with their edges and makes the new set
// from "0" upwards. Loading a blueprint does not make ports: the blueprint recreates the saved
// ones and the stored handles find them by id.
class FilterChangingPorts : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    // The largest number of outputs the pane offers, and the most a stored file may ask for.
    static constexpr unsigned int MaxDynamicPorts = 20;

    FilterChangingPorts(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterChangingPorts() override = default;

    // The values are pointed at anew in every run, after the resize, so a reallocation never
    // leaves the executer a stale pointer.
    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        m_vValues.resize(m_vDynamicPorts.size());
        for (std::size_t i = 0; i < m_vValues.size(); ++i)
            m_vValues[i] = static_cast<float>(i) * 2.0f;
        for (std::size_t i = 0; i < m_vDynamicPorts.size(); ++i)
            (*m_vDynamicPorts[i]).SetData(&m_vValues[i], true);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        Ulvo::DiveDedav::SerializeAtMost(serializer, "sNumDynamicPorts", m_uiNumDynamicPorts, MaxDynamicPorts);
        serializer.SerializeVector("DynamicPorts", m_vDynamicPorts, "PortHandle");
    }

    void CreatePorts() override {}

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddRangedValue("Number of Additional Ports", &m_uiNumDynamicPorts, 0u, MaxDynamicPorts, 1u,
                                    [this] { RebuildPorts(); });
    }

private:
    using OutputHandle = Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort>;

    void RebuildPorts()
    {
        RemoveDynamicPorts();
        for (unsigned int i = 0; i < m_uiNumDynamicPorts; ++i)
        {
            OutputHandle handle;
            AddPort(handle, std::make_unique<Ulvo::FloatPort>(
                                Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, std::to_string(i), false)));
            m_vDynamicPorts.push_back(handle);
        }
    }

    // The blueprint removes every edge of a port before the port goes.
    void RemoveDynamicPorts()
    {
        for (const OutputHandle& handle : m_vDynamicPorts)
            RemovePort(handle);
        m_vDynamicPorts.clear();
    }

    unsigned int m_uiNumDynamicPorts = 0;
    std::vector<OutputHandle> m_vDynamicPorts;
    std::vector<float> m_vValues;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "Tutorial.DynamicPortChange", "src\\FilterChangingPorts.cpp", "Tutorial on how to change ports dynamically",
    "Tutorial;", Ulvo::DiveDedav::MakeFilterFactory<FilterChangingPorts>()));
} // namespace
} // namespace Tutorial

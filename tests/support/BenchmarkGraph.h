// A graph for benchmarks: a core that has loaded a staged plug-in, a source handing on its value
// as new in every run, and one filter of the plug-in fed by it.
#pragma once

#include "DiveDedav/DefaultScopeExecuter.h"
#include "support/PluginTestSupport.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace UlvoTest
{
template <typename T>
class SourcedFilterBench
{
public:
    // prepareCore runs before the plug-in's init callback (a GL plug-in wants its device and
    // context first).
    SourcedFilterBench(const std::wstring& plugin, const std::function<void(Ulvo::Core&)>& prepareCore,
                       const std::string& filter, const std::string& input, T value)
        : m_Plugin(plugin)
    {
        RegisterDefaultPorts(m_Core);
        if (prepareCore)
            prepareCore(m_Core);
        m_Plugin.Description()->m_InitCallback(m_Core);
        FilterRegistry& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core);
        registry.RegisterFilter("Bench.Source", FactoryOf<SourceFilterT<T>>());
        m_pBlueprint = std::make_shared<Blueprint>(&registry, nullptr);
        m_pBlueprint->CreateGlobalScope();
        m_pSource = std::dynamic_pointer_cast<SourceFilterT<T>>(
            m_pBlueprint->CreateFilter("Bench.Source", m_pBlueprint->GetGlobalScope()));
        m_pFilter = m_pBlueprint->CreateFilter(filter, m_pBlueprint->GetGlobalScope());
        if (!m_pSource || !m_pFilter)
            throw std::runtime_error("the benchmark graph has no " + filter);
        m_pSource->m_Value = std::move(value);
        m_pBlueprint->Connect(FindPort(*m_pSource, "Out"), FindPort(*m_pFilter, input));
        if (!m_pBlueprint->Validate(nullptr))
            throw std::runtime_error("the benchmark graph does not validate");
    }
    // The filters go before the registry, the registry (holding the plug-in's factories) before
    // the plug-in.
    ~SourcedFilterBench()
    {
        m_pSource.reset();
        m_pFilter.reset();
        m_pBlueprint.reset();
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    // One run: the value is new, so the filter does all its work.
    void Run()
    {
        DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(m_pBlueprint);
    }

    const Filter& GetFilter() const { return *m_pFilter; }
    // The value the filter reads: the source's own copy, which a hand-written loop should read too
    // (where the parts of a large value lie in memory decides much of the time).
    const T& Value() const { return m_pSource->m_Value; }
    // The source itself, for a benchmark whose runs hand the value on as not new.
    SourceFilterT<T>& Source() { return *m_pSource; }

private:
    Ulvo::Core m_Core;
    StagedPlugin m_Plugin;
    std::shared_ptr<Blueprint> m_pBlueprint;
    std::shared_ptr<SourceFilterT<T>> m_pSource;
    std::shared_ptr<Filter> m_pFilter;
};
} // namespace UlvoTest

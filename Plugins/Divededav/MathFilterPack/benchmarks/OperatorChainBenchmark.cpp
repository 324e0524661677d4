// A chain of 10,000 "Float.Plus" run by the executer against a hand-written loop that calls the
// same filters' Execute and hands each output on to the inputs it feeds, as the executer does.
// Both are checked to reach the same final sum before anything is timed; both are timed in
// alternating pairs and the median ratio is printed.
#include "support/PluginTestSupport.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{
using namespace Ulvo::DiveDedav;

constexpr int kOperators = 10000;

// A source flagged valid in every run, so that every run recomputes the whole chain.
using FloatSource = UlvoTest::SourceFilterT<float>;

// Source s feeds both inputs of the first sum and input B of every later one; sum i adds the
// previous sum and s, so the last one is (kOperators + 1) * s.
class Chain
{
public:
    Chain() : m_Plugin(L"MathFilterPack")
    {
        RegisterDefaultPorts(m_Core);
        m_Plugin.Description()->m_InitCallback(m_Core);
        FilterRegistry& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core);
        registry.RegisterFilter("Test.Source.Float", UlvoTest::FactoryOf<FloatSource>());
        m_pBlueprint = std::make_shared<Blueprint>(&registry, nullptr);
        m_pBlueprint->CreateGlobalScope();
        m_pSource = std::dynamic_pointer_cast<FloatSource>(
            m_pBlueprint->CreateFilter("Test.Source.Float", m_pBlueprint->GetGlobalScope()));
        PortHandle<Port> previous = UlvoTest::FindPort(*m_pSource, "Out");
        const PortHandle<Port> source = previous;
        for (int i = 0; i < kOperators; ++i)
        {
            std::shared_ptr<Filter> sum = m_pBlueprint->CreateFilter("Float.Plus", m_pBlueprint->GetGlobalScope());
            m_pBlueprint->Connect(previous, UlvoTest::FindPort(*sum, "A"));
            m_pBlueprint->Connect(source, UlvoTest::FindPort(*sum, "B"));
            previous = UlvoTest::FindPort(*sum, "A + B");
            m_Sums.push_back(sum);
        }
        m_Last = previous;
        if (!m_pBlueprint->Validate(nullptr))
            throw std::runtime_error("the chain does not validate");
    }
    ~Chain()
    {
        m_Sums.clear();
        m_pSource.reset();
        m_pBlueprint.reset();
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    void SetSource(float value) { m_pSource->m_Value = value; }
    float LastSum() const { return *static_cast<const float*>((*m_Last).GetDataPointer()); }
    std::shared_ptr<Blueprint> GetBlueprint() const { return m_pBlueprint; }

private:
    Ulvo::Core m_Core;
    UlvoTest::StagedPlugin m_Plugin;
    std::shared_ptr<Blueprint> m_pBlueprint;
    std::shared_ptr<FloatSource> m_pSource;
    std::vector<std::shared_ptr<Filter>> m_Sums;
    PortHandle<Port> m_Last;
};

// The same run written by hand: the filters in the blueprint's order, each output handed to the
// inputs its edges lead to, its flag cleared, the filter's inputs invalidated. The ports sit in
// two flat arrays, each step naming its ranges, so that the loop follows no pointers it need not.
class HandLoop
{
public:
    explicit HandLoop(const Blueprint& blueprint)
    {
        for (const auto& item : blueprint.GetExecutionOrder().at(blueprint.GetGlobalScope().GetScope()))
        {
            Step step;
            step.m_pFilter = static_cast<Filter*>(item.get());
            step.m_uiFirstDestination = unsigned(m_Destinations.size());
            step.m_uiFirstInput = unsigned(m_Inputs.size());
            for (const PortHandle<Port>& port : step.m_pFilter->GetPortHandles())
            {
                if (!port->IsSourcePort())
                {
                    m_Inputs.push_back(port.operator->());
                    continue;
                }
                step.m_pOutput = port.operator->();
                for (const auto& edge : blueprint.GetEdgesOfPort(port))
                    m_Destinations.push_back(edge->GetDestination().operator->());
            }
            step.m_uiEndDestination = unsigned(m_Destinations.size());
            step.m_uiEndInput = unsigned(m_Inputs.size());
            m_Steps.push_back(step);
        }
    }

    void Run(ScopeExecuter& executer)
    {
        Port* const* destinations = m_Destinations.data();
        Port* const* inputs = m_Inputs.data();
        for (const Step& step : m_Steps)
        {
            step.m_pFilter->Execute(executer);
            for (unsigned int d = step.m_uiFirstDestination; d != step.m_uiEndDestination; ++d)
                destinations[d]->TakeDataFrom(*step.m_pOutput);
            step.m_pOutput->SetValid(false);
            for (unsigned int i = step.m_uiFirstInput; i != step.m_uiEndInput; ++i)
                inputs[i]->Invalidate();
        }
    }

private:
    struct Step
    {
        Filter* m_pFilter = nullptr;
        Port* m_pOutput = nullptr;
        unsigned int m_uiFirstDestination = 0, m_uiEndDestination = 0;
        unsigned int m_uiFirstInput = 0, m_uiEndInput = 0;
    };
    std::vector<Step> m_Steps;
    std::vector<Port*> m_Destinations;
    std::vector<Port*> m_Inputs;
};

Chain& GetChain()
{
    static Chain chain;
    return chain;
}

HandLoop& GetHandLoop()
{
    static HandLoop loop(*GetChain().GetBlueprint());
    return loop;
}

void RunByExecuter()
{
    DefaultScopeExecuter executer;
    executer.ExecuteBlueprint(GetChain().GetBlueprint());
}

void RunByHand()
{
    DefaultScopeExecuter unused;
    GetHandLoop().Run(unused);
}

// Each side once, with a source value of its own, so that neither can show the other's sum.
bool SameSums()
{
    Chain& chain = GetChain();
    const float expected1 = float(kOperators + 1) * 1.0f;
    const float expected2 = float(kOperators + 1) * 2.0f;
    chain.SetSource(1.0f);
    RunByExecuter();
    const float executer1 = chain.LastSum();
    chain.SetSource(2.0f);
    RunByHand();
    const float byHand2 = chain.LastSum();
    RunByExecuter();
    const float executer2 = chain.LastSum();
    chain.SetSource(1.0f);
    RunByHand();
    const float byHand1 = chain.LastSum();
    std::printf("%d chained sums; source 1: executer %.1f, by hand %.1f; source 2: executer %.1f, by hand %.1f "
                "(expected %.1f and %.1f)\n",
                kOperators, executer1, byHand1, executer2, byHand2, expected1, expected2);
    return executer1 == expected1 && byHand1 == expected1 && executer2 == expected2 && byHand2 == expected2;
}

} // namespace

int main(int argc, char** argv)
{
    // The pass-through chain of DiveDedav_GraphRunBenchmark measures the executer alone.
    return UlvoTest::RunCheckedPairedBenchmarks(argc, argv, SameSums, {{"OperatorChain", RunByExecuter, RunByHand, 2.0}});
}

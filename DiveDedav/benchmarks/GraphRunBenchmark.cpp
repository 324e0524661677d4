// Running a validated blueprint of 10,000 pass-through filters, as a chain and as a fan-out,
// against a hand-written loop that makes the same calls of the items and pointer hand-offs (the
// ports' own, without a virtual call, as the executer hands on ports without a hand-on of their
// own); both sides are timed in alternating pairs and the median ratio is printed against its
// goal.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/Filter.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Ulvo::DiveDedav;

namespace
{
constexpr int kFilters = 10000;

// Hands its input pointer on; without input it offers its own value.
class PassThrough : public Filter
{
public:
    PassThrough(Ulvo::Core& core) : Filter(core, "PassThrough", "PassThrough") {}

    void CreatePorts() override
    {
        PortHandle<Ulvo::FloatPort> in, out;
        AddPort(in, std::unique_ptr<Port>(new Ulvo::FloatPort(PortSettings(PortType::Receiving, "In", true))));
        AddPort(out, std::unique_ptr<Port>(new Ulvo::FloatPort(PortType::Source, "Out")));
        m_pIn = in.operator->();
        m_pOut = out.operator->();
    }

    void Execute(ScopeExecuter&) override
    {
        float* value = m_pIn->GetData();
        m_pOut->SetData(value ? value : &m_fValue, true);
    }

    Ulvo::FloatPort* m_pIn = nullptr;
    Ulvo::FloatPort* m_pOut = nullptr;
    float m_fValue = 1.0f;
};

// The graph both ways: as a blueprint and as the arrays a hand-written loop walks.
struct Graph
{
    explicit Graph(bool fanOut)
    {
        blueprint->CreateGlobalScope();
        for (int i = 0; i <= kFilters; ++i)
        {
            auto filter = std::make_shared<PassThrough>(core);
            filter->CreatePorts();
            blueprint->AddFilter(ScopeHandle(), filter);
            filters.push_back(filter);
        }
        // Filter 0 feeds the others: the next one (a chain) or all of them (a fan-out).
        for (int i = 1; i <= kFilters; ++i)
        {
            PassThrough& source = fanOut ? *filters[0] : *filters[i - 1];
            blueprint->Connect(PortHandle<Port>(&source, 1), PortHandle<Port>(filters[i].get(), 0));
            destinations[&source].push_back(filters[i]->m_pIn);
        }
        blueprint->Validate(nullptr);
        // The loop runs the filters in the blueprint's order, as the executer does.
        for (const auto& item : blueprint->GetExecutionOrder().at(blueprint->GetGlobalScope().GetScope()))
            order.push_back(static_cast<PassThrough*>(static_cast<Filter*>(item.get())));
    }

    Ulvo::Core core;
    std::shared_ptr<Blueprint> blueprint = std::make_shared<Blueprint>(nullptr, nullptr);
    std::vector<std::shared_ptr<PassThrough>> filters;
    std::vector<PassThrough*> order;
    std::map<const Filter*, std::vector<Port*>> destinations;
};

// The loop's destinations as one vector per filter in run order, so that it searches nothing.
struct HandLoop
{
    explicit HandLoop(Graph& graph)
    {
        for (PassThrough* filter : graph.order)
            steps.push_back(Step{filter, filter, graph.destinations[filter]});
    }
    struct Step
    {
        // Run through the item's interface, as the executer runs it: called through the filter's
        // own class, the compiler would inline it.
        ScopeItem* item;
        PassThrough* filter;
        std::vector<Port*> destinations;
    };
    void Run(ScopeExecuter& executer)
    {
        for (Step& step : steps)
        {
            step.item->Execute(executer);
            Port* out = step.filter->m_pOut;
            for (Port* destination : step.destinations)
                destination->Port::TakeDataFrom(*out);
            out->SetValid(false);
            step.filter->m_pIn->Port::Invalidate();
        }
    }
    std::vector<Step> steps;
};

// Run once each way, every filter hands on filter 0's value; checked before timing, so that
// the ratio compares the same work.
void CheckBothWaysAgree()
{
    for (const bool fanOut : {false, true})
    {
        Graph byExecuter(fanOut);
        DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(byExecuter.blueprint);
        Graph byHand(fanOut);
        HandLoop loop(byHand);
        loop.Run(executer);
        size_t agreeing = 0;
        for (size_t i = 0; i < byExecuter.filters.size(); ++i)
            if (byExecuter.filters[i]->m_pOut->GetData() == &byExecuter.filters[0]->m_fValue &&
                byHand.filters[i]->m_pOut->GetData() == &byHand.filters[0]->m_fValue)
                ++agreeing;
        std::printf("%s: both ways hand filter 0's value on through %zu of %zu filters\n", fanOut ? "FanOut" : "Chain",
                    agreeing, byExecuter.filters.size());
        if (agreeing != byExecuter.filters.size() || byExecuter.order.size() != byExecuter.filters.size())
            throw std::runtime_error("the executer and the hand-written loop disagree");
    }
}

constexpr double kGoal = 1.25;
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    CheckBothWaysAgree();
    Graph chain(false), fanOut(true), chainByHand(false), fanOutByHand(true);
    HandLoop chainLoop(chainByHand), fanOutLoop(fanOutByHand);
    DefaultScopeExecuter unused;
    const auto byExecuter = [](Graph& graph) {
        return [&graph] {
            DefaultScopeExecuter executer;
            executer.ExecuteBlueprint(graph.blueprint);
            benchmark::DoNotOptimize(graph.filters.back()->m_pOut->GetData());
        };
    };
    const auto byHand = [&unused](HandLoop& loop, Graph& graph) {
        return [&unused, &loop, &graph] {
            loop.Run(unused);
            benchmark::DoNotOptimize(graph.filters.back()->m_pOut->GetData());
        };
    };
    UlvoTest::RegisterPaired("Chain", byExecuter(chain), byHand(chainLoop, chainByHand), UlvoTest::NoFinish);
    UlvoTest::RegisterPaired("FanOut", byExecuter(fanOut), byHand(fanOutLoop, fanOutByHand), UlvoTest::NoFinish);
    UlvoTest::PairedRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintPairedRatio("Chain_median", kGoal);
    reporter.PrintPairedRatio("FanOut_median", kGoal);
    benchmark::Shutdown();
    return 0;
}

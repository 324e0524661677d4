// Running a validated blueprint of 10,000 pass-through filters against a hand-written loop
// that makes the same virtual calls and pointer hand-offs; prints the ratio of the two.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/Filter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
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
            steps.push_back(Step{filter, graph.destinations[filter]});
    }
    struct Step
    {
        PassThrough* filter;
        std::vector<Port*> destinations;
    };
    void Run(ScopeExecuter& executer)
    {
        for (Step& step : steps)
        {
            step.filter->Execute(executer);
            Port* out = step.filter->m_pOut;
            for (Port* destination : step.destinations)
                destination->TakeDataFrom(*out);
            out->SetValid(false);
            step.filter->m_pIn->Invalidate();
        }
    }
    std::vector<Step> steps;
};

void Executer(benchmark::State& state, bool fanOut)
{
    Graph graph(fanOut);
    for (auto _ : state)
    {
        DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(graph.blueprint);
    }
    benchmark::DoNotOptimize(graph.filters.back()->m_pOut->GetData());
}

void HandWritten(benchmark::State& state, bool fanOut)
{
    Graph graph(fanOut);
    HandLoop loop(graph);
    DefaultScopeExecuter unused;
    for (auto _ : state)
        loop.Run(unused);
    benchmark::DoNotOptimize(graph.filters.back()->m_pOut->GetData());
}

BENCHMARK_CAPTURE(Executer, Chain, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HandWritten, Chain, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Executer, FanOut, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HandWritten, FanOut, true)->Unit(benchmark::kMicrosecond);

// Reports as usual and keeps each run's time, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void PrintRatio(const std::string& shape)
    {
        const double executer = m_Times["Executer/" + shape];
        const double byHand = m_Times["HandWritten/" + shape];
        if (executer > 0.0 && byHand > 0.0)
            std::printf("%s: executer / hand-written loop = %.2f (target: within 2)\n", shape.c_str(),
                        executer / byHand);
    }

private:
    std::map<std::string, double> m_Times;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Chain");
    reporter.PrintRatio("FanOut");
    benchmark::Shutdown();
    return 0;
}

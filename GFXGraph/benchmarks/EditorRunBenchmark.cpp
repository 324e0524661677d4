// The editor's graph run (a fresh executer per run, through the blueprint controller) on a
// validated blueprint of 10,000 trivial filters, against one executer made once and reused for
// the same blueprint, timed in alternating pairs. Both sides' filter outputs are compared equal
// before anything is timed, and the median ratio is printed against its goal.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/Filter.h"
#include "GFXGraph/src/BlueprintController.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Ulvo::DiveDedav;
using UlvoEditor::DiveDedavEditor::BlueprintController;

namespace
{
constexpr int kFilters = 10000;

// Its output is its input plus one (0 without input); counts its runs.
class AddOne : public Filter
{
public:
    explicit AddOne(Ulvo::Core& core) : Filter(core, "AddOne", "AddOne") {}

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
        const float* in = m_pIn->GetData();
        m_fValue = (in ? *in : 0.0f) + 1.0f;
        ++m_iRuns;
        m_pOut->SetData(&m_fValue, true);
    }

    Ulvo::FloatPort* m_pIn = nullptr;
    Ulvo::FloatPort* m_pOut = nullptr;
    float m_fValue = -1.0f;
    int m_iRuns = 0;
};

// A chain of the filters in one validated blueprint, and the editor's controller of it (no
// canvas: the run needs none).
struct Graph
{
    Graph()
    {
        blueprint->CreateGlobalScope();
        for (int i = 0; i < kFilters; ++i)
        {
            auto filter = std::make_shared<AddOne>(core);
            filter->CreatePorts();
            blueprint->AddFilter(ScopeHandle(), filter);
            if (i > 0)
                blueprint->Connect(PortHandle<Port>(filters.back().get(), 1), PortHandle<Port>(filter.get(), 0));
            filters.push_back(filter);
        }
        controller.SetBlueprint(blueprint);
        controller.Initialize();
        blueprint->Validate(nullptr);
    }

    // Every filter's output and run count, then both reset.
    std::vector<float> TakeOutputs()
    {
        std::vector<float> outputs;
        for (const auto& filter : filters)
        {
            outputs.push_back(filter->m_fValue);
            outputs.push_back(static_cast<float>(filter->m_iRuns));
            filter->m_fValue = -1.0f;
            filter->m_iRuns = 0;
        }
        return outputs;
    }

    Ulvo::Core core;
    std::shared_ptr<Blueprint> blueprint = std::make_shared<Blueprint>(nullptr, nullptr);
    std::vector<std::shared_ptr<AddOne>> filters;
    BlueprintController controller{core, nullptr, nullptr};
};

Graph* g_pGraph = nullptr;

// Two runs each way; the same values and run counts in every filter, the chain's count at its end.
bool SameOutputs()
{
    Graph& graph = *g_pGraph;
    graph.controller.ExecuteGraph();
    graph.controller.ExecuteGraph();
    const std::vector<float> editor = graph.TakeOutputs();
    DefaultScopeExecuter executer;
    executer.ExecuteBlueprint(graph.blueprint);
    executer.ExecuteBlueprint(graph.blueprint);
    const std::vector<float> reused = graph.TakeOutputs();
    const bool stopped = graph.controller.IsExecutionStopped();
    std::printf("%d filters; last output: ExecuteGraph %.0f, reused executer %.0f; runs of each filter %.0f and %.0f\n",
                kFilters, editor[editor.size() - 2], reused[reused.size() - 2], editor.back(), reused.back());
    return !stopped && editor == reused && editor[editor.size() - 2] == static_cast<float>(kFilters) &&
           editor.back() == 2.0f;
}
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    Graph graph;
    g_pGraph = &graph;
    if (!SameOutputs())
    {
        std::printf("The outputs differ: nothing timed.\n");
        return 1;
    }
    DefaultScopeExecuter reused;
    UlvoTest::RegisterPaired(
        "EditorRun", [&graph] { graph.controller.ExecuteGraph(); },
        [&graph, &reused] { reused.ExecuteBlueprint(graph.blueprint); }, UlvoTest::NoFinish);
    UlvoTest::PairedRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintPairedRatio("EditorRun_median", 1.5);
    g_pGraph = nullptr;
    benchmark::Shutdown();
    return 0;
}

// The graph model's edits timed at 10,000, 100,000 and 300,000 filters (each with one edge):
// building, clearing, removing a fan-out's edges newest first and in random order, and validating
// and saving a graph of many control-flow filters. Their time growth is printed beside plainly
// linear reference work, for the record: linearity is judged by instruction counts of the
// single-run mode ("--single=<operations>:<size>", scripts/linearity.sh). Before timing, each
// operation's result is checked.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/Scope.h"
#include "support/PairedTiming.h"
#include "support/ReferenceGrowth.h"
#include "support/SingleRun.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Ulvo::DiveDedav;

namespace
{
// Each Prepare function sets up a graph and returns a closure that holds it and does just the
// operation to be measured. The single-run mode and the growth record both draw on the kOperations
// table, and the record starts only after Check has passed. Check takes the first size, so the
// smallest must stay in front.
const std::vector<int> kSizes = {10000, 100000, 300000};

class PassThrough : public Filter
{
public:
    explicit PassThrough(Ulvo::Core& core) : Filter(core, "PassThrough", "PassThrough") {}
    void CreatePorts() override
    {
        AddPort(m_In, std::unique_ptr<Port>(new Ulvo::FloatPort(PortSettings(PortType::Receiving, "In", true))));
        AddPort(m_Out, std::unique_ptr<Port>(new Ulvo::FloatPort(PortSettings(PortType::Source, "Out"))));
    }
    PortHandle<Port> m_In, m_Out;
};

// A control-flow filter without ports, whose one scope takes the body filter. m_Body names that
// scope only once CreatePorts has run.
class Loop : public ControlFlowFilter
{
public:
    explicit Loop(Ulvo::Core& core) : ControlFlowFilter(core, "Loop", "Loop") {}
    void CreatePorts() override { m_Body = AddScope(std::unique_ptr<Scope>(new Scope("Body"))); }
    ScopeHandle m_Body;
};

// n filters made with their ports, and a blueprint that holds none of them yet.
struct Filters
{
    // Making the filters and their ports here leaves Build with nothing but joining and
    // connecting.
    explicit Filters(int n)
    {
        blueprint->CreateGlobalScope();
        for (int i = 0; i < n; ++i)
        {
            items.push_back(std::make_shared<PassThrough>(core));
            items.back()->CreatePorts();
        }
    }
    // Every filter joins the graph; filter 0 feeds each other one (fanOut) or each feeds the next.
    void Build(bool fanOut)
    {
        for (const auto& item : items)
            blueprint->AddFilter(ScopeHandle(), item);
        // Item 0 gets no incoming edge, so n filters give n - 1 edges: 9,999 for 10,000. Every
        // filter has joined before the first edge is made.
        for (size_t i = 1; i < items.size(); ++i)
            if (!blueprint->Connect(fanOut ? items[0]->m_Out : items[i - 1]->m_Out, items[i]->m_In))
                throw std::runtime_error("an edge was refused");
    }

    // Declared first and so destroyed last: the filters were constructed with this core, and it
    // outlives both them and the blueprint.
    Ulvo::Core core;
    std::shared_ptr<Blueprint> blueprint = std::make_shared<Blueprint>(nullptr, nullptr);
    std::vector<std::shared_ptr<PassThrough>> items;
};

// Half the items are loops, each with one filter in its body fed by the one before.
struct LoopGraph
{
    // Makes n / 2 loops and as many body filters, so n = 10,000 gives 5,000 of each. The count
    // comes out as n only for an even n.
    explicit LoopGraph(int n)
    {
        blueprint->CreateGlobalScope();
        for (int i = 0; i < n / 2; ++i)
        {
            auto loop = std::make_shared<Loop>(core);
            loop->SetBlueprint(blueprint.get());
            // Fills m_Body, which AddFilter below needs as the body filter's scope.
            loop->CreatePorts();
            blueprint->AddControlFlowFilter(ScopeHandle(), loop);
            auto filter = std::make_shared<PassThrough>(core);
            filter->CreatePorts();
            blueprint->AddFilter(loop->m_Body, filter);
            loops.push_back(loop);
            filters.push_back(filter);
        }
    }

    Ulvo::Core core;
    std::shared_ptr<Blueprint> blueprint = std::make_shared<Blueprint>(nullptr, nullptr);
    std::vector<std::shared_ptr<Loop>> loops;
    std::vector<std::shared_ptr<PassThrough>> filters;
};

// Works for either shape of graph, because Build gives the input of every item after the first
// exactly one edge, and front() relies on it being there. Entry i - 1 of the result is the edge
// that ends at item i.
std::vector<std::shared_ptr<Edge>> EdgesInCreationOrder(Filters& graph)
{
    std::vector<std::shared_ptr<Edge>> edges;
    for (size_t i = 1; i < graph.items.size(); ++i)
        edges.push_back(graph.blueprint->GetEdgesOfPort(graph.items[i]->m_In).front());
    return edges;
}

// The closure is good for one run: a second would add the same filters to the blueprint again.
std::function<void()> PrepareBuild(int n)
{
    auto graph = std::make_shared<Filters>(n);
    return [graph] { graph->Build(false); };
}

// The chain is connected beforehand, so the closure only clears. Just its first run finds anything
// to remove.
std::function<void()> PrepareClear(int n)
{
    auto graph = std::make_shared<Filters>(n);
    graph->Build(false);
    return [graph] { graph->blueprint->Clear(); };
}

// Every edge of the fan-out removed by Disconnect, newest first or in random order.
void DisconnectAll(Filters& graph, const std::vector<std::shared_ptr<Edge>>& edges)
{
    // The vector's shared pointers keep each edge object alive after the graph has let go of it.
    for (const std::shared_ptr<Edge>& edge : edges)
        graph.blueprint->Disconnect(edge->GetSource(), edge->GetDestination());
}

// Connects the graph itself, so it must be given one that is not yet built. All edges leave the
// output of item 0, which makes that one port's edge list as long as the graph allows; the two
// orders then remove from it in different places.
std::vector<std::shared_ptr<Edge>> FanOutEdges(Filters& graph, bool random)
{
    graph.Build(true);
    std::vector<std::shared_ptr<Edge>> edges = EdgesInCreationOrder(graph);
    // The fixed seed repeats the same shuffle in every run with the same standard library, so that
    // runs can be compared.
    if (random)
        std::shuffle(edges.begin(), edges.end(), std::mt19937(7));
    else
        std::reverse(edges.begin(), edges.end());
    return edges;
}

std::function<void()> PrepareDisconnect(int n, bool random)
{
    auto graph = std::make_shared<Filters>(n);
    // FanOutEdges builds the graph as well as listing its edges, so connecting, lookup and
    // shuffling are over before the closure exists.
    auto edges = std::make_shared<std::vector<std::shared_ptr<Edge>>>(FanOutEdges(*graph, random));
    return [graph, edges] { DisconnectAll(*graph, *edges); };
}

// Validating and saving share one closure and are measured as one. The document is created and
// destroyed inside it, so freeing its nodes counts too.
std::function<void()> PrepareValidateAndSave(int n)
{
    auto graph = std::make_shared<LoopGraph>(n);
    return [graph] {
        // Throwing keeps a graph that was refused early from passing as a fast run.
        if (!graph->blueprint->Validate(nullptr))
            throw std::runtime_error("the loops do not validate");
        TiXmlDocument document;
        Serialization::SaveInfo info;
        graph->blueprint->Save(info, &document);
    };
}

// Each operation once at the smallest size, its result checked.
bool Check()
{
    const int n = kSizes.front();
    bool good = true;
    // One failure keeps good false for the rest, yet the later checks still run and print their
    // own verdicts.
    auto report = [&good](const char* what, bool passed) {
        std::printf("%s: %s\n", what, passed ? "as expected" : "WRONG");
        good = good && passed;
    };
    {
        Filters graph(n);
        graph.Build(false);
        report("Build: every filter and edge in the graph",
               graph.blueprint->GetEdges().size() == size_t(n - 1) &&
                   graph.blueprint->GetItemsOfScope(graph.blueprint->GetGlobalScope()).size() == size_t(n));
        graph.blueprint->Clear();
        report("Clear: nothing left", graph.blueprint->GetEdges().empty() &&
                                          graph.blueprint->GetItemsOfScope(graph.blueprint->GetGlobalScope()).empty());
    }
    for (const bool random : {false, true})
    {
        Filters graph(n);
        DisconnectAll(graph, FanOutEdges(graph, random));
        report(random ? "Disconnect in random order: no edge left" : "Disconnect newest first: no edge left",
               graph.blueprint->GetEdges().empty());
    }
    {
        LoopGraph graph(n);
        graph.blueprint->Validate(nullptr);
        // The execution order comes in several entries, so their sizes are added up: 5,000 loops
        // and 5,000 body filters must make 10,000.
        size_t ordered = 0;
        for (const auto& entry : graph.blueprint->GetExecutionOrder())
            ordered += entry.second.size();
        TiXmlDocument document;
        Serialization::SaveInfo info;
        graph.blueprint->Save(info, &document);
        size_t saved = 0;
        // Looks at the direct children of the DiveDedav element only, so the count reaches n just
        // when body filters are written at the same level as their loops. Other elements there add
        // 0.
        for (const TiXmlNode* node = document.FirstChild("root")->FirstChild("DiveDedav")->FirstChild(); node;
             node = node->NextSibling())
            saved += node->ValueStr() == "Filter" || node->ValueStr() == "ControlFlowFilter" ? 1 : 0;
        report("Validate and Save: every item ordered and written", ordered == size_t(n) && saved == size_t(n));
    }
    return good;
}

using Prepare = std::function<std::function<void()>(int)>;
// An entry added here appears in both modes. The lambdas fix the order flag, so that
// PrepareDisconnect fits the one-argument Prepare.
const std::pair<const char*, Prepare> kOperations[] = {
    {"Build", PrepareBuild},
    {"Clear", PrepareClear},
    {"DisconnectNewestFirst", [](int n) { return PrepareDisconnect(n, false); }},
    {"DisconnectRandomOrder", [](int n) { return PrepareDisconnect(n, true); }},
    {"ValidateAndSaveLoops", PrepareValidateAndSave},
};
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::KeepFreedMemory();
    UlvoTest::SingleRun single;
    // Returns before Check, so the work of checking does not enter a single run's counts.
    if (UlvoTest::FindSingleRun(argc, argv, single))
        return UlvoTest::RunSingle(single, kOperations);
    benchmark::Initialize(&argc, argv);
    // A wrong result ends the program with 1, so that a calling script can tell.
    if (!Check())
    {
        std::printf("The outputs differ: nothing timed.\n");
        return 1;
    }
    UlvoTest::PairedRatioReporter reporter;
    UlvoTest::RunGrowthRecord(kOperations, kSizes, reporter);
    benchmark::Shutdown();
    return 0;
}

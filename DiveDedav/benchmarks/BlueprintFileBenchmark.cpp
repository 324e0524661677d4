// Saving and loading a blueprint of 1,000 filters and 2,000 edges, beside TinyXML's bare parse of the same file.
// Before timing it checks that loading the file, and loading what saving wrote, bring back
// all filters and edges.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/Serializer.h"
#include "Singleton/DependentSingleton.h"
#include "support/BenchmarkMemory.h"
#include "support/RatioReporter.h"

#include <tinyxml.h>

#include <cstdio>
#include <stdexcept>

namespace
{
using namespace Ulvo::DiveDedav;

constexpr size_t kFilters = 1000;
constexpr size_t kEdges = 2000;

// Three float inputs, one output and a few settings, as a typical filter has.
class SumFilter : public Filter
{
public:
    SumFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        for (PortHandle<Ulvo::FloatPort>* pHandle : {&m_hA, &m_hB, &m_hC})
            AddPort(*pHandle, std::unique_ptr<Port>(new Ulvo::FloatPort(PortSettings(PortType::Receiving, "fIn", true))));
        AddPort(m_hOut, std::unique_ptr<Port>(new Ulvo::FloatPort(PortSettings(PortType::Source, "fOut"))));
    }
    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("fScale", m_fScale);
        serializer.Serialize("iMode", m_iMode);
        serializer.Serialize("bBypass", m_bBypass);
        serializer.Serialize("hOut", m_hOut);
    }

    PortHandle<Ulvo::FloatPort> m_hA, m_hB, m_hC, m_hOut;
    float m_fScale = 0.75f;
    int m_iMode = 3;
    bool m_bBypass = false;
};

struct Fixture
{
    Fixture() : registry(Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core))
    {
        RegisterDefaultPorts(core);
        registry.RegisterFilter("Bench.Sum", [](Ulvo::Core& c, const std::string& name) -> Filter* {
            return new SumFilter(c, name);
        });
        // Each filter takes the outputs of the two before it; three more take the first one's.
        Blueprint blueprint(&registry, nullptr);
        blueprint.CreateGlobalScope();
        std::vector<std::shared_ptr<SumFilter>> filters;
        for (size_t i = 0; i < kFilters; ++i)
            filters.push_back(std::static_pointer_cast<SumFilter>(blueprint.CreateFilter("Bench.Sum", ScopeHandle())));
        for (size_t i = 1; i < kFilters; ++i)
            blueprint.Connect(filters[i - 1]->m_hOut, filters[i]->m_hA);
        for (size_t i = 2; i < kFilters; ++i)
            blueprint.Connect(filters[i - 2]->m_hOut, filters[i]->m_hB);
        for (size_t i = 1; i <= 3; ++i)
            blueprint.Connect(filters[0]->m_hOut, filters[i]->m_hC);
        if (blueprint.GetEdges().size() != kEdges)
            throw std::logic_error("the benchmark graph needs 2,000 edges");
        TiXmlDocument document;
        Serialization::SaveInfo saveInfo;
        blueprint.Save(saveInfo, &document);
        TiXmlPrinter printer;
        document.Accept(&printer);
        text = printer.Str();
        blueprint.Clear();
    }
    ~Fixture() { Ulvo::DependentSingletonBase::ReleaseInstances(core); }

    Ulvo::Core core;
    FilterRegistry& registry;
    std::string text;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

size_t FilterCount(const Blueprint& blueprint)
{
    Blueprint::FilterMap filters;
    Blueprint::ControlFlowFilterMap controlFlowFilters;
    blueprint.GetFilterSets(filters, controlFlowFilters);
    return filters.size();
}

// Loads the text into the blueprint, as opening a file does.
void LoadText(Blueprint& blueprint, const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    if (document.Error())
        throw std::runtime_error(std::string("the blueprint file does not parse: ") + document.ErrorDesc());
    Serialization::SaveInfo saveInfo;
    blueprint.Load(saveInfo, &document);
}

std::string SaveText(Blueprint& blueprint)
{
    TiXmlDocument document;
    Serialization::SaveInfo saveInfo;
    blueprint.Save(saveInfo, &document);
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

// Loading the file, and loading what saving the loaded graph writes, both bring back every
// filter and edge; otherwise the timings would compare unequal work.
void CheckRoundTrip()
{
    Fixture& fixture = GetFixture();
    std::string text = fixture.text;
    for (const char* what : {"the file", "the saved file"})
    {
        Blueprint blueprint(&fixture.registry, nullptr);
        blueprint.CreateGlobalScope();
        LoadText(blueprint, text);
        std::printf("Loading %s brings back %zu filters and %zu edges\n", what, FilterCount(blueprint),
                    blueprint.GetEdges().size());
        if (FilterCount(blueprint) != kFilters || blueprint.GetEdges().size() != kEdges)
            throw std::runtime_error(std::string("loading ") + what + " lost filters or edges");
        text = SaveText(blueprint);
        blueprint.Clear();
    }
}

void BareParse(benchmark::State& state)
{
    const std::string& text = GetFixture().text;
    for (auto _ : state)
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

// Parsing and loading, as opening a file does.
void Load(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    size_t edges = 0;
    for (auto _ : state)
    {
        Blueprint blueprint(&fixture.registry, nullptr);
        blueprint.CreateGlobalScope();
        LoadText(blueprint, fixture.text);
        edges = blueprint.GetEdges().size();
        benchmark::DoNotOptimize(edges);
        blueprint.Clear();
    }
    state.counters["edges"] = static_cast<double>(edges);
}

// Saving and printing a loaded blueprint.
void Save(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    Blueprint blueprint(&fixture.registry, nullptr);
    blueprint.CreateGlobalScope();
    LoadText(blueprint, fixture.text);
    size_t bytes = 0;
    for (auto _ : state)
    {
        bytes = SaveText(blueprint).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    blueprint.Clear();
}

BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    std::printf("Blueprint file of %zu filters and %zu edges: %zu bytes\n", kFilters, kEdges, GetFixture().text.size());
    CheckRoundTrip();
    UlvoTest::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Load", "BareParse",
                        "loading parses the same text and then builds the graph, so this is at least 1: "
                        "the cost of a load in bare parses");
    reporter.PrintRatio("Save", "BareParse",
                        "writing and printing the file against parsing it: the cost of a save in bare parses");
    benchmark::Shutdown();
    return 0;
}

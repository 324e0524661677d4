// Loading and saving blueprints of 1,000, 10,000 and 30,000 filters (two edges each), each timed in
// alternating pairs with TinyXML's bare parse of the same file; a load includes its parse, so its
// ratio cannot be below 1. Before timing it checks that loading the file, and loading what saving
// wrote, bring back all filters and edges.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/Serializer.h"
#include "Singleton/DependentSingleton.h"
#include "support/PairedTiming.h"

#include <tinyxml.h>

#include <cstdio>
#include <stdexcept>

namespace
{
using namespace Ulvo::DiveDedav;

const size_t kSizes[] = {1000, 10000, 30000};
constexpr double kLoadGoal = 1.5;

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

// The file of n filters and 2n edges: each filter takes the outputs of the two before it, three
// more take the first one's.
struct Fixture
{
    explicit Fixture(size_t filterCount)
        : registry(Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core)),
          m_uiFilters(filterCount),
          m_uiEdges(2 * filterCount)
    {
        RegisterDefaultPorts(core);
        registry.RegisterFilter("Bench.Sum", [](Ulvo::Core& c, const std::string& name) -> Filter* {
            return new SumFilter(c, name);
        });
        Blueprint blueprint(&registry, nullptr);
        blueprint.CreateGlobalScope();
        std::vector<std::shared_ptr<SumFilter>> filters;
        for (size_t i = 0; i < m_uiFilters; ++i)
            filters.push_back(std::static_pointer_cast<SumFilter>(blueprint.CreateFilter("Bench.Sum", ScopeHandle())));
        for (size_t i = 1; i < m_uiFilters; ++i)
            blueprint.Connect(filters[i - 1]->m_hOut, filters[i]->m_hA);
        for (size_t i = 2; i < m_uiFilters; ++i)
            blueprint.Connect(filters[i - 2]->m_hOut, filters[i]->m_hB);
        for (size_t i = 1; i <= 3; ++i)
            blueprint.Connect(filters[0]->m_hOut, filters[i]->m_hC);
        if (blueprint.GetEdges().size() != m_uiEdges)
            throw std::logic_error("the benchmark graph needs two edges per filter");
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
    const size_t m_uiFilters;
    const size_t m_uiEdges;
    std::string text;
};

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
void CheckRoundTrip(Fixture& fixture)
{
    const size_t kFilters = fixture.m_uiFilters, kEdges = fixture.m_uiEdges;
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

void BareParse(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    benchmark::DoNotOptimize(document.RootElement());
}

// Parsing and loading, as opening a file does.
void Load(Fixture& fixture)
{
    Blueprint blueprint(&fixture.registry, nullptr);
    blueprint.CreateGlobalScope();
    LoadText(blueprint, fixture.text);
    benchmark::DoNotOptimize(blueprint.GetEdges().size());
    blueprint.Clear();
}
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    std::vector<std::unique_ptr<Fixture>> fixtures;
    for (const size_t n : kSizes)
    {
        fixtures.push_back(std::make_unique<Fixture>(n));
        Fixture& fixture = *fixtures.back();
        std::printf("Blueprint file of %zu filters and %zu edges: %zu bytes\n", fixture.m_uiFilters, fixture.m_uiEdges,
                    fixture.text.size());
        CheckRoundTrip(fixture);
        const std::string size = std::to_string(n);
        UlvoTest::RegisterPaired(
            "Load" + size, [&fixture] { Load(fixture); }, [&fixture] { BareParse(fixture.text); }, UlvoTest::NoFinish);
        // The graph that a save writes lives only while its own benchmark runs: kept alive beside
        // the others, thousands of its objects would stay scattered among freed memory and slow
        // every allocation of the benchmarks that run meanwhile.
        benchmark::RegisterBenchmark(("Save" + size).c_str(), [&fixture](benchmark::State& state) {
            Blueprint blueprint(&fixture.registry, nullptr);
            blueprint.CreateGlobalScope();
            LoadText(blueprint, fixture.text);
            UlvoTest::TimePaired(
                state, [&blueprint] { benchmark::DoNotOptimize(SaveText(blueprint).size()); },
                [&fixture] { BareParse(fixture.text); }, UlvoTest::NoFinish);
            blueprint.Clear();
        })->Unit(benchmark::kMicrosecond);
    }
    UlvoTest::PairedRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const size_t n : kSizes)
    {
        const std::string size = std::to_string(n);
        reporter.PrintPairedRatio("Load" + size + "_median", kLoadGoal);
        std::printf("Save%s: writing and printing the file / parsing it, paired median = %.3f\n", size.c_str(),
                    reporter.CounterOf("Save" + size + "_median", "ratio"));
    }
    fixtures.clear();
    benchmark::Shutdown();
    return 0;
}

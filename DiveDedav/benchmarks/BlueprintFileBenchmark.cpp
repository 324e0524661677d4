// Saving and loading a blueprint of 1,000 filters and 2,000 edges, beside TinyXML's bare parse of the same file.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/Serializer.h"
#include "Singleton/DependentSingleton.h"
#include "support/RatioReporter.h"

#include <tinyxml.h>

namespace
{
using namespace Ulvo::DiveDedav;

constexpr int kFilters = 1000;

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
        for (int i = 0; i < kFilters; ++i)
            filters.push_back(std::static_pointer_cast<SumFilter>(blueprint.CreateFilter("Bench.Sum", ScopeHandle())));
        for (int i = 1; i < kFilters; ++i)
            blueprint.Connect(filters[i - 1]->m_hOut, filters[i]->m_hA);
        for (int i = 2; i < kFilters; ++i)
            blueprint.Connect(filters[i - 2]->m_hOut, filters[i]->m_hB);
        for (int i = 1; i <= 3; ++i)
            blueprint.Connect(filters[0]->m_hOut, filters[i]->m_hC);
        if (blueprint.GetEdges().size() != 2000)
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

void BareParse(benchmark::State& state)
{
    const std::string& text = GetFixture().text;
    for (auto _ : state)
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.RootElement());
    }
}

// Parsing and loading, as opening a file does.
void Load(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        TiXmlDocument document;
        document.Parse(fixture.text.c_str());
        Blueprint blueprint(&fixture.registry, nullptr);
        blueprint.CreateGlobalScope();
        Serialization::SaveInfo saveInfo;
        blueprint.Load(saveInfo, &document);
        benchmark::DoNotOptimize(blueprint.GetEdges().size());
        blueprint.Clear();
    }
}

// Saving and printing a loaded blueprint.
void Save(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    TiXmlDocument source;
    source.Parse(fixture.text.c_str());
    Blueprint blueprint(&fixture.registry, nullptr);
    blueprint.CreateGlobalScope();
    Serialization::SaveInfo loadInfo;
    blueprint.Load(loadInfo, &source);
    for (auto _ : state)
    {
        TiXmlDocument document;
        Serialization::SaveInfo saveInfo;
        blueprint.Save(saveInfo, &document);
        TiXmlPrinter printer;
        document.Accept(&printer);
        benchmark::DoNotOptimize(printer.Size());
    }
    blueprint.Clear();
}

BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("Blueprint file of %d filters and 2000 edges: %zu bytes\n", kFilters, GetFixture().text.size());
    UlvoTest::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Load", "BareParse");
    reporter.PrintRatio("Save", "BareParse");
    benchmark::Shutdown();
    return 0;
}

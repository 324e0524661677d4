// Test support of the scene filter plug-in: the staged plug-in and the staged mesh and image
// readers loaded into a core, sources and probes of the plug-in's value types, the staged sample
// content, and scratch files a test writes.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/File.h"
#include "DiveDedav/ImageData.h"
#include "DiveDedav/LightSource.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/Mesh.h"
#include "DiveDedav/VectorT.h"
#include "support/PluginTestSupport.h"
#include "support/RecordingInstrumenter.h"
#include "support/TestFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace SceneFilterPackTest
{
using namespace Ulvo::DiveDedav;
using UlvoTest::DataAt;
using UlvoTest::FactoryOf;
using UlvoTest::FindPort;
using UlvoTest::ProbeFilterT;
using UlvoTest::SourceFilterT;

using MeshProbe = ProbeFilterT<Ulvo::GFX::Mesh>;
using MeshesProbe = ProbeFilterT<std::vector<Ulvo::GFX::Mesh>>;
using ImageProbe = ProbeFilterT<Ulvo::GFX::ImageData>;

// The staged sample content that "Mesh.Load" reads relative names from: Content/kestrune/ two
// levels above the test programs' directory.
inline std::wstring SampleContentDirectory()
{
    return Ulvo::GetExecutableDirectory() + L"../../Content/kestrune/";
}

// A directory of its own for the files a test writes, removed with the object. The name carries
// a character beyond Latin-1, so every path through it must stay wide.
class ScratchDirectory : public UlvoTest::TestFiles
{
public:
    ScratchDirectory() : TestFiles("ulvo-scene-\xE6\x96\x87") {}
};

// A core that has loaded the staged scene plug-in and the staged OBJ, TGA and DDS readers, with a
// source "Test.Source.<kind>" and a probe "Test.Probe.<kind>" of every value type the plug-in's
// ports carry (kinds below), and a blueprint to build graphs in.
class SceneFilterPackTest : public UlvoTest::PluginGraphTest
{
protected:
    SceneFilterPackTest() : PluginGraphTest(L"SceneFilterPack") {}

    void SetUp() override
    {
        PluginGraphTest::SetUp();
        for (const wchar_t* reader : {L"ObjMeshReader", L"TgaImageReader", L"DdsImageReader"})
        {
            m_vReaders.push_back(std::make_unique<UlvoTest::StagedPlugin>(reader));
            m_vReaders.back()->Description()->m_InitCallback(m_Core);
        }
        RegisterSourceAndProbe<std::string>("String");
        RegisterSourceAndProbe<float>("Float");
        RegisterSourceAndProbe<int>("Int");
        RegisterSourceAndProbe<Ulvo::Vector3f>("Vector3f");
        RegisterSourceAndProbe<std::vector<Ulvo::Vector3f>>("VecOfVec3f");
        RegisterSourceAndProbe<Ulvo::Matrix44f>("Matrix44f");
        RegisterSourceAndProbe<Ulvo::GFX::Mesh>("Mesh");
        RegisterSourceAndProbe<std::vector<Ulvo::GFX::Mesh>>("Meshes");
        RegisterSourceAndProbe<Ulvo::GFX::ImageData>("Image");
        RegisterSourceAndProbe<Ulvo::GFX::LightSource>("Light");
    }

    // A source "Test.Source.<kind>" and a probe "Test.Probe.<kind>" of values of T.
    template <typename T>
    void RegisterSourceAndProbe(const std::string& kind)
    {
        Registry().RegisterFilter("Test.Source." + kind, FactoryOf<SourceFilterT<T>>());
        Registry().RegisterFilter("Test.Probe." + kind, FactoryOf<ProbeFilterT<T>>());
    }

    // A source "Test.Source.<kind>" of values of T feeding the filter's input port.
    template <typename T>
    std::shared_ptr<SourceFilterT<T>> SourceInto(const Filter& filter, const std::string& input,
                                                 const std::string& kind)
    {
        auto source = Add<SourceFilterT<T>>("Test.Source." + kind);
        Connect(*source, "Out", filter, input);
        return source;
    }

    // A probe "Test.Probe.<kind>" on the filter's output port. A new edge makes its input read
    // as new in the first run; that is forgotten, so the probe sees only what the filter flags.
    template <typename P>
    std::shared_ptr<P> ProbeOn(const Filter& filter, const std::string& output, const std::string& kind)
    {
        std::shared_ptr<P> probe = Add<P>("Test.Probe." + kind);
        Connect(filter, output, *probe, "In");
        FindPort(*probe, "In")->SetValid(false);
        return probe;
    }

    // The probe on the filter's output in a loaded blueprint, seeing only what the filter flags.
    template <typename P>
    std::shared_ptr<P> LoadedProbeOn(const Filter& filter, const std::string& output)
    {
        std::shared_ptr<P> probe = Neighbour<P>(filter, output);
        FindPort(*probe, "In")->SetValid(false);
        return probe;
    }

    // Runs the graph twice: the probe must see data both times, the same data, flagged new in the
    // first run only. What it saw in the first run, or null after a failed expectation.
    template <typename P>
    const typename P::Seen* RunTwiceNewOnlyInTheFirst(const P& probe)
    {
        const size_t before = probe.m_vSeen.size();
        Run();
        Run();
        if (probe.m_vSeen.size() != before + 2)
        {
            ADD_FAILURE() << "the probe ran " << probe.m_vSeen.size() - before << " times in two runs";
            return nullptr;
        }
        const typename P::Seen& first = probe.m_vSeen[before];
        const typename P::Seen& second = probe.m_vSeen[before + 1];
        EXPECT_TRUE(first.m_bValid) << "new in the first run";
        EXPECT_FALSE(second.m_bValid) << "nothing new in the second run";
        EXPECT_NE(nullptr, first.m_pData);
        EXPECT_EQ(first.m_pData, second.m_pData);
        return first.m_pData ? &first : nullptr;
    }

    // The filter's parameter pane, as a recording of its widgets.
    static std::unique_ptr<UlvoTest::RecordingInstrumenter> PaneOf(Filter& filter)
    {
        auto pane = std::make_unique<UlvoTest::RecordingInstrumenter>();
        pane->InstrumentObject(filter);
        return pane;
    }

private:
    // Unloaded after TearDown has released the core's loaders, which hold their readers.
    std::vector<std::unique_ptr<UlvoTest::StagedPlugin>> m_vReaders;
};
// One filter of a type, made through the registry, with a probe on one of its outputs, its pane,
// and a scratch directory for the files the test writes.
//     class LoadMesh : public OneFilterTest<MeshProbe>
//     { protected: LoadMesh() : OneFilterTest("Mesh.Load", "Mesh", "Mesh") {} };
template <typename P>
class OneFilterTest : public SceneFilterPackTest
{
protected:
    OneFilterTest(std::string type, std::string output, std::string probeKind)
        : m_sType(std::move(type)), m_sOutput(std::move(output)), m_sProbeKind(std::move(probeKind))
    {
    }

    void SetUp() override
    {
        SceneFilterPackTest::SetUp();
        NewFilter();
    }

    // A new filter with its probe and pane, in a new blueprint.
    void NewFilter()
    {
        m_pBlueprint = NewBlueprint();
        m_pFilter = Add(m_sType);
        m_pProbe = ProbeOn<P>(*m_pFilter, m_sOutput, m_sProbeKind);
        m_pPane = PaneOf(*m_pFilter);
    }

    // What the probe saw in the last run.
    const typename P::Seen& Last() const { return m_pProbe->m_vSeen.back(); }

    const std::string m_sType;
    const std::string m_sOutput;
    const std::string m_sProbeKind;
    std::shared_ptr<Filter> m_pFilter;
    std::shared_ptr<P> m_pProbe;
    std::unique_ptr<UlvoTest::RecordingInstrumenter> m_pPane;
    ScratchDirectory m_Scratch;
};
} // namespace SceneFilterPackTest

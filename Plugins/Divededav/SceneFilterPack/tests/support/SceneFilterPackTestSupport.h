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
#include "support/MeshBuilder.h"
#include "support/PluginTestSupport.h"
#include "support/RecordingInstrumenter.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <cmath>
#include <functional>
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
using NormalsProbe = ProbeFilterT<std::vector<Ulvo::Vector3f>>;
using MeshSource = SourceFilterT<Ulvo::GFX::Mesh>;
using FloatSource = SourceFilterT<float>;
using MatrixSource = SourceFilterT<Ulvo::Matrix44f>;
using MatrixProbe = ProbeFilterT<Ulvo::Matrix44f>;
using Vector3fSource = SourceFilterT<Ulvo::Vector3f>;
using LightValueSource = SourceFilterT<Ulvo::GFX::LightSource>;
using LightProbe = ProbeFilterT<Ulvo::GFX::LightSource>;

// The plug-in the fixtures load, as a stem under the staged plug-in directory: the staged plug-in,
// or, in a test program built with the address and undefined-behaviour sanitizers, the plug-in
// built likewise, kept beside the test programs where no host looks for plug-ins.
inline std::wstring SceneFilterPackStem()
{
#ifdef ULVO_SANITIZED_SCENE_FILTER_PACK
    return L"../../Tests/Sanitized/SceneFilterPack";
#else
    return L"SceneFilterPack";
#endif
}

// Vectors compared component by component, floats within four units in the last place.
template <typename T, int N>
void ExpectSameVectors(const std::vector<Ulvo::VectorT<T, N>>& expected,
                       const std::vector<Ulvo::VectorT<T, N>>& actual, const char* what)
{
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        for (int c = 0; c < N; ++c)
            EXPECT_FLOAT_EQ(expected[i][c], actual[i][c]) << what << " " << i << ", component " << c;
}

// The matrices agree element by element: within four units in the last place, or within the
// tolerance times the larger of 1 and the expected magnitude when one is given (for values that
// float arithmetic reaches only through cancellation).
inline void ExpectSameMatrix(const Ulvo::Matrix44f& expected, const Ulvo::Matrix44f& actual,
                             const std::string& what = "", double tolerance = 0.0)
{
    for (int i = 0; i < 16; ++i)
        if (tolerance > 0.0)
            EXPECT_NEAR(expected[i], actual[i], tolerance * std::max(1.0, std::fabs(double(expected[i]))))
                << what << " element " << i;
        else
            EXPECT_FLOAT_EQ(expected[i], actual[i]) << what << " element " << i;
}

// The two meshes hold the same vertices, links, groups and faces, and the same material objects.
inline void ExpectSameMesh(const Ulvo::GFX::Mesh& expected, const Ulvo::GFX::Mesh& actual)
{
    ExpectSameVectors(expected.vPositions, actual.vPositions, "position");
    ExpectSameVectors(expected.vNormals, actual.vNormals, "normal");
    ExpectSameVectors(expected.vTexCoords, actual.vTexCoords, "texture coordinate");
    ASSERT_EQ(expected.vPositionLinks.size(), actual.vPositionLinks.size()) << "links";
    for (size_t i = 0; i < expected.vPositionLinks.size(); ++i)
        EXPECT_EQ(int(expected.vPositionLinks[i].GetIndex()), int(actual.vPositionLinks[i].GetIndex()))
            << "link " << i;
    EXPECT_EQ(expected.vMaterials, actual.vMaterials) << "the same material objects";
    ASSERT_EQ(expected.vGroups.size(), actual.vGroups.size()) << "groups";
    for (size_t g = 0; g < expected.vGroups.size(); ++g)
    {
        EXPECT_EQ(expected.vGroups[g].strName, actual.vGroups[g].strName) << "group " << g;
        ASSERT_EQ(expected.vGroups[g].vFaces.size(), actual.vGroups[g].vFaces.size()) << "group " << g;
        for (size_t f = 0; f < expected.vGroups[g].vFaces.size(); ++f)
        {
            EXPECT_EQ(expected.vGroups[g].vFaces[f].iMaterial, actual.vGroups[g].vFaces[f].iMaterial)
                << "group " << g << ", face " << f;
            EXPECT_EQ(expected.vGroups[g].vFaces[f].vIndices, actual.vGroups[g].vFaces[f].vIndices)
                << "group " << g << ", face " << f;
        }
    }
}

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
    SceneFilterPackTest() : PluginGraphTest(SceneFilterPackStem()) {}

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

    // A new edge makes its input read as new in the first run: forgotten for every input of the
    // filter, so that it sees only what its sources flag.
    static void ForgetNewEdges(const Filter& filter)
    {
        for (const auto& handle : filter.GetPortHandles())
            if (!handle->IsSourcePort())
                handle->SetValid(false);
    }

    // The probe on the filter's output in a loaded blueprint, seeing only what the filter flags.
    template <typename P>
    std::shared_ptr<P> LoadedProbeOn(const Filter& filter, const std::string& output)
    {
        std::shared_ptr<P> probe = Neighbour<P>(filter, output);
        FindPort(*probe, "In")->SetValid(false);
        return probe;
    }

    // Runs the graph twice, calling betweenRuns (when given) after the first run: the probe must
    // see data both times, the same data, flagged new in the first run only. What it saw in the
    // first run, or null after a failed expectation.
    template <typename P>
    const typename P::Seen* RunTwiceNewOnlyInTheFirst(const P& probe, const std::function<void()>& betweenRuns = {})
    {
        const size_t before = probe.m_vSeen.size();
        Run();
        if (betweenRuns)
            betweenRuns();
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

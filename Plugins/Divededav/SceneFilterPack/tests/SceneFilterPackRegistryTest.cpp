// The staged scene filter plug-in, loaded by the plug-in manager: its entry, its description
// record and the filters it registers. The table grows: a new filter adds its row here.
#include "Engine/PluginManager.h"
#include "Plugins/Divededav/SceneFilterPack/src/LightTypeNames.h"
#include "support/PluginRegistryTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Ulvo::DiveDedav;
using namespace UlvoTest;

// Loads the staged plug-ins and checks one plug-in's exported symbols, its description record and
// what its init callback writes into a filter registry. The fixture scans with a manager bound to
// one core and keeps the single record whose name matches. The tests then run that record's
// callback on two further cores and compare their registries with the table of rows. A last test
// needs no loaded plug-in: it reads a name table straight from a header.
const char* const PluginName = "General GFX Divededav Filter";
const char* const Namespace = "DivededavSceneFilterPack";

// Every filter the plug-in registers, with its record: all 18.
const std::vector<RecordRow> FilterRows = {
    {"Image.Load", "FilterLoadImage", "Image;Load;", "For loading an image", "src\\FilterLoadImage"},
    {"Mesh.Load", "FilterLoadMesh", "Mesh;Load;", "For loading a mesh into main memory", "src\\FilterLoadMesh"},
    {"Mesh.LoadMulti", "FilterLoadMultiMesh", "Mesh;Load;Multiple", "For loading multiple meshes into main memory",
     "src\\FilterLoadMultiMesh"},
    {"Mesh.ComputeSmoothNormals", "FilterComputeSmoothNormals", "Mesh;Normals;",
     "For computing smooth normals given a mesh", "src\\FilterComputeSmoothNormals"},
    {"Mesh.Combine", "FilterMeshCombine", "Mesh;Transform;",
     "Combine 2 meshes to a new one. This combines them statically", "src\\FilterMeshCombine"},
    {"Mesh.ScaleToUnitCube", "FilterMeshScaleToUnitCube", "Mesh;Scale;",
     "For scaling a mesh to fit inside a cube of given maximal axis length", "src\\FilterMeshScaleToUnitCube"},
    {"Mesh.ApplyTransform", "FilterMeshTransform", "Mesh;Transform;", "For transforming a mesh using a matrix",
     "src\\FilterMeshTransform"},
    {"Light.LightSource", "FilterLightSource", "Light;", "Simple Light Source", "src\\FilterLightSource"},
    {"Light.GetMatrix", "FilterMatrixFromLight", "Light;", "For retrieving the view matrix of a light source",
     "src\\FilterMatrixFromLight"},
    {"Matrix.MultiView", "FilterMultiViewMatrix", "Matrix;Stereo;3D;MultiView;",
     "For creating multiple view matrices based on 1 matrix", "src\\FilterMultiViewMatrix"},
    {"Matrix.MultiViewProj", "FilterMultiViewProjMatrix", "Matrix;Stereo;3D;MultiView;",
     "For creating multiple view and projection matrices based on 1 matrix", "src\\FilterMultiViewProjMatrix"},
    {"Camera.FirstPerson", "FilterFirstPersonCamera", "Window;Mouse;Camera;", "First Person Camera",
     "src\\FilterFirstPersonCamera"},
    {"Camera.Trackball", "FilterTrackballCamera", "Window;Mouse;Trackball;Camera;", "Trackball Camera",
     "src\\FilterTrackballCamera"},
    {"Time.FPS", "FilterFPS", "Time;FPS;Stats", "Simple FPS Timing", "inc\\FilterFPS"},
    {"Mouse.ScreenPos", "FilterMousePosGlobal", "Mouse;Position;", "For retrieving the global mouse position",
     "src\\FilterMousePosGlobal"},
    {"Mouse.WindowPos", "FilterMousePosWindow", "Window;Mouse;Position;",
     "For retrieving the mouse position within a window", "src\\FilterMousePosWindow"},
    {"Window.Size", "FilterWindowSize", "Window;Size;", "For retrieving the size of a window", "src\\FilterWindowSize"},
    {"Window.AspectRatio", "FilterWindowSizeAspectRatio", "Window;Size;", "For retrieving the aspect ratio of a window",
     "src\\FilterWindowSizeAspectRatio"},
};

// The staged plug-ins as the host's plug-in manager loads them (its init callbacks not yet
// called), with the scene plug-in's record picked out by its name.
class SceneFilterPackRegistryTest : public ::testing::Test
{
protected:
    // A failed assertion here makes GoogleTest skip the test body but still run TearDown, so the
    // tests can use m_pDescription without a null check.
    void SetUp() override
    {
        auto& manager = Ulvo::DependentSingleton<Ulvo::PluginManager>::GetInstance(m_ManagerCore);
        m_Plugins = manager.ScanPluginDirectory(StagedPluginDirectory());
        // The loop counts matches instead of stopping at the first, so two plug-ins sharing the
        // name fail with 2 just as a missing one fails with 0.
        int found = 0;
        for (const auto& plugin : m_Plugins)
            if (plugin.second && plugin.second->m_sName == PluginName)
            {
                m_pDescription = plugin.second;
                ++found;
            }
        ASSERT_EQ(1, found) << "plug-ins named \"" << PluginName << "\"";
    }
    // The registries (holding the plug-ins' factories) go before the plug-ins.
    void TearDown() override
    {
        // The manager's core comes last, after the two cores whose registries Init may have
        // filled.
        for (Ulvo::Core* core : {&m_Core, &m_OtherCore, &m_ManagerCore})
            Ulvo::DependentSingletonBase::ReleaseInstances(*core);
    }

    // The registry belongs to the core passed in, so asking again with the same core reaches the
    // records that Init put there.
    FilterRegistry& RegistryOf(Ulvo::Core& core) { return Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core); }
    // Scanning does not register filters, so each test that needs them calls this itself.
    void Init(Ulvo::Core& core) { m_pDescription->m_InitCallback(core); }

    // Declared before the cores and therefore destroyed after them, as members go in reverse order
    // of declaration.
    Ulvo::PluginManager::PluginList m_Plugins;
    Ulvo::Core m_ManagerCore;
    Ulvo::Core m_Core;
    Ulvo::Core m_OtherCore;
    Ulvo::PluginDescription* m_pDescription = nullptr;
};

TEST_F(SceneFilterPackRegistryTest, ThePluginExportsOnlyItsEntry)
{
    // Whole lists are compared, so one additional exported symbol fails this as surely as a
    // missing entry.
    EXPECT_EQ(std::vector<std::string>{"GetPluginDescription"},
              ExportedSymbols(StagedPluginPath(L"SceneFilterPack")));
}

TEST_F(SceneFilterPackRegistryTest, TheDescriptionRecordIsExact)
{
    ExpectDescriptionRecord(*m_pDescription, PluginName, PluginName);
}

TEST_F(SceneFilterPackRegistryTest, InitForTwoCoresFillsEachRegistryWithItsOwnRecords)
{
    // Pins the length of the table itself: a new row needs this number raised too.
    ASSERT_EQ(18u, FilterRows.size());
    // Both cores are filled before either is checked, so records landing in the wrong registry
    // would show up below.
    Init(m_Core);
    Init(m_OtherCore);
    FilterRegistry& registry = RegistryOf(m_Core);
    FilterRegistry& other = RegistryOf(m_OtherCore);
    ASSERT_NE(&registry, &other);
    for (FilterRegistry* each : {&registry, &other})
    {
        ExpectRegisteredRows(*each, FilterRows, Namespace, 0);
        // The empty list states that no control flow rows are expected.
        ExpectRegisteredControlFlowRows(*each, {}, Namespace);
        EXPECT_TRUE(each->GetPortNames().empty()) << "the plug-in registers no port types";
    }

    // Overwrites a name both registries hold, in one of them only. If they shared records, the
    // first would now return the changed text.
    other.RegisterFilter(FilterDesc("Mesh.Load", "", "Changed in the other core.", "", nullptr));
    EXPECT_EQ("For loading a mesh into main memory", registry.GetFilterDesc("Mesh.Load").m_sDescription);
}

TEST_F(SceneFilterPackRegistryTest, ASecondInitOrALaterOneReplacesRecordsAndKeepsOnePerName)
{
    // Init goes in as a callable because this test has not run it beforehand; the registry is
    // still unfilled at this point.
    ExpectSecondInitRestoresRows([&] { Init(m_Core); }, RegistryOf(m_Core), FilterRows);
    ExpectRegisteredRows(RegistryOf(m_Core), FilterRows, Namespace, 0);
}

TEST(SceneFilterPackLightTypeNames, NameTheFourLightTypes)
{
    using DivededavSceneFilterPack::LightTypeNames;
    const std::vector<std::pair<std::string, int>> expected = {
        {"PointLight", 0}, {"SpotLight", 1}, {"DirectionalLight", 2}, {"Unknown", 3}};
    // Must be fatal: with a shorter table the loop would index past its end.
    ASSERT_EQ(expected.size(), std::size(LightTypeNames));
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        // Position matters as well as content: index 1 must hold "SpotLight" with type 1, so a
        // type value doubles as its index.
        EXPECT_EQ(expected[i].first, LightTypeNames[i].m_sName);
        EXPECT_EQ(expected[i].second, LightTypeNames[i].m_iType);
    }
}
} // namespace

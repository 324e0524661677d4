// The filter "CanonicalView": its ports, pane and stored form; the building numbers; the uniforms
// and pixels of its runs on small targets, compared with values computed here; the depth target it
// clears; what it does without data; the GL state and objects it leaves behind; the sample city.
#include "DiveDedav/MeshLoader.h"
#include "Plugins/Divededav/InversePerspective/src/NodeDrawing.h"
#include "Plugins/Divededav/InversePerspective/tests/support/NodeDrawingTestSupport.h"
#include "support/GLObjects.h"
#include "support/PngFile.h"

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace InversePerspectiveTest
{
namespace
{
using UlvoTest::FromRows;

const float MaximumAngle = 1.5707964f;

// A "CanonicalView" with a source on every input (the optional "World Matrix" too unless asked
// otherwise): the camera at (0, 0, 5) looking along -z through a 90-degree frustum (near 1, far
// 10), "Canonical" set, the scene and the test's targets, a probe on "Depth".
class CanonicalViewTest : public NodeDrawingTest
{
protected:
    void Build(Scene& scene, bool connectWorld = true)
    {
        m_pFilter = Add("CanonicalView");
        if (connectWorld)
        {
            m_pWorld = Feed<MatrixSource>("Matrix44f", "World Matrix");
            m_pWorld->m_Value = Matrix44f::Identity();
        }
        m_pView = Feed<MatrixSource>("Matrix44f", "View Matrix");
        m_pView->m_Value = Translation(0, 0, -5);
        m_pProjection = Feed<MatrixSource>("Matrix44f", "Projection Matrix");
        m_pProjection->m_Value = UlvoTest::Frustum(-1, 1, -1, 1, 1, 10);
        m_pCanonical = Feed<BoolSource>("Bool", "Canonical");
        m_pCanonical->m_Value = true;
        FeedScene(scene, true, true);
        Feed<TextureSource>("Texture2D", "Id Target")->m_Value.m_uiID = m_NodeId;
        m_pDepthOut = ProbeOn<TextureProbe>(*m_pFilter, "Depth", "Texture2D");
    }

    float& Angle(UlvoTest::RecordingInstrumenter& pane)
    {
        m_pFilter->Instrument(pane);
        return pane.Bound<float>("Canonical angle");
    }
    void SetAngle(float angle)
    {
        UlvoTest::RecordingInstrumenter pane;
        Angle(pane) = angle;
    }

    // The value attribute of the filter's stored key, from a save of the blueprint now.
    std::string Saved(const std::string& key)
    {
        TiXmlDocument document;
        Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
        const TiXmlElement* element = SavedUserData(document, "CanonicalView").FirstChildElement(key.c_str());
        const char* value = element ? element->Attribute("value") : nullptr;
        return value ? value : "(none)";
    }

    std::shared_ptr<MatrixSource> m_pWorld;
    std::shared_ptr<MatrixSource> m_pView;
    std::shared_ptr<MatrixSource> m_pProjection;
    std::shared_ptr<BoolSource> m_pCanonical;
    std::shared_ptr<TextureProbe> m_pDepthOut;
};

TEST_F(CanonicalViewTest, HasNinePortsThenTheShadersAndAPaneWithTheToggleAndTheAngle)
{
    MakeTargets(16, 16);
    m_pFilter = Add("CanonicalView");
    ExpectPorts(*m_pFilter,
                {{"World Matrix", "Ulvo::Matrix44fPort", false, true},
                 {"View Matrix", "Ulvo::Matrix44fPort", false, false},
                 {"Projection Matrix", "Ulvo::Matrix44fPort", false, false},
                 {"Node List", "NodeListPort", false, false},
                 {"Materials", "Ulvo::OpenGL::VecOfMaterials", false, false},
                 {"Canonical", "Ulvo::BoolPort", false, false},
                 {"Depth Target", "Ulvo::OpenGL::TexturePort2D", false, false},
                 {"Id Target", "Ulvo::OpenGL::TexturePort2D", false, false},
                 {"Depth", "Ulvo::OpenGL::TexturePort2D", true, false}},
                {"Positions", "Normals", "TextureCoords", "Color-Target", "Color", "NodeId-Target", "NodeId"});

    UlvoTest::RecordingInstrumenter pane, basePane;
    m_pFilter->Instrument(pane);
    dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*m_pFilter).Ulvo::OpenGL::BaseFilter::Instrument(basePane);
    std::vector<std::string> labels = basePane.Labels();
    labels.insert(labels.end(), {"Toggle canonical view", "Canonical angle"});
    EXPECT_EQ(labels, pane.Labels());
    EXPECT_EQ("AddCallback", pane.Row("Toggle canonical view").m_sKind);
    const UlvoTest::InstrumentRow& angle = pane.Row("Canonical angle");
    EXPECT_EQ("AddRangedValue", angle.m_sKind);
    EXPECT_EQ(0.0, angle.m_dMinimum);
    EXPECT_EQ(double(MaximumAngle), angle.m_dMaximum);
    EXPECT_EQ(double(0.01f), angle.m_dStep);
    EXPECT_FALSE(angle.m_Callback);
    EXPECT_EQ(0.273f, pane.Bound<float>("Canonical angle"));
    EXPECT_EQ("1", Saved("bCanonicalView")) << "the flag is set";
}

// The building numbers and modes of a node list, from the function the filter uses.
TEST(CanonicalMarks, NumberTheBuildingsInListOrderWhileTheFlagIsSet)
{
    struct Case
    {
        std::vector<std::string> names;
        bool canonical;
        std::vector<int> numbers;
    };
    const std::vector<Case> cases = {
        {{"building_1", "tree_1", "building_2"}, true, {1, 0, 2}},
        {{"building_1", "tree_1", "building_2"}, false, {0, 0, 0}},
        {{"house_12", "sky_scrape_03", "Object7", "HOUSE", "myhouse"}, true, {1, 2, 3, 0, 0}},
        {{"Garage", "gas-station_1", "Hospital", "House_1", "misc-kiosk", "sky_scrape", "museum03"},
         true,
         {1, 2, 3, 4, 5, 0, 0}},
        {{}, true, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<Node> nodes(c.names.size());
        std::vector<Node*> list;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            nodes[i].m_Name = c.names[i];
            list.push_back(&nodes[i]);
        }
        const std::vector<CanonicalMark> marks = CanonicalMarks(list, BuildingPrefixes(), c.canonical);
        ASSERT_EQ(c.numbers.size(), marks.size());
        for (size_t i = 0; i < marks.size(); ++i)
        {
            SCOPED_TRACE(c.names[i] + (c.canonical ? " canonical" : ""));
            EXPECT_EQ(c.numbers[i], marks[i].number);
            EXPECT_EQ(c.numbers[i] > 0 ? 2 : 3, marks[i].mode);
        }
    }
}

// Locations 7 and 8 after a run hold the last node's mode and number.
TEST_F(CanonicalViewTest, TellsTheShadersEachNodesModeAndNumber)
{
    struct Case
    {
        std::vector<std::string> names;
        bool canonical;
        int mode;
        int number;
    };
    const std::vector<Case> cases = {
        {{"house_12"}, true, 2, 1},
        {{"tree_1"}, true, 3, 0},
        {{"house_12"}, false, 3, 0},
        {{"building_1", "tree_1", "building_2"}, true, 2, 2},
        {{"building_1", "HOUSE"}, true, 3, 0},
        {{"building_1", "myhouse", "Object7"}, false, 3, 0},
        {{"sky_scrape_03", "Object7", "tree_1", "Garage_1"}, true, 2, 3},
    };
    MakeTargets(16, 16);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.names.back() + (c.canonical ? " canonical" : ""));
        Scene scene;
        for (const std::string& name : c.names)
            scene.AddQuad(name, {0, 0, 0}, 0.5f, scene.AddMaterial({255, 255, 255, 255}));
        scene.Upload();
        m_pBlueprint = NewBlueprint();
        Build(scene);
        m_pCanonical->m_Value = c.canonical;
        Run();
        EXPECT_EQ(c.mode, UniformInt(7));
        EXPECT_EQ(c.number, UniformInt(8));
    }
}

// Three quads side by side: a building whose material has no "Diffuse" (not drawn), a tree and a
// building. The second building keeps number 2; with the flag clear every number is 0.
TEST_F(CanonicalViewTest, ABuildingWithoutDiffuseIsNotDrawnAndTheNextBuildingStillGetsTheFollowingNumber)
{
    MakeTargets(32, 32);
    for (bool canonical : {true, false})
    {
        SCOPED_TRACE(canonical);
        ClearTargets();
        Scene scene;
        scene.AddQuad("building_1", {-2, 0, 0}, 0.5f, scene.AddMaterial({0, 0, 255, 255}, "Bump"));
        scene.AddQuad("tree_1", {0, 0, 0}, 0.5f, scene.AddMaterial({0, 255, 0, 255}));
        scene.AddQuad("building_2", {2, 0, 0}, 0.5f, scene.AddMaterial({255, 0, 0, 255}));
        scene.Upload();
        m_pBlueprint = NewBlueprint();
        Build(scene);
        m_pCanonical->m_Value = canonical;
        const GLuint64 triangles = UlvoTest::QueryResultOf(GL_PRIMITIVES_GENERATED, [this] { Run(); });
        EXPECT_EQ(4u, triangles);
        // x = +-2 at distance 5 through the 90-degree frustum: (2 / 5 + 1) * 16 = 22.4.
        const int left = 16 - 6, right = 16 + 6;
        EXPECT_EQ((Rgba{0, 0, 0, 0}), Pixel(m_Color, left, 16));
        EXPECT_EQ((Rgba{0, 0, 0, 0}), Pixel(m_NodeId, left, 16));
        EXPECT_EQ((Rgba{0, 255, 0, 255}), Pixel(m_Color, 16, 16));
        EXPECT_EQ((Rgba{0, 0, 0, 255}), Pixel(m_NodeId, 16, 16));
        EXPECT_EQ((Rgba{255, 0, 0, 255}), Pixel(m_Color, right, 16));
        EXPECT_EQ((Rgba{canonical ? 2 : 0, 0, 0, 255}), Pixel(m_NodeId, right, 16));
    }
}

// Nodes without a usable material index draw with the texture bound before them, and a "Diffuse"
// entry without a texture draws with texture 0; all keep their numbers.
TEST_F(CanonicalViewTest, NodesWithoutAUsableTextureDrawWithTheTextureBoundBeforeOrTextureZero)
{
    MakeTargets(32, 32);
    for (int index : {-1, 5})
    {
        SCOPED_TRACE(index);
        ClearTargets();
        Scene scene;
        scene.AddQuad("building_1", {-2, 0, 0}, 0.5f, scene.AddMaterial({255, 0, 0, 255}));
        scene.AddQuad("building_2", {0, 0, 0}, 0.5f, index);
        scene.AddQuad("building_3", {2, 0, 0}, 0.5f, scene.AddMaterialWithoutTexture());
        scene.Upload();
        m_pBlueprint = NewBlueprint();
        Build(scene);
        Run();
        const int left = 16 - 6, right = 16 + 6;
        EXPECT_EQ((Rgba{255, 0, 0, 255}), Pixel(m_Color, left, 16));
        EXPECT_EQ((Rgba{255, 0, 0, 255}), Pixel(m_Color, 16, 16));
        EXPECT_EQ((Rgba{0, 0, 0, 255}), Pixel(m_Color, right, 16));
        EXPECT_EQ((Rgba{1, 0, 0, 255}), Pixel(m_NodeId, left, 16));
        EXPECT_EQ((Rgba{2, 0, 0, 255}), Pixel(m_NodeId, 16, 16));
        EXPECT_EQ((Rgba{3, 0, 0, 255}), Pixel(m_NodeId, right, 16));
    }
}

// A node whose index buffer is 0 gets its uniforms but is not drawn.
TEST_F(CanonicalViewTest, ANodeWithoutAnIndexBufferGetsItsUniformsButNoDraw)
{
    MakeTargets(16, 16);
    Scene scene;
    scene.AddQuad("tree_1", {0, 0, 0}, 1, scene.AddMaterial({0, 255, 0, 255}));
    scene.AddQuad("building_1", {0.5f, 1, -1}, 0.25f, scene.AddMaterial({255, 0, 0, 255})).m_IndexBuffer.Release();
    scene.Upload();
    Build(scene);
    EXPECT_EQ(2u, UlvoTest::QueryResultOf(GL_PRIMITIVES_GENERATED, [this] { Run(); })) << "the tree only";
    EXPECT_EQ((std::vector<float>{0.5f, 1.25f, -1.0f}), Uniform(5, 3));
    EXPECT_EQ(0.75f, Uniform(6, 1)[0]);
    EXPECT_EQ(2, UniformInt(7));
    EXPECT_EQ(1, UniformInt(8));
}

// The run's uniforms against values computed here: the product, the world and normal matrices,
// the angle, the camera in model space, and the box of the last node drawn.
TEST_F(CanonicalViewTest, SendsTheMatricesTheCameraAndTheBoxOfTheLastDrawnNode)
{
    MakeTargets(16, 16);
    Scene scene;
    scene.AddQuad("tree_1", {0, 0, 0}, 1, scene.AddMaterial({0, 255, 0, 255}));
    scene.AddQuad("building_1", {0.5f, 1, -1}, 0.25f, scene.AddMaterial({255, 0, 0, 255}));
    scene.AddQuad("building_2", {3, 3, 3}, 0.5f, scene.AddMaterial({255, 0, 0, 255}, "Bump")); // skipped
    scene.Upload();
    Build(scene);
    // World: x doubled, then moved by (1, 2, 0).
    m_pWorld->m_Value = FromRows({{{2, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
    Run();

    const auto product = UlvoTest::InDouble(m_pProjection->m_Value) * UlvoTest::InDouble(m_pView->m_Value) *
                         UlvoTest::InDouble(m_pWorld->m_Value);
    const std::vector<float> mvp = Uniform(0, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], mvp[size_t(i)], 1e-6) << i;
    const Matrix44f& world = m_pWorld->m_Value;
    EXPECT_EQ(std::vector<float>(world.GetData(), world.GetData() + 16), Uniform(1, 16));
    EXPECT_EQ((std::vector<float>{0.5f, 0, 0, 0, 1, 0, 0, 0, 1}), Uniform(2, 9));
    EXPECT_EQ(0.273f, Uniform(3, 1)[0]);
    // The camera stands at (0, 0, 5) in the world: (x - 1) / 2, y - 2, z in the model.
    EXPECT_EQ((std::vector<float>{-0.5f, -2, 5}), Uniform(4, 3));
    EXPECT_EQ((std::vector<float>{0.5f, 1.25f, -1.0f}), Uniform(5, 3));
    EXPECT_EQ(0.75f, Uniform(6, 1)[0]);

    // "World Matrix" unconnected: identity world and normal matrices, the camera at (0, 0, 5).
    m_pBlueprint = NewBlueprint();
    Build(scene, false);
    Run();
    const Matrix44f identity = Matrix44f::Identity();
    EXPECT_EQ(std::vector<float>(identity.GetData(), identity.GetData() + 16), Uniform(1, 16));
    EXPECT_EQ((std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}), Uniform(2, 9));
    EXPECT_EQ((std::vector<float>{0, 0, 5}), Uniform(4, 3));
}

// The nearer of two quads shows whatever their order (the depth target is tested during the
// draw); afterwards "Depth" is the very object on "Depth Target", cleared to 1 everywhere, and the
// depth state is as found, also with depth writes off.
TEST_F(CanonicalViewTest, DepthIsTheDepthTargetClearedAfterTheDrawing)
{
    MakeTargets(32, 32);
    for (bool nearFirst : {true, false})
    {
        SCOPED_TRACE(nearFirst);
        ClearTargets();
        Scene scene;
        const int red = scene.AddMaterial({255, 0, 0, 255});
        const int green = scene.AddMaterial({0, 255, 0, 255});
        if (nearFirst)
            scene.AddQuad("tree_near", {0, 0, 1}, 0.5f, red);
        scene.AddQuad("tree_far", {0, 0, -1}, 2, green);
        if (!nearFirst)
            scene.AddQuad("tree_near", {0, 0, 1}, 0.5f, red);
        scene.Upload();
        m_pBlueprint = NewBlueprint();
        Build(scene);
        glDepthMask(nearFirst ? GL_TRUE : GL_FALSE);
        Run();
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(nearFirst ? GL_TRUE : GL_FALSE, mask);
        glDepthMask(GL_TRUE);
        EXPECT_EQ((Rgba{255, 0, 0, 255}), Pixel(m_Color, 16, 16));
        EXPECT_EQ((Rgba{0, 255, 0, 255}), Pixel(m_Color, 16, 20)) << "the far quad shows above the near one";
        for (float depth : UlvoTest::ReadDepth2D(m_Depth))
            ASSERT_EQ(1.0f, depth);
        ASSERT_FALSE(m_pDepthOut->m_vSeen.empty());
        EXPECT_EQ(m_pDepthTarget->m_pHandOn, m_pDepthOut->m_vSeen.back().m_pData);
        EXPECT_TRUE(m_pDepthOut->m_vSeen.back().m_bValid);
    }
}

// The toggle inverts the flag, and the next run takes the flag from "Canonical" again.
TEST_F(CanonicalViewTest, TheToggleInvertsTheFlagUntilTheNextRunReadsCanonical)
{
    MakeTargets(16, 16);
    Scene scene;
    scene.AddQuad("building_1", {0, 0, 0}, 0.5f, scene.AddMaterial({255, 0, 0, 255}));
    scene.Upload();
    Build(scene);
    EXPECT_EQ("1", Saved("bCanonicalView"));
    for (const char* expected : {"0", "1", "0"})
    {
        Press("Toggle canonical view");
        EXPECT_EQ(expected, Saved("bCanonicalView"));
    }
    Run();
    EXPECT_EQ("1", Saved("bCanonicalView")) << "\"Canonical\" is set";
    EXPECT_EQ(2, UniformInt(7));
    m_pCanonical->m_Value = false;
    Run();
    EXPECT_EQ("0", Saved("bCanonicalView"));
    Press("Toggle canonical view");
    EXPECT_EQ("1", Saved("bCanonicalView"));
    Run();
    EXPECT_EQ("0", Saved("bCanonicalView"));
    EXPECT_EQ(3, UniformInt(7));
}

// The angle and the flag are stored after the handles and read back; a file without them, or
// with an angle outside the pane's range, gives the defaults or the nearest end of the range.
TEST_F(CanonicalViewTest, TheAngleAndTheFlagRoundTripAndAnOldFileLoadsTheDefaults)
{
    struct Case
    {
        const char* what;
        float angle;
        bool canonical;
        std::function<void(TiXmlElement&)> edit;
        float loadedAngle;
        bool loadedCanonical;
    };
    const auto remove = [](TiXmlElement& data) {
        data.RemoveChild(data.FirstChildElement("fCanonicalAngle"));
        data.RemoveChild(data.FirstChildElement("bCanonicalView"));
    };
    const auto store = [](const char* angle) {
        return [angle](TiXmlElement& data) { data.FirstChildElement("fCanonicalAngle")->SetAttribute("value", angle); };
    };
    const std::vector<Case> cases = {
        {"as set", 1.25f, false, {}, 1.25f, false},
        {"as set, flag on", 0.01f, true, {}, 0.01f, true},
        {"an old file", 1.25f, false, remove, 0.273f, true},
        {"below the range", 1.0f, true, store("-0.5"), 0.0f, true},
        {"above the range", 1.0f, true, store("7"), MaximumAngle, true},
        {"not a number", 1.0f, false, store("nan"), 0.273f, false},
    };
    MakeTargets(16, 16);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Scene scene;
        m_pBlueprint = NewBlueprint();
        Build(scene);
        SetAngle(c.angle);
        if (!c.canonical)
            Press("Toggle canonical view");
        m_pFilter.reset();
        TiXmlDocument document;
        SaveAndLoad(document, [&](TiXmlDocument& file) {
            TiXmlElement& data = SavedUserData(file, "CanonicalView");
            const std::vector<std::string> keys = SavedKeys(file, "CanonicalView");
            ASSERT_GE(keys.size(), 3u);
            EXPECT_EQ((std::vector<std::string>{"hDepthOut", "fCanonicalAngle", "bCanonicalView"}),
                      std::vector<std::string>(keys.end() - 3, keys.end()));
            if (c.edit)
                c.edit(data);
        });
        m_pFilter = FilterOfType("CanonicalView");
        ASSERT_TRUE(m_pFilter);
        UlvoTest::RecordingInstrumenter pane;
        EXPECT_EQ(c.loadedAngle, Angle(pane));
        EXPECT_EQ(c.loadedCanonical ? "1" : "0", Saved("bCanonicalView"));
    }
}

TEST_F(CanonicalViewTest, SavingAndLoadingKeepsTheConnectionsAndShaderPorts)
{
    MakeTargets(16, 16);
    Scene scene;
    Build(scene);
    m_pFilter.reset();
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_NE(nullptr, SavedUserData(document, "CanonicalView").FirstChildElement("ShaderHelper"));
    const std::vector<std::string> keys = SavedKeys(document, "CanonicalView");
    const std::vector<std::string> handles = {"ShaderHelper", "hMatWorldIn", "hMatViewIn",
                                              "hMatProjIn", "hNodeListIn", "hCanonicalIn",
                                              "hMaterialsIn", "hTextureDepthIn", "hTextureIdIn",
                                              "hDepthOut"};
    ASSERT_GE(keys.size(), handles.size() + 2);
    EXPECT_EQ(handles, std::vector<std::string>(keys.end() - 12, keys.end() - 2));

    m_pFilter = FilterOfType("CanonicalView");
    ASSERT_TRUE(m_pFilter);
    ExpectNeighbours({{"World Matrix", "Test.Source.Matrix44f"},
                      {"View Matrix", "Test.Source.Matrix44f"},
                      {"Projection Matrix", "Test.Source.Matrix44f"},
                      {"Node List", "Test.Source.NodeList"},
                      {"Materials", "Test.Source.Materials"},
                      {"Canonical", "Test.Source.Bool"},
                      {"Depth Target", "Test.Source.Texture2D"},
                      {"Id Target", "Test.Source.Texture2D"},
                      {"Depth", "Test.Probe.Texture2D"},
                      {"Color-Target", "Test.Source.Texture2D"},
                      {"NodeId-Target", "Test.Source.Texture2D"},
                      {"Positions", "Test.Source.Buffer"},
                      {"Normals", "Test.Source.Buffer"},
                      {"TextureCoords", "Test.Source.Buffer"}},
                     {"Depth"});
}

// Where a building is drawn, against the tilt of the vertex shader's header computed here: about
// the foot of its box, towards the camera by the canonical angle less the camera's elevation.
TEST_F(CanonicalViewTest, ShowsBuildingsAsSeenFromTheCanonicalElevation)
{
    struct Case
    {
        const char* name;
        std::array<float, 3> centre;
        float angle;
        bool canonical;
    };
    const std::vector<Case> cases = {
        {"building_1", {0, 0.5f, 0}, 0.0f, true}, // seen level: no tilt
        {"building_1", {0, 0.5f, 0}, 1.0f, true}, // the top comes towards the camera
        {"building_1", {0, -1.5f, 0}, 0.273f, true}, // seen from above: tilted away
        {"building_1", {0.5f, -1, -1}, 1.2f, true}, // off to the side
        {"tree_1", {0, 0.5f, 0}, 1.0f, true}, // not a building
        {"building_1", {0, 0.5f, 0}, 1.0f, false}, // the flag clear
    };
    const float half = 0.5f;
    MakeTargets(32, 32);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.angle) + (c.canonical ? "" : " flag clear"));
        ClearTargets();
        Scene scene;
        scene.AddQuad(c.name, c.centre, half, scene.AddMaterial({255, 255, 255, 255}));
        scene.Upload();
        m_pBlueprint = NewBlueprint();
        Build(scene);
        m_pCanonical->m_Value = c.canonical;
        SetAngle(c.angle);
        Run();

        std::vector<std::array<double, 3>> corners = QuadCorners(c.centre, half);
        if (c.canonical && std::string(c.name) != "tree_1")
        {
            const double foot[3] = {c.centre[0], c.centre[1] - half, c.centre[2]};
            const double d[3] = {0 - foot[0], 0 - foot[1], 5 - foot[2]};
            const double horizontal = std::sqrt(d[0] * d[0] + d[2] * d[2]);
            const double axis[3] = {d[2] / horizontal, 0, -d[0] / horizontal};
            const double t = double(c.angle) - std::atan2(d[1], horizontal);
            for (auto& corner : corners)
            {
                double v[3] = {corner[0] - foot[0], corner[1] - foot[1], corner[2] - foot[2]};
                const double cross[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                                         axis[0] * v[1] - axis[1] * v[0]};
                const double along = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
                for (int i = 0; i < 3; ++i)
                    corner[size_t(i)] =
                        foot[i] + v[i] * std::cos(t) + cross[i] * std::sin(t) + axis[i] * along * (1 - std::cos(t));
            }
        }
        ExpectSpansPoints(CoveredBox(ReadRgba(m_NodeId, 32, 32), 32, 32),
                          m_pProjection->m_Value * m_pView->m_Value, corners, 32, 32);
    }
}

// Building numbers of 256 and more take the next byte of the id colour: of three hundred buildings
// only the 257th and the 300th are in view, and the id target shows (1, 1, 0) and (44, 1, 0) there.
TEST_F(CanonicalViewTest, BuildingNumbersFrom256OnReachTheIdTargetInTheirSecondByte)
{
    MakeTargets(32, 32);
    ClearTargets();
    Scene scene;
    const int material = scene.AddMaterial({255, 255, 255, 255});
    for (int number = 1; number <= 300; ++number)
    {
        const bool shown = number == 257 || number == 300;
        const float x = number == 257 ? -1.0f : 1.0f;
        scene.AddQuad("building_" + std::to_string(number), {shown ? x : 1000.0f, 0.5f, 0}, 0.4f, material);
    }
    scene.Upload();
    Build(scene);
    m_pCanonical->m_Value = true;
    SetAngle(0.0f);
    Run();
    std::set<Rgba> shown;
    const std::vector<std::uint8_t> ids = ReadRgba(m_NodeId, 32, 32);
    for (size_t i = 0; i < ids.size(); i += 4)
        if (ids[i + 3] != 0)
            shown.insert(Rgba{ids[i], ids[i + 1], ids[i + 2], ids[i + 3]});
    EXPECT_EQ((std::set<Rgba>{{1, 1, 0, 255}, {44, 1, 0, 255}}), shown);
}

// A required input whose source delivers nothing: the run draws nothing, does not clear the depth
// target and flags no output.
TEST_F(CanonicalViewTest, DoesNothingWhileARequiredInputCarriesNoData)
{
    MakeTargets(32, 32);
    Scene scene;
    scene.AddQuad("building_1", {0, 0, 0}, 1, scene.AddMaterial({255, 0, 0, 255}));
    scene.Upload();
    for (const char* input : {"View Matrix", "Projection Matrix", "Node List", "Materials", "Canonical",
                              "Depth Target", "Id Target", "NodeId-Target", "Positions"})
    {
        SCOPED_TRACE(input);
        ClearTargets(0.5f);
        m_pBlueprint = NewBlueprint();
        Build(scene);
        HandOnNothing(input);
        Run();
        EXPECT_TRUE(CoveredBox(ReadRgba(m_Color, 32, 32), 32, 32).Empty());
        for (float depth : UlvoTest::ReadDepth2D(m_Depth))
            ASSERT_EQ(0.5f, depth);
        ASSERT_FALSE(m_pDepthOut->m_vSeen.empty());
        EXPECT_FALSE(m_pDepthOut->m_vSeen.back().m_bValid);
    }
}

TEST_F(CanonicalViewTest, AnIncompleteFramebufferStopsTheRun)
{
    MakeTargets(16, 16);
    Scene scene;
    scene.AddQuad("building_1", {0, 0, 0}, 1, scene.AddMaterial({255, 0, 0, 255}));
    scene.Upload();
    Build(scene);
    ExpectAnIncompleteFrameBufferStopsTheRun();
}

TEST_F(CanonicalViewTest, RestoresTheDepthStateAndFreesItsObjects)
{
    MakeTargets(16, 16);
    Scene scene;
    scene.AddQuad("building_1", {0, 0, 0}, 1, scene.AddMaterial({255, 0, 0, 255}));
    scene.Upload();
    ExpectRestoresTheDepthStateAndFreesItsObjects([&] { Build(scene); });
}

// The sample city made into nodes by "MeshToNodeList", seen from above its front edge with the
// canonical view on and off: with it on, the buildings carry their numbers (1 to 14: the city's
// fourteen groups with a building prefix) and stand tilted, so the two images differ.
TEST_F(CanonicalViewTest, TheSampleCityInCanonicalView)
{
    LoadReaderPlugins();
    const std::wstring path = Ulvo::GetExecutableDirectory() + L"../../Content/kestrune/Samples/city.obj";
    std::unique_ptr<Ulvo::GFX::Mesh> city =
        Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(m_Core).Load(path);
    ASSERT_TRUE(city);
    MakeTargets(64, 64);
    Stage stage = AddStage(*city);
    m_pFilter = Add("CanonicalView");
    for (const char* port : {"Node List", "Materials", "Positions", "Normals", "TextureCoords"})
        Connect(*stage.filter, port, *m_pFilter, port);
    // The camera at (7, 9, 24) looking at the city's middle, 20 degrees down.
    const float c = std::cos(0.34906584f), s = std::sin(0.34906584f);
    const Matrix44f pitch = FromRows({{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}, {0, 0, 0, 1}}});
    Feed<MatrixSource>("Matrix44f", "View Matrix")->m_Value = pitch * Translation(-7, -9, -24);
    Feed<MatrixSource>("Matrix44f", "Projection Matrix")->m_Value = UlvoTest::Frustum(-0.5f, 0.5f, -0.5f, 0.5f, 1, 60);
    m_pCanonical = Feed<BoolSource>("Bool", "Canonical");
    for (const char* target : {"Depth Target", "Id Target", "Color-Target", "NodeId-Target"})
        Feed<TextureSource>("Texture2D", target)->m_Value.m_uiID =
            std::string(target) == "Depth Target" ? m_Depth : std::string(target) == "Color-Target" ? m_Color
                                                                                                    : m_NodeId;

    std::vector<std::vector<std::uint8_t>> colours;
    std::vector<std::set<int>> numbers;
    for (bool canonical : {true, false})
    {
        ClearTargets();
        m_pCanonical->m_Value = canonical;
        Run();
        colours.push_back(ReadRgba(m_Color, 64, 64));
        const std::vector<std::uint8_t> ids = ReadRgba(m_NodeId, 64, 64);
        numbers.emplace_back();
        for (size_t i = 0; i < ids.size(); i += 4)
            if (ids[i + 3] == 255)
                numbers.back().insert(ids[i] + 256 * ids[i + 1]);
    }
    EXPECT_NE(colours[0], colours[1]);
    numbers[0].erase(0);
    EXPECT_LE(8u, numbers[0].size()) << "most buildings are in view";
    ASSERT_FALSE(numbers[0].empty());
    EXPECT_LE(1, *numbers[0].begin());
    EXPECT_GE(14, *numbers[0].rbegin());
    EXPECT_EQ(std::set<int>{0}, numbers[1]);

    std::vector<std::uint8_t> both;
    const std::vector<std::uint8_t> on = TopRowFirst(colours[0], 64, 64), off = TopRowFirst(colours[1], 64, 64);
    for (int y = 0; y < 64; ++y)
    {
        both.insert(both.end(), on.begin() + y * 256, on.begin() + (y + 1) * 256);
        both.insert(both.end(), off.begin() + y * 256, off.begin() + (y + 1) * 256);
    }
    UlvoTest::WritePng("CanonicalViewCity.png", 128, 64, both);
}
} // namespace
} // namespace InversePerspectiveTest

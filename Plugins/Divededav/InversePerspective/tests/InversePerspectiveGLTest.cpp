// The filter "InversePerspective": its ports, pane and stored form; the uniforms and pixels of its
// runs on small targets, compared with values computed here (faces turned towards and away from
// the camera lit through a placed world among them); node ids, "Correct Color" and the picking of
// ids that need more than one byte; the GL state and objects it leaves behind.
#include "DiveDedav/Frustum.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/ClipSpaceReference.h"
#include "Plugins/Divededav/InversePerspective/tests/support/NodeDrawingTestSupport.h"
#include "support/ErrorText.h"
#include "support/PngFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace InversePerspectiveTest
{
namespace
{
using GLFilterPackTest::ClipTriangle;
using GLFilterPackTest::ClipTriangles;
using GLFilterPackTest::ExpectClearPixels;
using GLFilterPackTest::FrontAt;
using GLFilterPackTest::FrontHit;
using Ulvo::Vector3i;

// An "InversePerspective" with a source on every input (the optional "World Matrix" too unless
// asked otherwise), the colour, id and depth targets of the test, and probes on its outputs.
class InversePerspectivePass : public NodeDrawingTest
{
protected:
    void Build(Scene& scene, bool connectWorld = true)
    {
        m_pFilter = Add("InversePerspective");
        m_pName = Feed<StringSource>("String", "Node Name");
        if (connectWorld)
        {
            m_pWorld = Feed<MatrixSource>("Matrix44f", "World Matrix");
            m_pWorld->m_Value = Matrix44f::Identity();
        }
        m_pView = Feed<MatrixSource>("Matrix44f", "View Matrix");
        m_pView->m_Value = Translation(0, 0, -5);
        m_pOffsetsX = Feed<FloatsSource>("Floats", "Layer Offsets X");
        m_pOffsetsY = Feed<FloatsSource>("Floats", "Layer Offsets Y");
        m_pDepths = Feed<FloatsSource>("Floats", "Layer Depths");
        m_pDepths->m_Value = {1.0f, 10.0f};
        FeedScene(scene, true, true);
        m_pDepthOut = ProbeOn<TextureProbe>(*m_pFilter, "Depth", "Texture2D");
        m_pColorOut = ProbeOn<ColorProbe>(*m_pFilter, "Correct Color", "Vector3i");
    }

    // Targets of the size and the filter fed with one red quad "house_1" at the origin.
    void BuildWithOneHouse(Scene& scene, int width, int height)
    {
        MakeTargets(width, height);
        scene.AddQuad("house_1", {0, 0, 0}, 1, scene.AddMaterial({255, 0, 0, 255}));
        scene.Upload();
        Build(scene);
    }

    void ChooseMode(int index)
    {
        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        pane.Choose("Projection mode", index);
    }
    int OpensOn()
    {
        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        return pane.Row("Projection mode").m_iSelected;
    }

    std::shared_ptr<StringSource> m_pName;
    std::shared_ptr<MatrixSource> m_pWorld;
    std::shared_ptr<MatrixSource> m_pView;
    std::shared_ptr<FloatsSource> m_pOffsetsX;
    std::shared_ptr<FloatsSource> m_pOffsetsY;
    std::shared_ptr<FloatsSource> m_pDepths;
    std::shared_ptr<TextureProbe> m_pDepthOut;
    std::shared_ptr<ColorProbe> m_pColorOut;
};

TEST_F(InversePerspectivePass, HasElevenPortsThenTheShadersAndAPaneWithThreeModes)
{
    MakeTargets(16, 16);
    m_pFilter = Add("InversePerspective");
    ExpectPorts(*m_pFilter,
                {{"Node Name", "Ulvo::StringPort", false, false},
                 {"World Matrix", "Ulvo::Matrix44fPort", false, true},
                 {"View Matrix", "Ulvo::Matrix44fPort", false, false},
                 {"Layer Offsets X", "Ulvo::VecOfFloatPort", false, false},
                 {"Layer Offsets Y", "Ulvo::VecOfFloatPort", false, false},
                 {"Layer Depths", "Ulvo::VecOfFloatPort", false, false},
                 {"Node List", "NodeListPort", false, false},
                 {"Materials", "Ulvo::OpenGL::VecOfMaterials", false, false},
                 {"Depth Target", "Ulvo::OpenGL::TexturePort2D", false, false},
                 {"Depth", "Ulvo::OpenGL::TexturePort2D", true, false},
                 {"Correct Color", "Ulvo::Vector3iPort", true, false}},
                {"Positions", "Normals", "TextureCoords", "Color-Target", "Color", "NodeId-Target", "NodeId"});

    UlvoTest::RecordingInstrumenter pane;
    m_pFilter->Instrument(pane);
    UlvoTest::RecordingInstrumenter basePane;
    dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*m_pFilter).Ulvo::OpenGL::BaseFilter::Instrument(basePane);
    std::vector<std::string> labels = basePane.Labels();
    labels.push_back("Projection mode");
    EXPECT_EQ(labels, pane.Labels());
    const UlvoTest::InstrumentRow& row = pane.Row("Projection mode");
    EXPECT_EQ("AddOption", row.m_sKind);
    EXPECT_EQ((std::vector<std::string>{"Regular perspective", "Inverse perspective", "Inception perspective"}),
              row.m_Options);
    EXPECT_EQ(0, row.m_iSelected);

    // {chosen index, stored mode}: the pane opens on the stored mode.
    for (const auto& choice : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {7, 0}, {2, 2}, {-1, 0}})
    {
        ChooseMode(choice.first);
        EXPECT_EQ(choice.second, OpensOn()) << "chose " << choice.first;
    }
}

TEST_F(InversePerspectivePass, SavingLoadingAndRunningKeepsTheModeConnectionsAndShaderPorts)
{
    MakeTargets(16, 16);
    Scene scene;
    Build(scene);
    ChooseMode(2);
    m_pFilter.reset();
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_NE(nullptr, SavedUserData(document, "InversePerspective").FirstChildElement("ShaderHelper"));
    const std::vector<std::string> keys = SavedKeys(document, "InversePerspective");
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ("eProjectionOption", keys.back());

    m_pFilter = FilterOfType("InversePerspective");
    ASSERT_TRUE(m_pFilter);
    EXPECT_EQ(2, OpensOn());
    ExpectNeighbours({{"Node Name", "Test.Source.String"},
                      {"World Matrix", "Test.Source.Matrix44f"},
                      {"View Matrix", "Test.Source.Matrix44f"},
                      {"Layer Offsets X", "Test.Source.Floats"},
                      {"Layer Offsets Y", "Test.Source.Floats"},
                      {"Layer Depths", "Test.Source.Floats"},
                      {"Node List", "Test.Source.NodeList"},
                      {"Materials", "Test.Source.Materials"},
                      {"Depth Target", "Test.Source.Texture2D"},
                      {"Depth", "Test.Probe.Texture2D"},
                      {"Correct Color", "Test.Probe.Vector3i"},
                      {"Color-Target", "Test.Source.Texture2D"},
                      {"Positions", "Test.Source.Buffer"}},
                     {"Depth", "Correct Color"});
    // The loaded sources hand on nothing of their own: feed them again and run.
    for (const auto& source : FiltersOfType<NodeListSource>("Test.Source.NodeList"))
        source->m_pHandOn = &scene.m_NodeList;
    for (const auto& source : FiltersOfType<TextureSource>("Test.Source.Texture2D"))
        source->m_Value.m_uiID = m_Depth;
    Neighbour<TextureSource>(*m_pFilter, "Color-Target", false)->m_Value.m_uiID = m_Color;
    Neighbour<TextureSource>(*m_pFilter, "NodeId-Target", false)->m_Value.m_uiID = m_NodeId;
    Neighbour<FloatsSource>(*m_pFilter, "Layer Depths", false)->m_Value = {1.0f, 10.0f};
    Neighbour<MatrixSource>(*m_pFilter, "View Matrix", false)->m_Value = Translation(0, 0, -5);
    Neighbour<MatrixSource>(*m_pFilter, "World Matrix", false)->m_Value = Matrix44f::Identity();
    Run();
    EXPECT_EQ(2, UniformInt(11));

    // A stored mode outside the table draws and opens as regular perspective.
    TiXmlDocument outside;
    m_pFilter.reset();
    SaveAndLoad(outside, [](TiXmlDocument& file) {
        SavedUserData(file, "InversePerspective").FirstChildElement("eProjectionOption")->SetAttribute("value", 7);
    });
    m_pFilter = FilterOfType("InversePerspective");
    EXPECT_EQ(0, OpensOn());

    // A file without the mode fails as the int reader does.
    TiXmlDocument missing;
    Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
    m_pBlueprint->Save(saveInfo, &missing);
    TiXmlElement& userData = SavedUserData(missing, "InversePerspective");
    userData.RemoveChild(userData.FirstChildElement("eProjectionOption"));
    m_pFilter.reset();
    Load(missing);
    std::string errors;
    for (const std::string& error : m_Logger.m_Errors)
        errors += error + "\n";
    EXPECT_NE(std::string::npos, errors.find("expected an element <eProjectionOption> inside <UserData>")) << errors;
    m_Logger.m_Errors.clear();
}

TEST_F(InversePerspectivePass, ReleasingWithoutResourcesDoesNothing)
{
    std::shared_ptr<Filter> filter =
        Registry().CreateFilter("InversePerspective", FilterRegistry::CreateFlagSkipInitialize);
    auto& glFilter = dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*filter);
    const std::set<GLuint> programs = LivingNames(glIsProgram, 512);
    glFilter.ReleaseResources(*m_pDevice, *m_pContext);
    glFilter.ReleaseResources(*m_pDevice, *m_pContext);
    EXPECT_EQ(programs, LivingNames(glIsProgram, 512));
}

// Uniforms after runs on a 32 x 16 target, against values computed here.
TEST_F(InversePerspectivePass, SendsTheProjectionLayersAndCameraAsUniforms)
{
    MakeTargets(32, 16);
    Scene scene;
    scene.AddQuad("house_12", {0, 0, 0}, 1, scene.AddMaterial({255, 0, 0, 255}));
    scene.Upload();
    Build(scene, false);

    // Depths (1, 10): f = 1 / tan(30 degrees), aspect 2.
    Run();
    const std::vector<float> projection = Uniform(2, 16);
    EXPECT_NEAR(0.8660254f, projection[0], 1e-6f);
    EXPECT_NEAR(1.7320508f, projection[5], 1e-6f);
    EXPECT_NEAR(-11.0f / 9.0f, projection[10], 1e-6f);
    EXPECT_EQ(-1.0f, projection[11]);
    EXPECT_NEAR(-20.0f / 9.0f, projection[14], 1e-6f);
    EXPECT_EQ(0.0f, projection[15]);
    EXPECT_EQ(1, UniformInt(4));
    EXPECT_EQ(1.0f, Uniform(20, 1)[0]);
    EXPECT_EQ(10.0f, Uniform(21, 1)[0]);
    EXPECT_EQ((std::vector<float>{0, 0, 5}), Uniform(6, 3)); // translate(0, 0, -5): the camera at z = 5
    EXPECT_EQ(1, UniformInt(5)); // "house_12" is a building
    EXPECT_EQ(0, UniformInt(11));
    // "World Matrix" unconnected: identity world and normal matrices.
    const Matrix44f identity = Matrix44f::Identity();
    EXPECT_EQ(std::vector<float>(identity.GetData(), identity.GetData() + 16), Uniform(0, 16));
    EXPECT_EQ((std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}), Uniform(1, 9));

    // No depths: near 0.1, far 20, layer count -1.
    m_pDepths->m_Value = {};
    Run();
    EXPECT_NEAR((20.0f + 0.1f) / (0.1f - 20.0f), Uniform(2, 16)[10], 1e-6f);
    EXPECT_NEAR(2.0f * 20.0f * 0.1f / (0.1f - 20.0f), Uniform(2, 16)[14], 1e-6f);
    EXPECT_EQ(-1, UniformInt(4));

    // Offsets X of length 3 and Y of length 5 with three layers: three pairs; the next run's
    // offsets replace them.
    m_pDepths->m_Value = {1, 2, 3, 4};
    m_pOffsetsX->m_Value = {1, 2, 3};
    m_pOffsetsY->m_Value = {-1, -2, -3, -4, -5};
    Run();
    EXPECT_EQ(3, UniformInt(4));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((std::vector<float>{float(i + 1), -float(i + 1)}), Uniform(40 + i, 2)) << i;
    m_pOffsetsX->m_Value = {7, 8, 9};
    m_pOffsetsY->m_Value = {0.5f, 0.25f, 0.125f};
    Run();
    EXPECT_EQ((std::vector<float>{7, 0.5f}), Uniform(40, 2));
    EXPECT_EQ((std::vector<float>{9, 0.125f}), Uniform(42, 2));

    // One offset pair for three layers: the missing pairs are (0, 0).
    m_pOffsetsX->m_Value = {0.75f};
    m_pOffsetsY->m_Value = {-0.75f};
    Run();
    EXPECT_EQ((std::vector<float>{0.75f, -0.75f}), Uniform(40, 2));
    EXPECT_EQ((std::vector<float>{0, 0}), Uniform(41, 2));
    EXPECT_EQ((std::vector<float>{0, 0}), Uniform(42, 2));
}

TEST_F(InversePerspectivePass, FlagsBuildingsByPrefix)
{
    MakeTargets(16, 16);
    Scene scene;
    Node& node = scene.AddNode("");
    Build(scene);
    for (const auto& name : std::vector<std::pair<std::string, int>>{
             {"house_12", 1}, {"sky_scrape_03", 1}, {"HOUSE", 0}, {"Object7", 1}, {"tree_1", 0}, {"myhouse", 0}})
    {
        node.m_Name = name.first;
        Run();
        EXPECT_EQ(name.second, UniformInt(5)) << name.first;
    }
}

// Two quads over the centre in mode 0: the near red "house_1" and the far green "tree_1".
TEST_F(InversePerspectivePass, DrawsTheNearerNodeAndItsIdWhateverTheOrder)
{
    MakeTargets(32, 32);
    for (bool houseSecond : {true, false})
    {
        SCOPED_TRACE(houseSecond);
        ClearTargets();
        Scene scene;
        // Blue and nearest of all, but without "Diffuse": neither drawn nor numbered.
        scene.AddQuad("building_9", {0, 0, 2}, 1, scene.AddMaterial({0, 0, 255, 255}, "Bump"));
        const int red = scene.AddMaterial({255, 0, 0, 255});
        const int green = scene.AddMaterial({0, 255, 0, 255});
        if (houseSecond)
            scene.AddQuad("tree_1", {0, 0, -1}, 2, green);
        scene.AddQuad("house_1", {0, 0, 1}, 1, red);
        if (!houseSecond)
            scene.AddQuad("tree_1", {0, 0, -1}, 2, green);
        scene.Upload();
        m_pBlueprint = NewBlueprint();
        Build(scene);
        m_pName->m_Value = "house_1";
        Run();
        EXPECT_EQ((Rgba{255, 0, 0, 255}), Pixel(m_Color, 16, 16));
        EXPECT_EQ((Rgba{0, 255, 0, 255}), Pixel(m_Color, 16, 8)) << "the tree shows below the house";
        EXPECT_EQ((Rgba{0, 0, 0, 0}), Pixel(m_Color, 1, 1));
        const int houseId = houseSecond ? 1 : 0;
        EXPECT_EQ((Rgba{houseId, 0, 0, 255}), Pixel(m_NodeId, 16, 16));
        EXPECT_EQ((Rgba{1 - houseId, 0, 0, 255}), Pixel(m_NodeId, 16, 8));
        EXPECT_EQ((Rgba{0, 0, 0, 0}), Pixel(m_NodeId, 1, 1));
        ASSERT_FALSE(m_pColorOut->m_vSeen.empty());
        EXPECT_EQ((Vector3i{{houseId, 0, 0}}), m_pColorOut->m_vSeen.back().m_Value);
        EXPECT_TRUE(m_pColorOut->m_vSeen.back().m_bValid);
        ASSERT_FALSE(m_pDepthOut->m_vSeen.empty());
        EXPECT_EQ(DataAt<TextureObject2D>(*m_pFilter, "Depth"), m_pDepthOut->m_vSeen.back().m_pData);
        EXPECT_EQ(m_Depth, m_pDepthOut->m_vSeen.back().m_Value.m_uiID);
        // "Depth" hands on the very object that came in on "Depth Target".
        EXPECT_EQ(Neighbour<TextureSource>(*m_pFilter, "Depth Target", false)->m_pHandOn,
                  DataAt<TextureObject2D>(*m_pFilter, "Depth"));
        if (houseSecond)
            UlvoTest::WritePng("InversePerspectiveHouseOverTree.png", 32, 32, TopRowFirst(ReadRgba(m_Color, 32, 32), 32, 32));
    }
}

// A node's first material index outside the list draws with no texture of its own, and a
// "Diffuse" entry without a texture draws with texture 0; both are numbered.
TEST_F(InversePerspectivePass, DrawsNodesWithoutAUsableTextureWithTextureZero)
{
    MakeTargets(32, 32);
    for (int index : {-1, 5})
    {
        SCOPED_TRACE(index);
        ClearTargets();
        Scene scene;
        scene.AddQuad("left", {-1.5f, 0, 0}, 0.5f, index);
        scene.AddQuad("middle", {0, 0, 0}, 0.5f, scene.AddMaterial({255, 0, 0, 255}));
        scene.AddQuad("right", {1.5f, 0, 0}, 0.5f, scene.AddMaterialWithoutTexture());
        scene.Upload();
        m_pBlueprint = NewBlueprint();
        Build(scene);
        Run();
        // Texture 0 samples as (0, 0, 0, 1).
        const int y = 16;
        const int left = 16 - 8, right = 16 + 8; // x = -+1.5 at distance 5: 1.5 * 1.732 / 5 * 16 = 8.3 pixels
        EXPECT_EQ((Rgba{0, 0, 0, 255}), Pixel(m_Color, left, y));
        EXPECT_EQ((Rgba{255, 0, 0, 255}), Pixel(m_Color, 16, y));
        EXPECT_EQ((Rgba{0, 0, 0, 255}), Pixel(m_Color, right, y));
        EXPECT_EQ((Rgba{0, 0, 0, 255}), Pixel(m_NodeId, left, y));
        EXPECT_EQ((Rgba{1, 0, 0, 255}), Pixel(m_NodeId, 16, y));
        EXPECT_EQ((Rgba{2, 0, 0, 255}), Pixel(m_NodeId, right, y));
    }
}

// Modes 1 and 2 move and scale a node as the vertex shader's header says; the centre and size of
// the covered pixels against the formula computed here.
TEST_F(InversePerspectivePass, PlacesNodesAsTheModesSay)
{
    struct Case
    {
        int mode;
        std::string name;
        std::array<float, 3> centre;
    };
    const std::vector<Case> cases = {
        {0, "building_1", {0.2f, 0.1f, -2}},
        {1, "building_1", {0.2f, 0.1f, -2}},
        {2, "building_1", {0.2f, 0.1f, -2}},
        {1, "tree_1", {0.2f, 0.1f, -2}},
        {1, "building_1", {-0.3f, 0, 2}},
        {2, "Garage_1", {0.5f, -0.5f, 0.5f}},
    };
    const std::vector<float> depths = {1, 5, 10};
    const std::vector<float> offsetsX = {0.1f, -0.3f};
    const std::vector<float> offsetsY = {0.2f, -0.4f};
    const float half = 0.25f;
    MakeTargets(32, 32);
    Matrix44f projection;
    ASSERT_TRUE(Ulvo::MakePerspectiveMatrix(60.0f, 1.0f, 1.0f, 10.0f, projection));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.name);
        ClearTargets();
        Scene scene;
        scene.AddQuad(c.name, c.centre, half, scene.AddMaterial({255, 255, 255, 255}));
        scene.Upload();
        m_pBlueprint = NewBlueprint();
        Build(scene);
        m_pDepths->m_Value = depths;
        m_pOffsetsX->m_Value = offsetsX;
        m_pOffsetsY->m_Value = offsetsY;
        ChooseMode(c.mode);
        Run();

        // The header's formulas: camera at (0, 0, 5) in model space.
        const float z = std::sqrt(c.centre[0] * c.centre[0] + c.centre[1] * c.centre[1] +
                                  (c.centre[2] - 5) * (c.centre[2] - 5));
        int layer = 0;
        for (int i = 0; i < 2; ++i)
            if (depths[size_t(i)] <= z)
                layer = i;
        const bool building = c.name != "tree_1";
        float s = 1.0f;
        if (c.mode != 0 && building)
            s = z / (c.mode == 1 ? depths[0] : depths[size_t(layer)]);
        const float offset[2] = {c.mode ? offsetsX[size_t(layer)] : 0.0f, c.mode ? offsetsY[size_t(layer)] : 0.0f};
        // The scaled quad's corners about the middle of its floor, projected to pixels.
        const float bottom = c.centre[1] - half;
        const float xs[2] = {c.centre[0] - s * half, c.centre[0] + s * half};
        const float ys[2] = {bottom, bottom + s * 2 * half};
        std::array<float, 2> low, high;
        const float clipW = 5 - c.centre[2];
        for (size_t axis = 0; axis < 2; ++axis)
        {
            const float scale = projection[axis == 0 ? 0 : 5] / clipW;
            low[axis] = (scale * (axis == 0 ? xs[0] : ys[0]) + offset[axis] + 1) * 16;
            high[axis] = (scale * (axis == 0 ? xs[1] : ys[1]) + offset[axis] + 1) * 16;
        }
        ExpectSpans(CoveredBox(ReadRgba(m_NodeId, 32, 32), 32, 32), low, high);
    }
}

// Two quads placed by a world matrix that scales unevenly, turns and moves them, seen in regular
// perspective from a turned view: the first faces the camera, the second is turned away from it
// (its normals, and its front, point away). The light at the eye lights both by |cos| of the angle
// between the placed normal and the way to the camera, so every pixel clear of an edge holds the
// texel times that, computed here from the cross product of the quad's placed sides, and the
// node's id.
TEST_F(InversePerspectivePass, LightsFacesTurnedTowardsAndAwayFromTheCameraByTheirPlacedNormal)
{
    using namespace GLFilterPackTest;
    // Each face with its normal along side1 x side2, and its texel.
    const std::pair<Parallelogram, Rgba> faces[2] = {
        {{{-0.67, -0.54, -0.12}, {0.25, 0.20, 0.53}, {0.04, 1.38, -0.24}}, {230, 160, 90, 255}},
        {{{0.39, -0.04, 0.57}, {-0.42, -0.12, 0.08}, {-0.13, 1.34, -0.27}}, {120, 210, 250, 255}}};
    const Placement placement{{1.4, 0.7, 1.1}, Normalized({0.2, 1, -0.4}), 30, {0.1, 0.2, -0.3}};
    const Vec3d eye = {0.6, 1.0, 3.2};
    const Matrix4d view = LookAtMatrix(eye, {0, 0, 0});
    const Matrix4d projection = PerspectiveMatrix(60, 1, 1, 10); // the pass's, for depths 1 and 10
    MakeTargets(32, 32);
    Scene scene;
    std::vector<Triangle> triangles;
    for (size_t f = 0; f < 2; ++f)
    {
        const Parallelogram& face = faces[f].first;
        std::array<std::array<float, 3>, 4> corners;
        for (size_t k = 0; k < 4; ++k)
            for (size_t c = 0; c < 3; ++c)
                corners[k][c] = float(face.Corners()[k][c]);
        const Vec3d normal = face.Normal();
        scene.AddQuad("face_" + std::to_string(f), corners, {float(normal[0]), float(normal[1]), float(normal[2])},
                      scene.AddMaterial(faces[f].second));
        for (const Triangle& triangle : face.Triangles())
            triangles.push_back(triangle);
    }
    scene.Upload();
    Build(scene);
    m_pWorld->m_Value = ToFloat(placement.Matrix());
    m_pView->m_Value = ToFloat(view);
    Run();
    UlvoTest::WritePng("InversePerspectiveTurnedFaces.png", 32, 32, TopRowFirst(ReadRgba(m_Color, 32, 32), 32, 32));

    const std::vector<ClipTriangle> clip = ClipTriangles(projection * view * placement.Matrix(), triangles);
    const auto shown = [&](double x, double y) {
        const std::optional<FrontHit> front = FrontAt(clip, x, y, 32, 32);
        return front ? int(front->triangle / 2) : -1;
    };
    const std::vector<std::uint8_t> colours = ReadRgba(m_Color, 32, 32);
    const std::vector<std::uint8_t> ids = ReadRgba(m_NodeId, 32, 32);
    int seen[2] = {0, 0};
    ExpectClearPixels(32, 32, shown, [&](int x, int y, std::ostream& what) {
        const int f = shown(x + 0.5, y + 0.5);
        Rgba colour = {0, 0, 0, 0}, id = {0, 0, 0, 0};
        if (f >= 0)
        {
            const FrontHit front = *FrontAt(clip, x + 0.5, y + 0.5, 32, 32);
            const Vec3d world = placement.Point(WeightedPoint(triangles[front.triangle], front.hit));
            const Parallelogram& face = faces[f].first;
            const double cosine = Dot(placement.SurfaceNormal(face.side1, face.side2), Normalized(Minus(eye, world)));
            EXPECT_EQ(f == 0, cosine > 0) << "face " << f << " is turned " << (f == 0 ? "towards" : "away from")
                                          << " the camera at pixel (" << x << ", " << y << ")";
            for (size_t c = 0; c < 3; ++c)
                colour[c] = int(std::lround(faces[f].second[c] * std::fabs(cosine)));
            colour[3] = faces[f].second[3];
            id = {f, 0, 0, 255};
            ++seen[f];
        }
        const size_t at = 4 * size_t(y * 32 + x);
        what << "colour " << Listed(&colours[at], 4) << " id " << Listed(&ids[at], 4) << ", expected "
             << Listed(colour.data(), 4) << " id " << Listed(id.data(), 4);
        bool same = true;
        for (size_t c = 0; c < 4; ++c)
            same = same && std::abs(colours[at + c] - colour[c]) <= 1 && ids[at + c] == id[c];
        return same;
    });
    EXPECT_LT(60, seen[0]);
    EXPECT_LT(60, seen[1]);
}

TEST_F(InversePerspectivePass, NumbersNodesAndKeepsTheLastMatchingColour)
{
    MakeTargets(16, 16);
    Scene scene;
    for (int i = 0; i < 301; ++i)
        scene.AddNode(i == 300 ? "wanted" : "node_" + std::to_string(i));
    Build(scene);
    // No match yet: (0, 0, 0).
    m_pName->m_Value = "nobody";
    Run();
    EXPECT_EQ((Vector3i{{0, 0, 0}}), m_pColorOut->m_vSeen.back().m_Value);
    m_pName->m_Value = "wanted";
    Run();
    EXPECT_EQ((Vector3i{{44, 1, 0}}), m_pColorOut->m_vSeen.back().m_Value);
    m_pName->m_Value = "nobody";
    Run();
    EXPECT_EQ((Vector3i{{44, 1, 0}}), m_pColorOut->m_vSeen.back().m_Value) << "no match keeps the colour";
    // Of two matches the later wins.
    scene.m_NodeList[2]->m_Name = "twice";
    scene.m_NodeList[7]->m_Name = "twice";
    m_pName->m_Value = "twice";
    Run();
    EXPECT_EQ((Vector3i{{7, 0, 0}}), m_pColorOut->m_vSeen.back().m_Value);
}

// Four quads whose ids share the first byte and differ in the second or the third: 300, 812, 66092
// and 66348, that is (44, 1, 0), (44, 3, 0), (44, 2, 1) and (44, 3, 1); nodes without geometry
// take the ids between them. Every pixel of the id target clear of an edge holds its quad's id
// colour, "Correct Color" names the last quad in all three bytes, and "Picking", fed with both,
// ends its search on a click on that quad alone.
TEST_F(InversePerspectivePass, PicksNodesWhoseIdsNeedTheSecondAndThirdByte)
{
    using GLFilterPackTest::Listed;
    using GLFilterPackTest::Parallelogram;
    using GLFilterPackTest::Triangle;
    using IntSource = SourceFilterT<int>;
    using FloatSource = SourceFilterT<float>;
    const int ids[4] = {300, 812, 66092, 66348};
    const std::array<float, 3> centres[4] = {{-1.2f, 0.9f, 0}, {1.1f, 1.0f, 0.3f}, {-1.0f, -1.1f, -0.4f}, {1.2f, -0.9f, 0.2f}};
    const float half = 0.55f;
    MakeTargets(32, 32);
    Scene scene;
    std::vector<Triangle> triangles;
    for (int id = 0, quad = 0; quad < 4; ++id)
    {
        if (id != ids[quad])
        {
            scene.AddNode("empty");
            continue;
        }
        const std::array<float, 3>& c = centres[quad];
        scene.AddQuad(quad == 3 ? "wanted" : "quad_" + std::to_string(quad), c, half,
                      scene.AddMaterial({255, 255, 255, 255}));
        for (const Triangle& triangle : Parallelogram{{c[0], c[1], c[2]}, {half, 0, 0}, {0, half, 0}}.Triangles())
            triangles.push_back(triangle);
        ++quad;
    }
    scene.Upload();
    Build(scene);
    m_pName->m_Value = "wanted";
    Run();

    // The id target against the CPU's picture: the view translates by (0, 0, -5), the projection
    // is the pass's for depths 1 and 10.
    const std::vector<ClipTriangle> clip = ClipTriangles(
        GLFilterPackTest::PerspectiveMatrix(60, 1, 1, 10) * GLFilterPackTest::ToDouble(Translation(0, 0, -5)),
        triangles);
    const auto shown = [&](double x, double y) {
        const std::optional<FrontHit> front = FrontAt(clip, x, y, 32, 32);
        return front ? int(front->triangle / 2) : -1;
    };
    const std::vector<std::uint8_t> written = ReadRgba(m_NodeId, 32, 32);
    std::array<std::array<int, 2>, 4> middles = {}; // a pixel well inside each quad, from the bottom left
    int inside[4] = {0, 0, 0, 0};
    ExpectClearPixels(32, 32, shown, [&](int x, int y, std::ostream& what) {
        const int quad = shown(x + 0.5, y + 0.5);
        const int id = quad < 0 ? 0 : ids[quad];
        const Rgba expected = {id & 255, (id >> 8) & 255, (id >> 16) & 255, quad < 0 ? 0 : 255};
        if (quad >= 0)
        {
            middles[size_t(quad)] = {x, y};
            ++inside[quad];
        }
        const size_t at = 4 * size_t(y * 32 + x);
        const Rgba pixel = {written[at], written[at + 1], written[at + 2], written[at + 3]};
        what << Listed(pixel.data(), 4) << ", expected " << Listed(expected.data(), 4);
        return pixel == expected;
    });
    for (int quad = 0; quad < 4; ++quad)
        ASSERT_LT(4, inside[quad]) << "quad " << quad;
    EXPECT_EQ((Vector3i{{44, 3, 1}}), m_pColorOut->m_vSeen.back().m_Value);

    Registry().RegisterFilter("Test.Source.Int", FactoryOf<IntSource>());
    Registry().RegisterFilter("Test.Source.Float", FactoryOf<FloatSource>());
    std::shared_ptr<Filter> pick = Add("Picking");
    Connect(*m_pFilter, "NodeId", *pick, "Node Color");
    Connect(*m_pFilter, "Correct Color", *pick, "Correct Color");
    std::shared_ptr<IntSource> clickX = Add<IntSource>("Test.Source.Int");
    std::shared_ptr<IntSource> clickY = Add<IntSource>("Test.Source.Int");
    std::shared_ptr<FloatSource> time = Add<FloatSource>("Test.Source.Float");
    Connect(*clickX, "Out", *pick, "Mouse Position X");
    Connect(*clickY, "Out", *pick, "Mouse Position Y");
    Connect(*time, "Out", *pick, "System Time");
    for (const char* picture : {"Texture Target", "Initial Texture"})
    {
        std::shared_ptr<TextureSource> source = Add<TextureSource>("Test.Source.Texture2D");
        source->m_Value.m_uiID = m_Color;
        Connect(*source, "Out", *pick, picture);
    }
    clickX->m_Value = clickY->m_Value = -1;
    Run();
    UlvoTest::RecordingInstrumenter pane;
    pick->Instrument(pane);
    pane.Press("Start");
    for (size_t quad = 0; quad < 4; ++quad)
    {
        SCOPED_TRACE("a click on id " + std::to_string(ids[quad]));
        // The click counts rows from the top.
        clickX->m_Value = middles[quad][0];
        clickY->m_Value = 31 - middles[quad][1];
        Run();
        EXPECT_EQ(quad == 3 ? "Building found!" : "Not found yet...", *DataAt<std::string>(*pick, "Out String User"));
    }
}

// A run with a required input without data draws nothing and flags no output; layer depths that
// give no projection stop the run with one clear error, draw nothing and keep the projection.
TEST_F(InversePerspectivePass, DoesNothingWithoutDataAndRefusesUnusableLayerDepths)
{
    Scene scene;
    BuildWithOneHouse(scene, 32, 32);
    Run(); // the edges made before the first run count as new
    const std::vector<float> projection = Uniform(2, 16);
    ClearTargets();
    m_pName->m_Value = "house_1";
    m_pNodes->m_pHandOn = nullptr;
    Run();
    EXPECT_EQ((Rgba{0, 0, 0, 0}), Pixel(m_Color, 16, 16));
    EXPECT_FALSE(m_pColorOut->m_vSeen.back().m_bValid);
    EXPECT_FALSE(m_pDepthOut->m_vSeen.back().m_bValid);
    EXPECT_EQ((Vector3i{{0, 0, 0}}), *DataAt<Vector3i>(*m_pFilter, "Correct Color"));

    m_pNodes->m_pHandOn = &scene.m_NodeList;
    const float infinity = std::numeric_limits<float>::infinity();
    for (const std::vector<float>& depths : std::vector<std::vector<float>>{{3, 3}, {4}, {1, infinity}, {0, 0}})
    {
        SCOPED_TRACE(depths.size() == 1 ? "one depth" : std::to_string(depths[0]) + " " + std::to_string(depths[1]));
        m_pDepths->m_Value = depths;
        EXPECT_EQ("Layer Depths give no projection: the first and last depth must be finite and differ",
                  UlvoTest::ErrorText<std::runtime_error>([this] { Run(); }));
        EXPECT_EQ((Rgba{0, 0, 0, 0}), Pixel(m_Color, 16, 16));
        EXPECT_EQ(projection, Uniform(2, 16));
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(0, bound);
    }
    m_pDepths->m_Value = {1, 10};
    Run();
    EXPECT_EQ((Rgba{255, 0, 0, 255}), Pixel(m_Color, 16, 16));
    EXPECT_TRUE(m_pColorOut->m_vSeen.back().m_bValid);
}

// A first layer depth of 0 is a near plane at the eye: element 10 is -1 and element 14 is 0, the
// nodes are drawn and "Correct Color" is valid for the picking that follows.
TEST_F(InversePerspectivePass, AFirstLayerDepthOfZeroDrawsWithAFiniteProjection)
{
    Scene scene;
    BuildWithOneHouse(scene, 32, 16);
    m_pName->m_Value = "house_1";
    m_pDepths->m_Value = {0, 2, 10};
    Run();
    const std::vector<float> projection = Uniform(2, 16);
    const float f = static_cast<float>(1.0 / std::tan(double(float(M_PI / 6.0))));
    const std::vector<float> expected = {f / 2, 0, 0, 0, 0, f, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[size_t(i)], projection[size_t(i)], 1e-6f) << "element " << i;
    EXPECT_EQ((Rgba{255, 0, 0, 255}), Pixel(m_Color, 16, 8));
    ASSERT_FALSE(m_pColorOut->m_vSeen.empty());
    EXPECT_TRUE(m_pColorOut->m_vSeen.back().m_bValid);
    EXPECT_EQ((Vector3i{{0, 0, 0}}), m_pColorOut->m_vSeen.back().m_Value);
    EXPECT_TRUE(m_pDepthOut->m_vSeen.back().m_bValid);
}

TEST_F(InversePerspectivePass, AnIncompleteFramebufferStopsTheRun)
{
    Scene scene;
    BuildWithOneHouse(scene, 16, 16);
    ExpectAnIncompleteFrameBufferStopsTheRun();
}

TEST_F(InversePerspectivePass, RestoresTheDepthStateAndFreesItsObjects)
{
    MakeTargets(16, 16);
    Scene scene;
    scene.AddQuad("house_1", {0, 0, 0}, 1, scene.AddMaterial({255, 0, 0, 255}));
    scene.Upload();
    ExpectRestoresTheDepthStateAndFreesItsObjects([&] { Build(scene); });
}
} // namespace
} // namespace InversePerspectiveTest

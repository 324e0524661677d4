// The filter "InversePerspective": its ports, pane and stored form; the uniforms and pixels of its
// runs on small targets, compared with values computed here; node ids and "Correct Color"; the GL
// state and objects it leaves behind.
#include "DiveDedav/Frustum.h"
#include "GLRenderDevice/BaseFilter.h"
#include "GLRenderDevice/GLFilterSupport.h"
#include "GLRenderDevice/ProgramBuilder.h"
#include "Plugins/Divededav/InversePerspective/tests/support/InversePerspectiveTestSupport.h"
#include "support/PngFile.h"
#include "support/RecordingInstrumenter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace InversePerspectiveTest
{
namespace
{
using Ulvo::Matrix44f;
using Ulvo::OpenGL::BufferObject;
using Ulvo::OpenGL::SimpleMaterial;
using Ulvo::OpenGL::TextureObject2D;
using Ulvo::Vector3i;

using StringSource = SourceFilterT<std::string>;
using MatrixSource = SourceFilterT<Matrix44f>;
using FloatsSource = SourceFilterT<std::vector<float>>;
using NodeListSource = SourceFilterT<std::vector<Node*>, NodeListPort>;
using MaterialsSource = SourceFilterT<std::vector<SimpleMaterial>>;
using TextureSource = SourceFilterT<TextureObject2D>;
using BufferSource = SourceFilterT<BufferObject>;
using TextureProbe = ProbeFilterT<TextureObject2D>;
using ColorProbe = ProbeFilterT<Vector3i>;

// The identity with the translation (x, y, z).
Matrix44f Translation(float x, float y, float z)
{
    Matrix44f m = Matrix44f::Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// An "InversePerspective" with a source on every input (the optional "World Matrix" too unless
// asked otherwise), the colour, id and depth targets of the test, and probes on its outputs.
class InversePerspectivePass : public InversePerspectiveGLTest
{
protected:
    void SetUp() override
    {
        InversePerspectiveGLTest::SetUp();
        Registry().RegisterFilter("Test.Source.String", FactoryOf<StringSource>());
        Registry().RegisterFilter("Test.Source.Matrix44f", FactoryOf<MatrixSource>());
        Registry().RegisterFilter("Test.Source.Floats", FactoryOf<FloatsSource>());
        Registry().RegisterFilter("Test.Source.NodeList", FactoryOf<NodeListSource>());
        Registry().RegisterFilter("Test.Source.Materials", FactoryOf<MaterialsSource>());
        Registry().RegisterFilter("Test.Source.Texture2D", FactoryOf<TextureSource>());
        Registry().RegisterFilter("Test.Source.Buffer", FactoryOf<BufferSource>());
        Registry().RegisterFilter("Test.Probe.Texture2D", FactoryOf<TextureProbe>());
        Registry().RegisterFilter("Test.Probe.Vector3i", FactoryOf<ColorProbe>());
        Ulvo::OpenGL::Detail::PickDeviceAndContext(m_Core, m_pDevice, m_pContext);
        ASSERT_TRUE(m_pDevice && m_pContext);
    }

    void TearDown() override
    {
        m_pFilter.reset();
        m_pBlueprint.reset();
        for (GLuint texture : {m_Color, m_NodeId, m_Depth})
            glDeleteTextures(1, &texture);
        InversePerspectiveGLTest::TearDown();
    }

    // Targets of width x height, cleared: colours and ids to (0, 0, 0, 0), depth to 1.
    void MakeTargets(int width, int height)
    {
        m_iWidth = width;
        m_iHeight = height;
        for (GLuint* texture : {&m_Color, &m_NodeId, &m_Depth})
        {
            glGenTextures(1, texture);
            glBindTexture(GL_TEXTURE_2D, *texture);
            const bool depth = texture == &m_Depth;
            glTexImage2D(GL_TEXTURE_2D, 0, depth ? GL_DEPTH_COMPONENT32F : GL_RGBA8, width, height, 0,
                         depth ? GL_DEPTH_COMPONENT : GL_RGBA, depth ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        ClearTargets();
    }
    void ClearTargets()
    {
        const float zero[4] = {0, 0, 0, 0};
        const float one = 1.0f;
        glClearTexImage(m_Color, 0, GL_RGBA, GL_FLOAT, zero);
        glClearTexImage(m_NodeId, 0, GL_RGBA, GL_FLOAT, zero);
        glClearTexImage(m_Depth, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &one);
    }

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
        m_pNodes = Feed<NodeListSource>("NodeList", "Node List");
        m_pNodes->m_pHandOn = &scene.m_NodeList;
        m_pMaterials = Feed<MaterialsSource>("Materials", "Materials");
        m_pMaterials->m_pHandOn = &scene.m_Materials;
        Feed<TextureSource>("Texture2D", "Depth Target")->m_Value.m_uiID = m_Depth;
        Feed<TextureSource>("Texture2D", "Color-Target")->m_Value.m_uiID = m_Color;
        Feed<TextureSource>("Texture2D", "NodeId-Target")->m_Value.m_uiID = m_NodeId;
        Feed<BufferSource>("Buffer", "Positions")->m_pHandOn = &scene.m_Positions;
        Feed<BufferSource>("Buffer", "TextureCoords")->m_pHandOn = &scene.m_TexCoords;
        Feed<BufferSource>("Buffer", "Normals"); // name 0: the attribute reads 0, the colour is unlit
        m_pDepthOut = ProbeOn<TextureProbe>(*m_pFilter, "Depth", "Texture2D");
        m_pColorOut = ProbeOn<ColorProbe>(*m_pFilter, "Correct Color", "Vector3i");
    }

    template <typename S>
    std::shared_ptr<S> Feed(const std::string& kind, const std::string& input)
    {
        auto source = Add<S>("Test.Source." + kind);
        Connect(*source, "Out", *m_pFilter, input);
        return source;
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

    // The filter's GL objects: those of each kind made while it was added.
    template <typename Body>
    static std::set<GLuint> MadeBy(GLboolean (*isName)(GLuint), Body body)
    {
        const std::set<GLuint> before = LivingNames(isName, 512);
        body();
        std::set<GLuint> made;
        for (GLuint name : LivingNames(isName, 512))
            if (!before.count(name))
                made.insert(name);
        return made;
    }
    GLuint Program() const
    {
        // The only program a test makes is the filter's.
        const std::set<GLuint> programs = LivingNames(glIsProgram, 512);
        return programs.empty() ? 0 : *programs.rbegin();
    }
    std::vector<float> Uniform(int location, int count)
    {
        std::vector<float> values(static_cast<size_t>(count));
        glGetnUniformfv(Program(), location, count * static_cast<GLsizei>(sizeof(float)), values.data());
        return values;
    }
    int UniformInt(int location)
    {
        GLint value = -99;
        glGetUniformiv(Program(), location, &value);
        return value;
    }

    Rgba Pixel(GLuint texture, int x, int y)
    {
        const std::vector<std::uint8_t> bytes = ReadRgba(texture, m_iWidth, m_iHeight);
        const size_t at = 4 * (static_cast<size_t>(y) * static_cast<size_t>(m_iWidth) + static_cast<size_t>(x));
        return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    }

    Ulvo::OpenGL::Device* m_pDevice = nullptr;
    Ulvo::OpenGL::Context* m_pContext = nullptr;
    GLuint m_Color = 0;
    GLuint m_NodeId = 0;
    GLuint m_Depth = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::shared_ptr<Filter> m_pFilter;
    std::shared_ptr<StringSource> m_pName;
    std::shared_ptr<MatrixSource> m_pWorld;
    std::shared_ptr<MatrixSource> m_pView;
    std::shared_ptr<FloatsSource> m_pOffsetsX;
    std::shared_ptr<FloatsSource> m_pOffsetsY;
    std::shared_ptr<FloatsSource> m_pDepths;
    std::shared_ptr<NodeListSource> m_pNodes;
    std::shared_ptr<MaterialsSource> m_pMaterials;
    std::shared_ptr<TextureProbe> m_pDepthOut;
    std::shared_ptr<ColorProbe> m_pColorOut;
};

TEST_F(InversePerspectivePass, HasElevenPortsThenTheShadersAndAPaneWithThreeModes)
{
    MakeTargets(16, 16);
    m_pFilter = Add("InversePerspective");
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Node Name", false},      {"World Matrix", true},  {"View Matrix", false}, {"Layer Offsets X", false},
        {"Layer Offsets Y", false}, {"Layer Depths", false}, {"Node List", false},   {"Materials", false},
        {"Depth Target", false},   {"Depth", false},        {"Correct Color", false}};
    const std::vector<std::string> classes = {
        "Ulvo::StringPort",        "Ulvo::Matrix44fPort",          "Ulvo::Matrix44fPort",
        "Ulvo::VecOfFloatPort",    "Ulvo::VecOfFloatPort",         "Ulvo::VecOfFloatPort",
        "NodeListPort",            "Ulvo::OpenGL::VecOfMaterials", "Ulvo::OpenGL::TexturePort2D",
        "Ulvo::OpenGL::TexturePort2D", "Ulvo::Vector3iPort"};
    const auto& handles = m_pFilter->GetPortHandles();
    ASSERT_GE(handles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const Port& port = *handles[i];
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(expected[i].first, port.GetName());
        EXPECT_EQ(expected[i].second, port.IsOptional());
        EXPECT_EQ(classes[i], port.GetNameOfClass());
        EXPECT_EQ(i >= 9, port.IsSourcePort());
    }
    // The shaders' ports follow.
    std::vector<std::string> shaderPorts;
    for (size_t i = expected.size(); i < handles.size(); ++i)
        shaderPorts.push_back((*handles[i]).GetName());
    EXPECT_EQ(UlvoTest::Sorted({"Positions", "Normals", "TextureCoords", "Color-Target", "Color", "NodeId-Target",
                                "NodeId"}),
              UlvoTest::Sorted(shaderPorts));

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
    const std::vector<std::pair<std::string, std::string>> neighbours = {
        {"Node Name", "Test.Source.String"},       {"World Matrix", "Test.Source.Matrix44f"},
        {"View Matrix", "Test.Source.Matrix44f"},  {"Layer Offsets X", "Test.Source.Floats"},
        {"Layer Offsets Y", "Test.Source.Floats"}, {"Layer Depths", "Test.Source.Floats"},
        {"Node List", "Test.Source.NodeList"},     {"Materials", "Test.Source.Materials"},
        {"Depth Target", "Test.Source.Texture2D"}, {"Depth", "Test.Probe.Texture2D"},
        {"Correct Color", "Test.Probe.Vector3i"},  {"Color-Target", "Test.Source.Texture2D"},
        {"Positions", "Test.Source.Buffer"}};
    for (const auto& expected : neighbours)
    {
        const bool source = expected.first == "Depth" || expected.first == "Correct Color";
        std::shared_ptr<Filter> neighbour = Neighbour(*m_pFilter, expected.first, source);
        ASSERT_TRUE(neighbour) << expected.first;
        EXPECT_EQ(expected.second, neighbour->GetTypeName()) << expected.first;
    }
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
    EXPECT_NE(std::string::npos, errors.find("pElem != nullptr")) << errors;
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
    EXPECT_EQ(1, UniformInt(5));                              // "house_12" is a building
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
            UlvoTest::WritePng("InversePerspectiveHouseOverTree.png", 32, 32, [&] {
                std::vector<std::uint8_t> bytes = ReadRgba(m_Color, 32, 32), flipped;
                for (int y = 31; y >= 0; --y)
                    flipped.insert(flipped.end(), bytes.begin() + y * 128, bytes.begin() + (y + 1) * 128);
                return flipped;
            }());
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
        {0, "building_1", {0.2f, 0.1f, -2}}, {1, "building_1", {0.2f, 0.1f, -2}}, {2, "building_1", {0.2f, 0.1f, -2}},
        {1, "tree_1", {0.2f, 0.1f, -2}},     {1, "building_1", {-0.3f, 0, 2}},     {2, "Garage_1", {0.5f, -0.5f, 0.5f}},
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
        float pixel[2][2];
        for (int corner = 0; corner < 2; ++corner)
        {
            const float eyeZ = c.centre[2] - 5;
            const float clipW = -eyeZ;
            pixel[0][corner] = ((projection[0] * xs[corner] / clipW) + offset[0] + 1) * 16;
            pixel[1][corner] = ((projection[5] * ys[corner] / clipW) + offset[1] + 1) * 16;
        }
        // The covered pixels.
        const std::vector<std::uint8_t> ids = ReadRgba(m_NodeId, 32, 32);
        int minimum[2] = {32, 32}, maximum[2] = {-1, -1};
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (ids[size_t(4 * (y * 32 + x) + 3)] == 255)
                {
                    minimum[0] = std::min(minimum[0], x);
                    maximum[0] = std::max(maximum[0], x);
                    minimum[1] = std::min(minimum[1], y);
                    maximum[1] = std::max(maximum[1], y);
                }
        ASSERT_GE(maximum[0], 0) << "nothing drawn";
        for (int axis = 0; axis < 2; ++axis)
        {
            EXPECT_NEAR((pixel[axis][0] + pixel[axis][1]) / 2, (minimum[axis] + maximum[axis] + 1) / 2.0f, 1.0f)
                << "axis " << axis;
            EXPECT_NEAR(pixel[axis][1] - pixel[axis][0], float(maximum[axis] + 1 - minimum[axis]), 1.0f)
                << "axis " << axis;
        }
    }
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

// A run with a required input without data, or with equal first and last depths, draws nothing
// and flags no output.
TEST_F(InversePerspectivePass, DoesNothingWithoutDataOrWithADegenerateProjection)
{
    MakeTargets(32, 32);
    Scene scene;
    scene.AddQuad("house_1", {0, 0, 0}, 1, scene.AddMaterial({255, 0, 0, 255}));
    scene.Upload();
    Build(scene);
    Run(); // the edges made before the first run count as new
    ClearTargets();
    m_pName->m_Value = "house_1";
    for (int step = 0; step < 2; ++step)
    {
        SCOPED_TRACE(step);
        if (step == 0)
            m_pNodes->m_pHandOn = nullptr;
        else
        {
            m_pNodes->m_pHandOn = &scene.m_NodeList;
            m_pDepths->m_Value = {3, 3};
        }
        Run();
        EXPECT_EQ((Rgba{0, 0, 0, 0}), Pixel(m_Color, 16, 16));
        EXPECT_FALSE(m_pColorOut->m_vSeen.back().m_bValid);
        EXPECT_FALSE(m_pDepthOut->m_vSeen.back().m_bValid);
        EXPECT_EQ((Vector3i{{0, 0, 0}}), *DataAt<Vector3i>(*m_pFilter, "Correct Color"));
    }
    m_pDepths->m_Value = {1, 10};
    Run();
    EXPECT_EQ((Rgba{255, 0, 0, 255}), Pixel(m_Color, 16, 16));
    EXPECT_TRUE(m_pColorOut->m_vSeen.back().m_bValid);
}

TEST_F(InversePerspectivePass, RestoresTheDepthStateAndFreesItsObjects)
{
    MakeTargets(16, 16);
    Scene scene;
    scene.AddQuad("house_1", {0, 0, 0}, 1, scene.AddMaterial({255, 0, 0, 255}));
    scene.Upload();
    std::set<GLuint> frameBuffers, samplers, programs;
    frameBuffers = MadeBy(glIsFramebuffer, [&] {
        samplers = MadeBy(glIsSampler, [&] { programs = MadeBy(glIsProgram, [&] {
                                            Build(scene);
                                            Run(); // a framebuffer name is an object once bound
                                        }); });
    });
    EXPECT_EQ(1u, frameBuffers.size());
    EXPECT_EQ(1u, samplers.size());
    EXPECT_EQ(1u, programs.size());

    for (const auto& state : std::vector<std::pair<bool, GLenum>>{{false, GL_GREATER}, {true, GL_LESS}})
    {
        state.first ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        glDepthFunc(state.second);
        Run();
        EXPECT_EQ(state.first, glIsEnabled(GL_DEPTH_TEST) == GL_TRUE);
        GLint function = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &function);
        EXPECT_EQ(static_cast<GLint>(state.second), function);
    }
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);

    // "Reset" frees the objects and makes new ones; destruction frees those.
    UlvoTest::RecordingInstrumenter pane;
    m_pFilter->Instrument(pane);
    pane.Press("Reset");
    Run();
    for (GLuint name : frameBuffers)
        EXPECT_FALSE(glIsFramebuffer(name));
    for (GLuint name : samplers)
        EXPECT_FALSE(glIsSampler(name));
    for (GLuint name : programs)
        EXPECT_FALSE(glIsProgram(name));
    const std::set<GLuint> livingBefore = LivingNames(glIsProgram, 512);
    const std::set<GLuint> frameBuffersBefore = LivingNames(glIsFramebuffer, 512);
    const std::set<GLuint> samplersBefore = LivingNames(glIsSampler, 512);
    EXPECT_EQ(1u, livingBefore.size());
    m_pFilter.reset();
    m_pBlueprint = NewBlueprint();
    EXPECT_TRUE(LivingNames(glIsProgram, 512).empty());
    EXPECT_TRUE(LivingNames(glIsFramebuffer, 512).empty());
    EXPECT_TRUE(LivingNames(glIsSampler, 512).empty());
    EXPECT_EQ(1u, frameBuffersBefore.size());
    EXPECT_EQ(1u, samplersBefore.size());
}

// A shader that does not compile makes InitResources throw with the driver's text.
TEST_F(InversePerspectivePass, AShaderThatFailsToCompileThrowsWithTheDriversText)
{
    const std::string path = Ulvo::Platform::PathFromWide(
        Ulvo::OpenGL::ShaderPath(L"Content/kestrune/InversePerspective.frag"));
    std::string original;
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        original = text.str();
    }
    ASSERT_FALSE(original.empty());
    struct Restore
    {
        const std::string& path;
        const std::string& text;
        ~Restore() { std::ofstream(path, std::ios::binary) << text; }
    } restore{path, original};
    std::ofstream(path, std::ios::binary) << "#version 430 core\nvoid main() { undeclared = 1.0; }\n";

    std::shared_ptr<Filter> filter =
        Registry().CreateFilter("InversePerspective", FilterRegistry::CreateFlagSkipInitialize);
    auto& glFilter = dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*filter);
    const std::set<GLuint> programs = LivingNames(glIsProgram, 512);
    try
    {
        glFilter.InitResources(*m_pDevice, *m_pContext);
        ADD_FAILURE() << "no throw";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("undeclared")) << error.what();
    }
    EXPECT_EQ(programs, LivingNames(glIsProgram, 512));
    glFilter.ReleaseResources(*m_pDevice, *m_pContext);
}
} // namespace
} // namespace InversePerspectiveTest

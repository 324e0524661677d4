// The filter "SkyboxRenderer": its ports and stored form; the projection it sends and the pixels it
// draws on small targets, compared with values computed here; which nodes it draws; what it does
// without data; the GL state and objects it leaves behind; the sample sky drawn from its mesh.
#include "DiveDedav/MeshLoader.h"
#include "Plugins/Divededav/InversePerspective/tests/support/NodeDrawingTestSupport.h"
#include "support/ErrorText.h"
#include "support/GLObjects.h"
#include "support/PngFile.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace InversePerspectiveTest
{
namespace
{
// f = 1 / tan(30 degrees) of the fixed 60-degree projection, in double.
const double FocalLength = 1.0 / std::tan(3.14159265358979 / 6.0);

// A "SkyboxRenderer" with a view matrix (the identity) and the scene on its inputs.
class Skybox : public NodeDrawingTest
{
protected:
    void Build(Scene& scene)
    {
        m_pFilter = Add("SkyboxRenderer");
        m_pView = Feed<MatrixSource>("Matrix44f", "View Matrix");
        m_pView->m_Value = Matrix44f::Identity();
        FeedScene(scene, false, false);
    }

    std::vector<std::uint8_t> Colours() { return ReadRgba(m_Color, m_iWidth, m_iHeight); }

    // The sky's projection on the current targets, computed here: 60 degrees, near 0.1, far 20.
    Matrix44f Projection() const
    {
        const double aspect = double(m_iWidth) / double(m_iHeight);
        return UlvoTest::FromRows({{{float(FocalLength / aspect), 0, 0, 0},
                                    {0, float(FocalLength), 0, 0},
                                    {0, 0, float(20.1 / -19.9), float(4.0 / -19.9)},
                                    {0, 0, -1, 0}}});
    }

    // The quad of Scene::AddQuad covers where the projection and the view without its
    // translation put it.
    void ExpectQuadSeenThrough(Matrix44f view, const std::array<float, 3>& centre, float half)
    {
        view[12] = view[13] = view[14] = 0.0f;
        ExpectSpansPoints(CoveredBox(Colours(), m_iWidth, m_iHeight), Projection() * view, QuadCorners(centre, half),
                          m_iWidth, m_iHeight);
    }

    std::shared_ptr<MatrixSource> m_pView;
};

TEST_F(Skybox, HasFourRequiredPortsThenTheShadersAndTheBasePane)
{
    MakeTargets(16, 16);
    m_pFilter = Add("SkyboxRenderer");
    ExpectPorts(*m_pFilter,
                {{"View Matrix", "Ulvo::Matrix44fPort", false, false},
                 {"Node List", "NodeListPort", false, false},
                 {"Materials", "Ulvo::OpenGL::VecOfMaterials", false, false},
                 {"Depth Target", "Ulvo::OpenGL::TexturePort2D", false, false}},
                {"Positions", "TextureCoords", "Color-Target", "Color"});

    UlvoTest::RecordingInstrumenter pane, basePane;
    m_pFilter->Instrument(pane);
    dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*m_pFilter).Ulvo::OpenGL::BaseFilter::Instrument(basePane);
    EXPECT_EQ(basePane.Labels(), pane.Labels());
}

// The projection read back: 60 degrees, the depth target's aspect, near 0.1 and far 20; a wider
// depth target widens the viewport and narrows element 0.
TEST_F(Skybox, TheProjectionAndViewportFollowTheDepthTarget)
{
    Scene scene;
    scene.AddQuad("sky", {0, 0, -5}, 1, scene.AddMaterial({0, 0, 255, 255}));
    scene.Upload();
    struct Case
    {
        int width, height;
    };
    for (const Case& c : {Case{32, 32}, Case{64, 32}})
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        MakeTargets(c.width, c.height);
        m_pBlueprint = NewBlueprint();
        Build(scene);
        Run();
        const std::vector<float> projection = Uniform(0, 16);
        const double aspect = double(c.width) / double(c.height);
        EXPECT_NEAR(FocalLength / aspect, projection[0], 1e-6);
        EXPECT_NEAR(FocalLength, projection[5], 1e-6);
        EXPECT_EQ((20.0f + 0.1f) / (0.1f - 20.0f), projection[10]);
        EXPECT_EQ(-1.0f, projection[11]);
        EXPECT_EQ(2.0f * 20.0f * 0.1f / (0.1f - 20.0f), projection[14]);
        for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15})
            EXPECT_EQ(0.0f, projection[size_t(i)]) << i;
        // The quad lands where the full-size viewport puts it.
        ExpectQuadSeenThrough(Matrix44f::Identity(), {0, 0, -5}, 1);
    }
}

// The view's translation is dropped: views that differ only in it draw the same pixels, which
// are those of the rotation alone.
TEST_F(Skybox, AViewWithATranslationDrawsAsTheSameViewWithout)
{
    MakeTargets(32, 32);
    Scene scene;
    const std::array<float, 3> centre = {0.5f, -0.25f, -5};
    scene.AddQuad("sky", centre, 1, scene.AddMaterial({0, 0, 255, 255}));
    scene.Upload();
    Build(scene);
    // Turns about y by 0, 10 and -20 degrees, each without and with translations.
    for (float degrees : {0.0f, 10.0f, -20.0f})
    {
        SCOPED_TRACE(degrees);
        const float c = std::cos(degrees * 0.017453292f), s = std::sin(degrees * 0.017453292f);
        const Matrix44f turn = UlvoTest::FromRows({{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, 1}}});
        std::vector<std::uint8_t> first;
        for (const Matrix44f& translation : {Matrix44f::Identity(), Translation(0, 0, -3), Translation(2, -1, 4)})
        {
            ClearTargets();
            m_pView->m_Value = translation * turn;
            Run();
            EXPECT_EQ(std::vector<float>(turn.GetData(), turn.GetData() + 16), Uniform(1, 16));
            if (first.empty())
            {
                first = Colours();
                ExpectQuadSeenThrough(turn, centre, 1);
            }
            else
                EXPECT_EQ(first, Colours());
        }
    }
}

// Which nodes draw, and with which texture: {what the scene holds, the colour at the centre of
// the right quad}. Texture unit 0 holds texture 0 (black) when the run starts.
TEST_F(Skybox, DrawsNodesWithAnIndexBufferAndTheirDiffuseTexture)
{
    struct Case
    {
        const char* what;
        std::function<void(Scene&)> right;
        Rgba expected;
    };
    const std::vector<Case> cases = {
        {"a textured quad", [](Scene& s) { s.AddQuad("b", {1.5f, 0, -5}, 0.5f, s.AddMaterial({0, 255, 0, 255})); },
         Rgba{0, 255, 0, 255}},
        {"no index buffer",
         [](Scene& s) { s.AddQuad("b", {1.5f, 0, -5}, 0.5f, s.AddMaterial({0, 255, 0, 255})).m_IndexBuffer.Release(); },
         Rgba{0, 0, 0, 0}},
        {"no Diffuse entry",
         [](Scene& s) { s.AddQuad("b", {1.5f, 0, -5}, 0.5f, s.AddMaterial({0, 255, 0, 255}, "Bump")); },
         Rgba{0, 0, 0, 0}},
        {"a Diffuse entry without texture",
         [](Scene& s) { s.AddQuad("b", {1.5f, 0, -5}, 0.5f, s.AddMaterialWithoutTexture()); }, Rgba{0, 0, 0, 255}},
        // Without a usable material the texture of the node before stays bound.
        {"material index -1", [](Scene& s) { s.AddQuad("b", {1.5f, 0, -5}, 0.5f, -1); }, Rgba{255, 0, 0, 255}},
        {"material index past the list", [](Scene& s) { s.AddQuad("b", {1.5f, 0, -5}, 0.5f, 9); },
         Rgba{255, 0, 0, 255}},
        {"no material indices", [](Scene& s) { s.AddQuad("b", {1.5f, 0, -5}, 0.5f, -2); }, Rgba{255, 0, 0, 255}},
    };
    MakeTargets(32, 32);
    // x = 1.5 at distance 5: (1.5 * f / 5 + 1) * 16 = 24.3.
    const int left = 16 - 8, right = 16 + 8;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClearTargets();
        Scene scene;
        scene.AddQuad("a", {-1.5f, 0, -5}, 0.5f, scene.AddMaterial({255, 0, 0, 255}));
        c.right(scene);
        scene.Upload();
        m_pBlueprint = NewBlueprint();
        Build(scene);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        const GLuint64 triangles = UlvoTest::QueryResultOf(GL_PRIMITIVES_GENERATED, [this] { Run(); });
        EXPECT_EQ((Rgba{255, 0, 0, 255}), Pixel(m_Color, left, 16));
        EXPECT_EQ(c.expected, Pixel(m_Color, right, 16));
        EXPECT_EQ(c.expected[3] == 0 ? 2u : 4u, triangles);
    }
}

// The sky's texture lies on a node as its coordinates say, not mirrored nor upside down: each
// quarter of a quad in front of the camera shows its own texel of a texture of four, the texture's
// first row at the bottom and its first column on the left.
TEST_F(Skybox, ShowsEachQuarterOfAPatternedTextureWhereItsCoordinatesLie)
{
    MakeTargets(32, 32);
    ClearTargets();
    Scene scene;
    scene.SpreadTextureCoordinates();
    scene.AddQuad("sky", {0, 0, -5}, 1, scene.AddPatternMaterial());
    scene.Upload();
    Build(scene);
    Run();
    ExpectThePatternsQuarters(CoveredBox(Colours(), m_iWidth, m_iHeight));
}

// Drawn at the far plane: the sky writes depth 1, shows where the depth target holds 1 and stays
// behind anything nearer.
TEST_F(Skybox, TheSkyLiesOnTheFarPlane)
{
    MakeTargets(32, 32);
    Scene scene;
    scene.AddQuad("sky", {0, 0, -2}, 4, scene.AddMaterial({0, 0, 255, 255}));
    scene.Upload();
    Build(scene);
    Run();
    EXPECT_EQ((Rgba{0, 0, 255, 255}), Pixel(m_Color, 0, 0));
    EXPECT_EQ((Rgba{0, 0, 255, 255}), Pixel(m_Color, 31, 31));
    for (float depth : UlvoTest::ReadDepth2D(m_Depth))
        ASSERT_EQ(1.0f, depth);
    ClearTargets(0.999f);
    Run();
    EXPECT_TRUE(CoveredBox(Colours(), 32, 32).Empty()) << "something nearer was drawn before";
}

// An empty list draws nothing, but the framebuffer is still bound and tested, and the binding found
// is put back: a target that cannot be attached stops the run.
TEST_F(Skybox, AnEmptyListStillBindsAndTestsTheFramebufferAndPutsTheBindingBack)
{
    MakeTargets(32, 32);
    Scene scene;
    Build(scene);
    GLuint own = 0;
    glGenFramebuffers(1, &own);
    glBindFramebuffer(GL_FRAMEBUFFER, own);
    Run();
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(own), bound);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_TRUE(CoveredBox(Colours(), 32, 32).Empty());
    glDeleteFramebuffers(1, &own);

    ExpectAnIncompleteFrameBufferStopsTheRun();
}

// A required input whose source delivers nothing: the run draws nothing and changes no state.
TEST_F(Skybox, DoesNothingWhileARequiredInputCarriesNoData)
{
    MakeTargets(32, 32);
    Scene scene;
    scene.AddQuad("sky", {0, 0, -5}, 1, scene.AddMaterial({0, 0, 255, 255}));
    scene.Upload();
    for (const char* input : {"View Matrix", "Node List", "Materials", "Depth Target", "Color-Target", "Positions"})
    {
        SCOPED_TRACE(input);
        ClearTargets();
        m_pBlueprint = NewBlueprint();
        Build(scene);
        HandOnNothing(input);
        GLint bound = -1;
        Run();
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(0, bound);
        EXPECT_TRUE(CoveredBox(Colours(), 32, 32).Empty());
    }
}

TEST_F(Skybox, SavingAndLoadingKeepsTheConnectionsAndShaderPorts)
{
    MakeTargets(16, 16);
    Scene scene;
    Build(scene);
    m_pFilter.reset();
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_NE(nullptr, SavedUserData(document, "SkyboxRenderer").FirstChildElement("ShaderHelper"));
    std::vector<std::string> keys = SavedKeys(document, "SkyboxRenderer");
    ASSERT_GE(keys.size(), 5u);
    EXPECT_EQ((std::vector<std::string>{"ShaderHelper", "hMatViewIn", "hNodeListIn", "hMaterialsIn", "hTextureDepthIn"}),
              std::vector<std::string>(keys.end() - 5, keys.end()));

    m_pFilter = FilterOfType("SkyboxRenderer");
    ASSERT_TRUE(m_pFilter);
    ExpectNeighbours({{"View Matrix", "Test.Source.Matrix44f"},
                      {"Node List", "Test.Source.NodeList"},
                      {"Materials", "Test.Source.Materials"},
                      {"Depth Target", "Test.Source.Texture2D"},
                      {"Color-Target", "Test.Source.Texture2D"},
                      {"Positions", "Test.Source.Buffer"},
                      {"TextureCoords", "Test.Source.Buffer"}});
}

TEST_F(Skybox, RestoresTheDepthStateAndFreesItsObjects)
{
    MakeTargets(16, 16);
    Scene scene;
    scene.AddQuad("sky", {0, 0, -5}, 1, scene.AddMaterial({0, 0, 255, 255}));
    scene.Upload();
    ExpectRestoresTheDepthStateAndFreesItsObjects([&] { Build(scene); });
}

// The sample sky cube made into nodes by "MeshToNodeList" and drawn around the viewer: it fills
// the whole target with its blue texture wherever the camera stands.
TEST_F(Skybox, TheSampleSkyFillsTheViewWhereverTheCameraStands)
{
    LoadReaderPlugins();
    const std::wstring path = Ulvo::GetExecutableDirectory() + L"../../Content/kestrune/Samples/skybox.obj";
    std::unique_ptr<Ulvo::GFX::Mesh> sky = Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(m_Core).Load(path);
    ASSERT_TRUE(sky);
    MakeTargets(48, 32);
    Stage stage = AddStage(*sky);
    m_pFilter = Add("SkyboxRenderer");
    m_pView = Feed<MatrixSource>("Matrix44f", "View Matrix");
    for (const char* port : {"Node List", "Materials", "Positions", "TextureCoords"})
        Connect(*stage.filter, port, *m_pFilter, port);
    Feed<TextureSource>("Texture2D", "Depth Target")->m_Value.m_uiID = m_Depth;
    Feed<TextureSource>("Texture2D", "Color-Target")->m_Value.m_uiID = m_Color;

    // Looking along -z, then turned by 30 degrees about y, each from the origin and from far away.
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    const Matrix44f turned = UlvoTest::FromRows({{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}});
    Matrix44f turnedAway = turned;
    turnedAway[12] = 40;
    turnedAway[13] = -25;
    const std::vector<Matrix44f> views = {Matrix44f::Identity(), Translation(30, 0, -50), turned, turnedAway};
    std::vector<std::vector<std::uint8_t>> images;
    for (const Matrix44f& view : views)
    {
        ClearTargets();
        m_pView->m_Value = view;
        Run();
        images.push_back(Colours());
        for (size_t i = 0; i < images.back().size(); i += 4)
        {
            ASSERT_EQ(255, images.back()[i + 2]) << "pixel " << i / 4;
            ASSERT_EQ(255, images.back()[i + 3]) << "pixel " << i / 4;
        }
    }
    // The turned view shows two sides of the cube.
    UlvoTest::WritePng("SkyboxSample.png", 48, 32, TopRowFirst(images[2], 48, 32));
    EXPECT_EQ(images[0], images[1]);
    EXPECT_EQ(images[2], images[3]);
    EXPECT_NE(images[0], images[2]);
}
} // namespace
} // namespace InversePerspectiveTest

// The layered-perspective projection filter on the real driver: the uniforms it sets read back
// from its program, a mesh placed through the layers against the CPU's plain perspective, the
// state it puts back, what throws or does nothing, its GL objects' lifetime and a blueprint round
// trip.
#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"
#include "Plugins/Divededav/common/tests/support/LayeredDrawingTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
using namespace LayeredDrawingTest;
using Ulvo::Matrix44f;
using Ulvo::GFX::LightSource;

// Width and height of the square targets in pixels, also used to turn a pixel index back into x
// and y in failure messages.
constexpr int Size = 32;

// Each cross-section as wide as it is far: the plain 90-degree perspective.
const Planes Plain = {{1, 2, 4, 8}, {1, 2, 4, 8}, {0, 0, 0, 0}, {1, 2, 4, 8}};

// The fields hold mostly different values, so a uniform filled from the wrong field shows up. The
// cutoff and spot direction are set although this is a point light, because their upload is
// checked too.
LightSource PointLight()
{
    LightSource light;
    light.m_iLightType = LightSource::PointLight;
    // The fourth component is 1, so this is a place and not a direction.
    light.m_vPosition = {{0.2f, 0.3f, -1, 1}};
    light.m_vColor = {{0.9f, 0.8f, 0.7f, 1}};
    light.m_vAttenuation = {{0.5f, 0.25f, 0.125f}};
    light.m_fSpotCutoff = 30;
    light.m_vSpotDirection = {{0.1f, 0.2f, -1}};
    return light;
}

// A rectangle [x0, x1] x [y0, y1] in the plane z facing +z, one quad with the material index (the
// mesh has no materials).
Ulvo::GFX::Mesh Rectangle(float x0, float y0, float x1, float y1, float z, int material = -1)
{
    // The corners run counter-clockwise as seen from +z, the side the normals face.
    return MeshBuilder()
        .Vertex({x0, y0, z}, {0, 0, 1}, {0, 0})
        .Vertex({x1, y0, z}, {0, 0, 1}, {1, 0})
        .Vertex({x1, y1, z}, {0, 0, 1}, {1, 1})
        .Vertex({x0, y1, z}, {0, 0, 1}, {0, 1})
        .Quad(material, 0, 1, 2, 3)
        .Build();
}

// Runs the layered projection with a point light and the Plain layers unless a test feeds others.
// A test calls Build, changes sources or calls Feed, and then Run; loops end each case with
// NextCase.
class LayeredProjectionGLTest : public LayeredDrawingGLTest
{
protected:
    LayeredProjectionGLTest() : LayeredDrawingGLTest("FilterInversePerspective", "Target-Depth") {}

    void Build(Ulvo::GFX::Mesh mesh, bool withWorld = false)
    {
        // Uses the longer of the filter's two names, because another plug-in may own the shorter
        // one.
        BuildLayered("InversePerspective.FrustumPlanes", std::move(mesh), withWorld, PointLight(), Plain, Size);
    }

    // The first count elements of the float array at the location (one location per element).
    std::vector<float> Elements(GLint location, int count) const
    {
        std::vector<float> values;
        // Elements(26, 3) reads locations 26, 27 and 28. The caller must keep count within the
        // array, as the next location may belong to another uniform.
        for (int i = 0; i < count; ++i)
            values.push_back(Uniform<1>(location + i)[0]);
        return values;
    }
};

TEST_F(LayeredProjectionGLTest, PortsComeFromTheFilterThenFromItsShaders)
{
    // Both registered names must give the same filter, so the ports are checked for each.
    for (const char* type : {"InversePerspective", "InversePerspective.FrustumPlanes"})
    {
        m_pFilter = Add(type);
        EXPECT_EQ((std::vector<std::string>{"IndexBuffer", "World-Matrix", "View-Matrix", "Light Source", "Target-Depth",
                                            "Materials", "MaterialGroups", "Frustum Planes X", "Frustum Planes Y",
                                            "Frustum Planes Rotation", "Frustum Planes Z", "Depth", "Positions",
                                            "Normals", "Color-Target", "Color"}),
                  PortNames(*m_pFilter));
        // Only "World-Matrix" may be optional; the equality also fails if any other port is.
        for (const std::string& name : PortNames(*m_pFilter))
            EXPECT_EQ(name == "World-Matrix", (*FindPort(*m_pFilter, name)).IsOptional()) << name;
        NextCase();
    }
}

// Only the first L = min(20, |X|, |Y|, |Rotation|, |Z|) values of each list reach the program.
TEST_F(LayeredProjectionGLTest, TheLayerCountIsTheShortestListAndOnlyThatManyValuesAreSent)
{
    struct Case
    {
        Planes planes;
        int layers;
    };
    // Five values more than the limit of 20. They run from 1 to 25 and none is zero, so a sent
    // value cannot be mistaken for one never set.
    std::vector<float> long25(25);
    for (size_t i = 0; i < long25.size(); ++i)
        long25[i] = float(i + 1);
    // In the first case the rotation list is the shortest, with 2 values; in the second the limit
    // of 20 applies. In the third an empty Z gives no layers, yet the run goes on with the default
    // depths and still sets the count.
    const std::vector<Case> cases = {
        {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10}, {11, 12, 13, 14}}, 2},
        {{long25, long25, long25, long25}, 20},
        {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layers);
        Build(EmptyMesh());
        // Replaces the Plain layers that Build supplied.
        Feed(c.planes);
        Run();
        EXPECT_EQ(c.layers, IntUniform(5));
        const std::vector<std::pair<GLint, const std::vector<float>*>> lists = {
            {6, &c.planes.x}, {26, &c.planes.y}, {46, &c.planes.rotation}, {66, &c.planes.z}};
        for (const auto& [location, values] : lists)
        {
            // The iterator arithmetic is valid because the layer count is never more than the
            // length of any list in the case.
            std::vector<float> expected(values->begin(), values->begin() + c.layers);
            // One element past the count must still hold the initial 0 of a uniform, which
            // requires a fresh program for each case. With 20 layers there is no such element:
            // location 6 + 20 = 26 is already the first value of Y.
            if (c.layers < 20)
                expected.push_back(0); // never set
            EXPECT_EQ(expected, Elements(location, int(expected.size()))) << location;
        }
        NextCase();
    }
}

// Depths that are not finite give no projection either: the run draws and hands on nothing rather
// than drawing through infinite or undefined matrix elements.
TEST_F(LayeredProjectionGLTest, TheProjectionSpansTheFirstAndLastDepth)
{
    struct Case
    {
        std::vector<float> z;
        // The depths the projection should span, kept as doubles for the reference formula. They
        // matter only where projects is true.
        double nearPlane, farPlane;
        bool projects;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // An empty list falls back to 0.1 and 20, and the middle value 3 of the second case must not
    // matter. A single value makes near equal far, a division by zero. In the last case 2 * far *
    // near is -2e60, beyond the range of a float, although both depths are finite.
    for (const Case& c : std::vector<Case>{{{}, 0.1, 20, true},
                                           {{0.5f, 3, 9}, 0.5, 9, true},
                                           {{2}, 2, 2, false},
                                           {{1, 2, infinity}, 1, infinity, false},
                                           {{std::nanf(""), 2}, 0, 2, false},
                                           {{1e30f, 2, -1e30f}, 1e30, -1e30, false}})
    {
        SCOPED_TRACE(::testing::PrintToString(c.z));
        Build(EmptyMesh());
        // The other lists keep three values, so only the depths differ between the cases.
        Feed({{1, 1, 1}, {1, 1, 1}, {0, 0, 0}, c.z});
        Run();
        if (!c.projects)
        {
            EXPECT_TRUE(NothingHandedOn()) << "no projection between these depths";
            // The case must be closed here as well, since continue skips the call at the end of
            // the loop.
            NextCase();
            continue;
        }
        const std::array<float, 16> projection = Uniform<16>(2);
        // Elements are stored column by column. For depths 0.5 to 9, element 10 is 9.5 / -8.5 =
        // -1.118 and element 14 is 2 * 9 * 0.5 / -8.5 = -1.059; those not named must be 0.
        for (int i = 0; i < 16; ++i)
        {
            double expected = 0;
            if (i == 0 || i == 5)
                expected = 1;
            else if (i == 10)
                expected = (c.farPlane + c.nearPlane) / (c.nearPlane - c.farPlane);
            else if (i == 11)
                expected = -1;
            else if (i == 14)
                expected = 2 * c.farPlane * c.nearPlane / (c.nearPlane - c.farPlane);
            // Relative above 1 and absolute below, which leaves room for the filter's single
            // precision.
            EXPECT_NEAR(expected, projection[size_t(i)], 1e-6 * std::max(1.0, std::abs(expected))) << i;
        }
        EXPECT_TRUE(OutputsHandedOn());
        NextCase();
    }
}

// The light as it arrives, the camera where the inverse view takes the origin, the matrices, and
// the default material for a group whose index is outside the (empty) material list; 86 is 0.
TEST_F(LayeredProjectionGLTest, MatricesLightCameraAndMaterialReachTheProgram)
{
    const Matrix44f turn = FromRows({{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}}});
    // The translation is applied before the turn, so the point (1, 2, 3) goes to the origin
    // whatever the turn. The camera check below expects exactly that point.
    const Matrix44f view = turn * Translation(-1, -2, -3);
    // Unequal scales make the normal matrix differ from the world's own 3 x 3 part; see the
    // expected values below.
    const Matrix44f world = Translation(0.5f, -1, 2) * Scaling(2, 4, 0.5f);
    // Both indices lie outside the empty material list, one below it and one above.
    for (int material : {-1, 3})
        for (bool withWorld : {false, true})
        {
            SCOPED_TRACE(std::to_string(material) + (withWorld ? " with world" : ""));
            Build(Rectangle(-1, -1, 1, 1, -3, material), withWorld);
            if (withWorld)
                m_pWorld->m_Value = world;
            m_pView->m_Value = view;
            Run();
            const std::array<float, 3> camera = Uniform<3>("CameraPosition");
            // The expected coordinates are 1, 2 and 3, written as i + 1.
            for (size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(double(i + 1), camera[i], 1e-6);
            const Matrix44f expectedWorld = withWorld ? world : Matrix44f::Identity();
            const std::array<float, 16> location0 = Uniform<16>(0);
            EXPECT_TRUE(std::equal(location0.begin(), location0.end(), expectedWorld.m_Data));
            // The inverse transpose of a pure scaling holds the reciprocals: 2, 4 and 0.5 become
            // 0.5, 0.25 and 2. The translation has no part in it.
            const std::array<float, 9> normal = withWorld ? std::array<float, 9>{0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 2}
                                                          : std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1};
            EXPECT_EQ(normal, Uniform<9>(1));
            const std::array<float, 16> location3 = Uniform<16>(3);
            EXPECT_TRUE(std::equal(location3.begin(), location3.end(), view.m_Data));
            const LightSource light = PointLight();
            EXPECT_EQ(light.m_iLightType, IntUniform(glGetUniformLocation(FilterProgram(), "LightSources[0].m_iLightType")));
            EXPECT_EQ((std::array<float, 4>{0.2f, 0.3f, -1, 1}), Uniform<4>("LightSources[0].m_vPosition"));
            EXPECT_EQ((std::array<float, 4>{0.9f, 0.8f, 0.7f, 1}), Uniform<4>("LightSources[0].m_vColor"));
            EXPECT_EQ((std::array<float, 3>{0.5f, 0.25f, 0.125f}), Uniform<3>("LightSources[0].m_vAttenuation"));
            EXPECT_EQ((std::array<float, 1>{30}), Uniform<1>("LightSources[0].m_fSpotCutoff"));
            EXPECT_EQ((std::array<float, 3>{0.1f, 0.2f, -1}), Uniform<3>("LightSources[0].m_vSpotDirection"));
            EXPECT_EQ((std::array<float, 4>{0, 0, 0, 1}), Uniform<4>("u_Material.m_vEmission"));
            EXPECT_EQ((std::array<float, 4>{0, 0, 0, 1}), Uniform<4>("u_Material.m_vAmbient"));
            EXPECT_EQ((std::array<float, 4>{0.8f, 0.8f, 0.8f, 1}), Uniform<4>("u_Material.m_vDiffuse"));
            EXPECT_EQ((std::array<float, 4>{1, 1, 1, 1}), Uniform<4>("u_Material.m_vSpecular"));
            EXPECT_EQ((std::array<float, 1>{0.4f}), Uniform<1>("u_Material.m_fShininess"));
            EXPECT_EQ(0, IntUniform(86));
            // "Depth" is the target received, no longer attached to the filter's framebuffer.
            EXPECT_TRUE(OutputsHandedOn());
            // Starts at -1, so a query that wrote nothing would fail the check instead of looking
            // like a detached texture, which reads as 0.
            GLint attached = -1;
            glGetNamedFramebufferAttachmentParameteriv(FilterFrameBuffer(), GL_DEPTH_ATTACHMENT,
                                                       GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
            EXPECT_EQ(0, attached);
            NextCase();
        }
}

// With X = Y = Z and no rotation the rectangle lands where the plain 90-degree perspective puts
// it (within a pixel at its edges), lit by the default material; a quarter turn in every layer
// turns it about the viewing axis.
TEST_F(LayeredProjectionGLTest, EqualListsGiveThePlainPerspectiveAndARotationTurnsTheLayer)
{
    // Off centre and of unequal sides, so a mirrored, swapped or wrongly turned picture cannot
    // match. The plane z = -3 lies between the layers at 2 and 4 and not on one of them.
    const float x0 = -1.2f, y0 = -0.6f, x1 = 1.5f, y1 = 0.9f, z = -3;
    // Near 1 and far 8 are the first and last Z of Plain, so the depth values can be compared as
    // well as the positions.
    const Matrix4d plain = ToDouble(Frustum(-1, 1, -1, 1, 1, 8));
    struct Case
    {
        const char* name;
        float rotation;
        std::array<double, 4> seen; // the rectangle as the plain perspective must show it
    };
    // A quarter turn takes (x, y) to (-y, x). The seen x range is therefore -y1 to -y0, or -0.9 to
    // 0.6, and the seen y range is x0 to x1, or -1.2 to 1.5.
    for (const Case& c : {Case{"Plain", 0, {x0, y0, x1, y1}}, Case{"QuarterTurn", 90, {-y1, x0, -y0, x1}}})
    {
        SCOPED_TRACE(c.name);
        Build(Rectangle(x0, y0, x1, y1, z));
        Planes planes = Plain;
        // Four values, one per layer; a shorter list would lower the layer count and change the
        // mapping.
        planes.rotation.assign(4, c.rotation);
        Feed(planes);
        Run();
        EXPECT_TRUE(SaveTexturePng(m_pColour->m_Value.m_uiID, std::string("LayeredProjection") + c.name));
        const std::vector<float> colours = ReadTexture2D(m_pColour->m_Value.m_uiID);
        const std::vector<float> depths = ReadDepth2D(m_pDepth->m_Value.m_uiID);
        int inside = 0;
        int wrong = 0;
        const std::vector<RectanglePixel> expected =
            RectanglePixels(plain, c.seen[0], c.seen[1], c.seen[2], c.seen[3], z, Size, Size);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            if (expected[i].coverage == RectanglePixel::Unsure)
                continue;
            const bool covered = expected[i].coverage == RectanglePixel::Inside;
            inside += covered;
            // A covered pixel may differ by rounding; elsewhere the cleared depth must be exactly
            // 1.
            bool same = covered ? std::abs(depths[i] - expected[i].depth) < 1e-5 : depths[i] == 1.0f;
            // After the quarter turn expected[i].world is a point of the rectangle as seen, not of
            // the mesh as fed, so it cannot serve for the lighting. That case is judged by depth
            // and background alone.
            if (covered && c.rotation == 0)
            {
                // The camera is at the origin, because the view is left as the fixture made it.
                const Vec4d colour = SimpleShading(PointLight(), DefaultShadingMaterial(), expected[i].world, {0, 0, 1},
                                                   {0, 0, 0});
                for (size_t k = 0; k < 4; ++k)
                    same = same && std::abs(colours[4 * i + k] - colour[k]) < 1e-4;
            }
            // Uncovered pixels are compared with the background exactly and in both cases, so a
            // turned rectangle that spilled over its place is noticed.
            if (!covered)
                same = same && std::equal(Background.begin(), Background.end(), &colours[4 * i]);
            // The increment runs only for a wrong pixel; all are counted, but just the first three
            // are reported.
            if (!same && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << i % Size << " " << i / Size << (covered ? " inside" : " outside");
        }
        // Ensures that enough pixels were firmly inside for the comparison to mean something.
        EXPECT_GT(inside, 50);
        EXPECT_EQ(0, wrong);
        NextCase();
    }
}

// The depth test and function as found, whether the test was on or off before.
TEST_F(LayeredProjectionGLTest, ARunPutsBackTheDepthStateItFound)
{
    for (bool depthTest : {false, true})
    {
        Build(Rectangle(-1, -1, 1, 1, -3));
        depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        // No fragment passes GL_GREATER against a cleared depth of 1. With the test on, changed
        // targets therefore show that the filter used its own function before putting this one
        // back.
        glDepthFunc(GL_GREATER);
        glViewport(1, 2, 3, 4);
        const DrawingState before = DrawingState::Now();
        Run();
        EXPECT_EQ(before, DrawingState::Now());
        GLint function = 0;
        // The function is read separately from the snapshot, so the check on it does not depend on
        // what DrawingState holds.
        glGetIntegerv(GL_DEPTH_FUNC, &function);
        EXPECT_EQ(GL_GREATER, function);
        EXPECT_FALSE(TargetsUntouched());
        // Back to OpenGL's default, as the context outlives the case.
        glDepthFunc(GL_LESS);
        NextCase();
    }
}

TEST_F(LayeredProjectionGLTest, ASingularWorldOrViewMatrixThrowsBeforeAnythingIsBound)
{
    for (const char* singular : {"World-Matrix", "View-Matrix"})
    {
        SCOPED_TRACE(singular);
        // The world input is connected in both cases, so that either matrix can be the singular
        // one.
        Build(Rectangle(-1, -1, 1, 1, -3), true);
        (std::string(singular) == "World-Matrix" ? m_pWorld : m_pView)->m_Value = Matrix44f();
        const DrawingState before = DrawingState::Now();
        // The exact text is checked, and the comparisons after it show that the exception came
        // before any state or target changed.
        EXPECT_EQ("Matrix is singular", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
        EXPECT_EQ(before, DrawingState::Now());
        EXPECT_TRUE(TargetsUntouched());
        NextCase();
    }
}

TEST_F(LayeredProjectionGLTest, ARequiredInputWithoutDataDoesNothing)
{
    // The rotation list counts as required even though every value in Plain is 0. "mesh" is not a
    // port name but stands for the geometry source, and the last branch below handles the rotation
    // list.
    for (const std::string input : {"View-Matrix", "Light Source", "Target-Depth", "Frustum Planes Rotation", "mesh"})
    {
        SCOPED_TRACE(input);
        Build(Rectangle(-1, -1, 1, 1, -3));
        if (input == "View-Matrix")
            m_pView->m_pHandOn = nullptr;
        else if (input == "Light Source")
            m_pLight->m_pHandOn = nullptr;
        else if (input == "Target-Depth")
            m_pDepth->m_pHandOn = nullptr;
        else if (input == "mesh")
            m_Mesh.source->m_pHandOn = nullptr;
        else
            m_vPlanes[2]->m_pHandOn = nullptr;
        ExpectARunDoesNothing();
        NextCase();
    }
}

TEST_F(LayeredProjectionGLTest, AnIncompleteFrameBufferThrows)
{
    Build(Rectangle(-1, -1, 1, 1, -3));
    // This run must succeed, so the set-up is known to work before the framebuffer is made
    // incomplete.
    Run();
    ExpectAnIncompleteFrameBufferThrows();
}

TEST_F(LayeredProjectionGLTest, ResetAndDestructionDeleteTheFramebufferAndTheProgram)
{
    Build(Rectangle(-1, -1, 1, 1, -3));
    // The callback draws once and proves it: the targets are cleared first, so a change can only
    // come from this run.
    ExpectResetAndDestructionDeleteTheFilterObjects([this] {
        ClearTargets();
        Run();
        EXPECT_FALSE(TargetsUntouched());
    });
}

TEST_F(LayeredProjectionGLTest, SurvivesABlueprintSaveLoadAndRun)
{
    Build(Rectangle(-1, -1, 1, 1, -3), true);
    Run();
    // Kept from before the save as the picture the loaded filter has to reproduce.
    const std::vector<float> drawn = ReadTexture2D(m_pColour->m_Value.m_uiID);
    const std::vector<std::string> ports = PortNames(*m_pFilter);
    TiXmlDocument document;
    SaveAndLoad(document);
    // Unlike the frustum display, this filter saves no projection or pre-view input; its
    // projection comes from the Z list.
    EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "ShaderHelper", "hMatWorldIn", "hMatViewIn",
                                        "hInLight", "hTextureDepthIn", "hIndicesIn", "hMaterialsIn", "hMaterialGroupIn",
                                        "hDepthOut", "hPlanesX", "hPlanesY", "hPlanesPhi", "hPlanesZ"}),
              SavedKeys(document, "InversePerspective.FrustumPlanes"));

    // Both matrices are the identity, and mesh, light and layers are those of Build, so the loaded
    // filter must draw the same picture.
    FeedLoaded("InversePerspective.FrustumPlanes", Rectangle(-1, -1, 1, 1, -3),
               {{"World-Matrix", Matrix44f::Identity()}, {"View-Matrix", Matrix44f::Identity()}}, PointLight(), Plain);
    EXPECT_EQ(ports, PortNames(*m_pFilter));
    // Without clearing, the old picture would satisfy the comparison below even if the loaded
    // filter drew nothing.
    ClearTargets();
    Run();
    EXPECT_EQ(drawn, ReadTexture2D(m_pColour->m_Value.m_uiID));
    EXPECT_TRUE(OutputsHandedOn());
}
} // namespace

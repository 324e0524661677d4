// The simple mesh shading filter on the real driver: a lit rectangle, and a leaning one placed by a
// world matrix that scales unevenly, read back against the CPU's rasterisation, depth and
// lighting; the uniforms it sets; what a run leaves bound; empty and faulty inputs; failures that
// throw; a blueprint round trip; and its GL objects' lifetime.
#include "Plugins/Divededav/GLFilterPack/tests/support/ClipSpaceReference.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/DrawingFilterTestSupport.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"

#include <cmath>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::Matrix44f;
using Ulvo::GFX::LightSource;

constexpr int ShadeSize = 32;

Ulvo::GFX::LightSource MakeLight(int type, std::array<float, 4> position, std::array<float, 4> colour,
                                 std::array<float, 3> attenuation = {1, 0, 0}, float cutoff = 1,
                                 std::array<float, 3> direction = {0, 0, 0})
{
    LightSource light;
    light.m_iLightType = type;
    for (int i = 0; i < 4; ++i)
    {
        light.m_vPosition[i] = position[size_t(i)];
        light.m_vColor[i] = colour[size_t(i)];
    }
    for (int i = 0; i < 3; ++i)
    {
        light.m_vAttenuation[i] = attenuation[size_t(i)];
        light.m_vSpotDirection[i] = direction[size_t(i)];
    }
    light.m_fSpotCutoff = cutoff;
    return light;
}

// The one material of every test mesh, and what the shaders must make of it (opacity in w).
std::shared_ptr<Material> LitMaterial()
{
    return MakeMaterial("Lit", {0.7f, 0.5f, 0.3f}, 0.9f, {}, {0.1f, 0.05f, 0.02f}, {0.4f, 0.4f, 0.4f},
                        {0.02f, 0.03f, 0.04f}, 12.0f);
}
ShadingMaterial LitShading()
{
    const Material m = *LitMaterial();
    auto rgba = [&m](const Ulvo::Vector3f& c) { return Vec4d{c[0], c[1], c[2], m.Opacity}; };
    return {rgba(m.Emissive), rgba(m.Ambient), rgba(m.Diffuse), rgba(m.Specular), m.Shininess};
}

// A rectangle [x0, x1] x [y0, y1] in the plane z, facing +z, as one quad with the material index.
struct Rectangle
{
    float x0, y0, x1, y1, z;
};

Ulvo::GFX::Mesh RectangleMesh(const Rectangle& r, int material)
{
    Ulvo::GFX::Mesh mesh = MeshBuilder()
                               .Vertex({r.x0, r.y0, r.z}, {0, 0, 1}, {0, 0})
                               .Vertex({r.x1, r.y0, r.z}, {0, 0, 1}, {1, 0})
                               .Vertex({r.x1, r.y1, r.z}, {0, 0, 1}, {1, 1})
                               .Vertex({r.x0, r.y1, r.z}, {0, 0, 1}, {0, 1})
                               .Material(LitMaterial())
                               .Quad(material, 0, 1, 2, 3)
                               .Build();
    return mesh;
}

// A scene: the rectangle in world space, either in the mesh itself or as the unit quad placed by
// the world matrix (a scale and a translation); the view is a translation, so the camera sits at
// minus its translation.
struct Scene
{
    const char* name;
    Matrix44f projection;
    Matrix44f view;
    bool throughWorld;
    Rectangle rectangle;
    int material; // the mesh has one material: 0 uses it, others take the default
    LightSource light;

    Ulvo::GFX::Mesh Mesh() const
    {
        return throughWorld ? RectangleMesh({0, 0, 1, 1, 0}, material) : RectangleMesh(rectangle, material);
    }
    Matrix44f World() const
    {
        const Rectangle& r = rectangle;
        return FromRows({{{r.x1 - r.x0, 0, 0, r.x0}, {0, r.y1 - r.y0, 0, r.y0}, {0, 0, 1, r.z}, {0, 0, 0, 1}}});
    }
    Vec3d Camera() const { return {-view[12], -view[13], -view[14]}; }
    ShadingMaterial Shading() const { return material == 0 ? LitShading() : DefaultShadingMaterial(); }
};

const std::vector<Scene> Scenes = {
    {"OrthographicPointLight",
     Orthographic(-1, 1, -1, 1, 0.5f, 5),
     Matrix44f::Identity(),
     true,
     {-0.5f, -0.6f, 0.6f, 0.3f, -2},
     0,
     MakeLight(LightSource::PointLight, {0.1f, 0.2f, -1, 1}, {1, 0.9f, 0.8f, 1}, {0.5f, 0.3f, 0.2f})},
    {"PerspectiveSpotLight",
     Frustum(-0.5f, 0.5f, -0.5f, 0.5f, 1, 10),
     Translation(-0.1f, -0.2f, -0.5f),
     false,
     {-0.8f, -0.7f, 0.6f, 0.5f, -2},
     0,
     MakeLight(LightSource::SpotLight, {0, 0, -1, 1}, {0.9f, 0.9f, 1, 1}, {1, 0, 0}, 70, {0.2f, 0, -1})},
    {"OffCentrePerspectiveDirectionalLightWithoutMaterial",
     Frustum(-0.4f, 0.6f, -0.5f, 0.5f, 1, 10),
     Translation(0.2f, 0, -0.5f),
     true,
     {-0.9f, -0.4f, 0.3f, 0.7f, -2},
     -1,
     MakeLight(LightSource::DirectionalLight, {0.3f, 0.4f, 1, 0}, {0.5f, 0.45f, 0.4f, 1})},
    {"PerspectivePointLightMaterialBeyondTheList",
     Frustum(-0.5f, 0.5f, -0.5f, 0.5f, 1, 10),
     Matrix44f::Identity(),
     false,
     {-0.6f, -0.5f, 0.7f, 0.4f, -2},
     5,
     MakeLight(LightSource::PointLight, {-0.5f, 0.3f, -0.8f, 1}, {0.4f, 0.5f, 0.6f, 1}, {0.2f, 0.4f, 0.3f})},
    {"OrthographicUnknownLightGivesAmbientAndEmission",
     Orthographic(-2, 2, -1.5f, 1.5f, 1, 3),
     Matrix44f::Identity(),
     false,
     {-1, -1, 1.2f, 0.8f, -2},
     0,
     MakeLight(LightSource::Unknown, {0, 0, 0, 1}, {3, 4, 5, 1})},
};

class ShadeSimpleMeshGLTest : public DrawingFilterGLTest
{
protected:
    // The mesh through "OpenGL.MeshToBuffer" into the filter; matrices (identities) and light from
    // sources; the targets. The index buffer comes from a source of its own (a buffer named 0)
    // when asked.
    void Build(Ulvo::GFX::Mesh mesh, bool withWorld = false, int colourSize = ShadeSize, bool indicesFromMesh = true)
    {
        m_Mesh = AddMeshBuffers(std::move(mesh));
        m_pFilter = Add("OpenGL.Shade.SimpleMesh");
        for (const char* output : {"MaterialGroups", "Materials", "Positions", "Normals"})
            Connect(*m_Mesh.filter, output, *m_pFilter, output);
        if (indicesFromMesh)
            Connect(*m_Mesh.filter, "IndexBuffer", *m_pFilter, "IndexBuffer");
        else
            Source<BufferSource>("Test.Source.Buffer", "IndexBuffer");
        m_pWorld = withWorld ? Source<MatrixSource>("Test.Source.Matrix44f", "World-Matrix") : nullptr;
        m_pView = Source<MatrixSource>("Test.Source.Matrix44f", "View-Matrix");
        m_pProjection = Source<MatrixSource>("Test.Source.Matrix44f", "Projection-Matrix");
        m_pLight = Source<LightSourceSource>("Test.Source.LightSource", "Light Source");
        for (MatrixSource* matrix : {m_pWorld.get(), m_pView.get(), m_pProjection.get()})
            if (matrix)
                matrix->m_Value = Matrix44f::Identity();
        AddTargets(ShadeSize, colourSize);
    }

    void Build(const Scene& scene)
    {
        Build(scene.Mesh(), scene.throughWorld);
        Feed(scene);
    }

    void Feed(const Scene& scene)
    {
        if (m_pWorld)
            m_pWorld->m_Value = scene.World();
        m_pView->m_Value = scene.view;
        m_pProjection->m_Value = scene.projection;
        m_pLight->m_Value = scene.light;
    }

    template <size_t N>
    std::array<float, N> Uniform(const char* name) const
    {
        return Uniform<N>(glGetUniformLocation(FilterProgram(), name));
    }
    template <size_t N>
    std::array<float, N> Uniform(GLint location) const
    {
        std::array<float, N> values = {};
        glGetUniformfv(FilterProgram(), location, values.data());
        return values;
    }

    // Counts the pixels that differ from the scene's expectation, reporting the first few.
    int WrongPixels(const Scene& scene) const
    {
        const std::vector<float> colours = ReadTexture2D(m_pColour->m_Value.m_uiID);
        const std::vector<float> depths = ReadDepth2D(m_pDepth->m_Value.m_uiID);
        const Rectangle& r = scene.rectangle;
        const std::vector<RectanglePixel> expected =
            RectanglePixels(ToDouble(scene.projection) * ToDouble(scene.view), r.x0, r.y0, r.x1, r.y1, r.z, ShadeSize, ShadeSize);
        int wrong = 0;
        int inside = 0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const RectanglePixel& pixel = expected[i];
            if (pixel.coverage == RectanglePixel::Unsure)
                continue;
            const bool covered = pixel.coverage == RectanglePixel::Inside;
            inside += covered;
            // The GPU may decide either way at the edge of a spot light's cone.
            if (covered && scene.light.m_iLightType == LightSource::SpotLight &&
                std::abs(SpotMargin(scene.light, pixel.world)) < 1e-3)
                continue;
            const Vec4d colour =
                covered ? SimpleShading(scene.light, scene.Shading(), pixel.world, {0, 0, 1}, scene.Camera())
                        : Vec4d{Background[0], Background[1], Background[2], Background[3]};
            const double depth = covered ? pixel.depth : 1.0;
            bool same = std::abs(depths[i] - depth) <= (covered ? 1e-5 : 0.0);
            for (size_t c = 0; c < 4; ++c)
                same = same && std::abs(colours[4 * i + c] - colour[c]) <= (covered ? 1e-4 : 0.0);
            if (!same && ++wrong <= 3)
                ADD_FAILURE() << "pixel (" << i % ShadeSize << ", " << i / ShadeSize << ") " << (covered ? "inside" : "outside")
                              << ": colour " << colours[4 * i] << " " << colours[4 * i + 1] << " " << colours[4 * i + 2]
                              << " " << colours[4 * i + 3] << " depth " << depths[i] << ", expected " << colour[0]
                              << " " << colour[1] << " " << colour[2] << " " << colour[3] << " depth " << depth;
        }
        EXPECT_GT(inside, 50) << "the rectangle covers a fair part of the target";
        return wrong;
    }

    MeshBuffers m_Mesh;
    std::shared_ptr<MatrixSource> m_pWorld;
    std::shared_ptr<MatrixSource> m_pView;
    std::shared_ptr<MatrixSource> m_pProjection;
    std::shared_ptr<LightSourceSource> m_pLight;
};

TEST_F(ShadeSimpleMeshGLTest, PortsComeFromTheFilterThenFromItsShaders)
{
    m_pFilter = Add("OpenGL.Shade.SimpleMesh");
    EXPECT_EQ((std::vector<std::string>{"IndexBuffer", "World-Matrix", "View-Matrix", "Projection-Matrix",
                                        "Light Source", "Target Depth", "Materials", "MaterialGroups", "Depth",
                                        "Positions", "Normals", "Color-Target", "Color"}),
              PortNames(*m_pFilter));
    EXPECT_TRUE((*FindPort(*m_pFilter, "World-Matrix")).IsOptional());
    for (const char* required : {"IndexBuffer", "View-Matrix", "Positions", "Normals", "Color-Target"})
        EXPECT_FALSE((*FindPort(*m_pFilter, required)).IsOptional()) << required;
}

TEST_F(ShadeSimpleMeshGLTest, ALitRectangleMatchesTheCpusRasterisationDepthAndLighting)
{
    for (const Scene& scene : Scenes)
    {
        SCOPED_TRACE(scene.name);
        Build(scene);
        Run();
        EXPECT_TRUE(SaveTexturePng(m_pColour->m_Value.m_uiID, std::string("ShadeSimpleMesh") + scene.name));
        EXPECT_EQ(0, WrongPixels(scene));
        EXPECT_TRUE(OutputsHandedOn());
        if (scene.material != 0)
        {
            EXPECT_EQ((std::array<float, 4>{0.8f, 0.8f, 0.8f, 1}), Uniform<4>("u_Material.m_vDiffuse"));
        }
        NextCase();
    }
}

// A parallelogram leaning in every axis, placed by a world matrix that scales it unevenly, turns
// and moves it, seen from a turned view and lit by a point light: its world normal is the normal
// matrix's image of its normal, which the CPU takes as the cross product of its placed sides. Every
// pixel clear of its outline holds the colour and depth computed for the point seen there.
TEST_F(ShadeSimpleMeshGLTest, AMeshScaledUnevenlyIsLitWithTheNormalOfItsPlacedSurface)
{
    const Parallelogram surface{{0, 0, 0}, {0.66, -0.71, -0.38}, {0.17, 1.76, 0.02}};
    const Vec3d normal = surface.Normal();
    MeshBuilder builder;
    for (const Vec3d& corner : surface.Corners())
        builder.Vertex({float(corner[0]), float(corner[1]), float(corner[2])},
                       {float(normal[0]), float(normal[1]), float(normal[2])}, {0, 0});
    Build(builder.Material(LitMaterial()).Quad(0, 0, 1, 2, 3).Build(), true);

    const Placement placement{{1.5, 0.6, 1.2}, Normalized({0.4, -0.3, 1}), 35, {0.3, -0.2, -0.5}};
    const Vec3d eye = {0.9, 0.7, 3.5};
    const Matrix4d view = LookAtMatrix(eye, {0, 0, 0});
    const Matrix4d projection = PerspectiveMatrix(50, 1, 1, 10);
    m_pWorld->m_Value = ToFloat(placement.Matrix());
    m_pView->m_Value = ToFloat(view);
    m_pProjection->m_Value = ToFloat(projection);
    m_pLight->m_Value = MakeLight(LightSource::PointLight, {1.2f, 1.5f, 2.5f, 1}, {1, 0.9f, 0.8f, 1}, {0.6f, 0.1f, 0.02f});
    Run();
    EXPECT_TRUE(SaveTexturePng(m_pColour->m_Value.m_uiID, "ShadeSimpleMeshPlaced"));

    const Vec3d worldNormal = placement.SurfaceNormal(surface.side1, surface.side2);
    const std::vector<Triangle> triangles = surface.Triangles();
    const std::vector<ClipTriangle> clip = ClipTriangles(projection * view * placement.Matrix(), triangles);
    const auto covered = [&](double x, double y) { return FrontAt(clip, x, y, ShadeSize, ShadeSize).has_value(); };
    const std::vector<float> colours = ReadTexture2D(m_pColour->m_Value.m_uiID);
    const std::vector<float> depths = ReadDepth2D(m_pDepth->m_Value.m_uiID);
    int inside = 0;
    ExpectClearPixels(ShadeSize, ShadeSize, covered, [&](int x, int y, std::ostream& what) {
        const size_t at = size_t(y * ShadeSize + x);
        const std::optional<FrontHit> front = FrontAt(clip, x + 0.5, y + 0.5, ShadeSize, ShadeSize);
        Vec4d colour = {Background[0], Background[1], Background[2], Background[3]};
        double depth = 1;
        if (front)
        {
            ++inside;
            const Vec3d world = placement.Point(WeightedPoint(triangles[front->triangle], front->hit));
            colour = SimpleShading(m_pLight->m_Value, LitShading(), world, worldNormal, eye);
            depth = front->hit.depth;
        }
        what << "colour " << Listed(&colours[4 * at], 4) << " depth " << depths[at] << ", expected "
             << Listed(colour.data(), 4) << " depth " << depth;
        bool same = std::abs(depths[at] - depth) <= 1e-5;
        for (size_t c = 0; c < 4; ++c)
            same = same && std::abs(colours[4 * at + c] - colour[c]) <= 2e-4;
        return same;
    });
    EXPECT_LT(150, inside);
}

// The matrices by location, the camera and the light by name, as the program holds them.
TEST_F(ShadeSimpleMeshGLTest, MatricesCameraAndLightReachTheProgram)
{
    const Matrix44f projection = Frustum(-0.5f, 0.5f, -0.4f, 0.4f, 1, 20);
    const Matrix44f view = Translation(-1, -2, -3);
    const Matrix44f world = Translation(0.5f, -1, 2) * Scaling(2, 4, 0.5f);
    const LightSource light = MakeLight(LightSource::SpotLight, {1, 2, 3, 4}, {0.1f, 0.2f, 0.3f, 0.4f},
                                        {0.5f, 0.6f, 0.7f}, 33, {0.8f, 0.9f, 1});
    const std::array<float, 16> identity4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::array<float, 9> identity3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::array<float, 9> normalOfWorld = {0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 2};

    for (bool withWorld : {false, true})
    {
        SCOPED_TRACE(withWorld ? "World-Matrix connected" : "World-Matrix unconnected");
        Build(RectangleMesh({-1, -1, 1, 1, -2}, 0), withWorld);
        if (withWorld)
            m_pWorld->m_Value = world;
        m_pView->m_Value = view;
        m_pProjection->m_Value = projection;
        m_pLight->m_Value = light;
        Run();

        const Matrix4d mvp =
            ToDouble(projection) * ToDouble(view) * ToDouble(withWorld ? world : Matrix44f::Identity());
        const std::array<float, 16> location0 = Uniform<16>(0);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(mvp.m[i], location0[i], 1e-6 * std::max(1.0, std::abs(mvp.m[i]))) << i;
        std::array<float, 16> expectedWorld = identity4;
        if (withWorld)
            std::copy(world.m_Data, world.m_Data + 16, expectedWorld.begin());
        EXPECT_EQ(expectedWorld, Uniform<16>(1));
        EXPECT_EQ(withWorld ? normalOfWorld : identity3, Uniform<9>(2));

        EXPECT_EQ((std::array<float, 3>{1, 2, 3}), Uniform<3>("CameraPosition"));
        GLint type = -1;
        glGetUniformiv(FilterProgram(), glGetUniformLocation(FilterProgram(), "LightSources[0].m_iLightType"), &type);
        EXPECT_EQ(light.m_iLightType, type);
        EXPECT_EQ((std::array<float, 4>{1, 2, 3, 4}), Uniform<4>("LightSources[0].m_vPosition"));
        EXPECT_EQ((std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}), Uniform<4>("LightSources[0].m_vColor"));
        EXPECT_EQ((std::array<float, 3>{0.5f, 0.6f, 0.7f}), Uniform<3>("LightSources[0].m_vAttenuation"));
        EXPECT_EQ((std::array<float, 1>{33}), Uniform<1>("LightSources[0].m_fSpotCutoff"));
        EXPECT_EQ((std::array<float, 3>{0.8f, 0.9f, 1}), Uniform<3>("LightSources[0].m_vSpotDirection"));
        EXPECT_EQ((std::array<float, 4>{0.7f, 0.5f, 0.3f, 0.9f}), Uniform<4>("u_Material.m_vDiffuse"));
        EXPECT_EQ((std::array<float, 1>{12}), Uniform<1>("u_Material.m_fShininess"));
        NextCase();
    }
}

// The depth test and the viewport at the depth target's size stay for the next drawing filter; no
// framebuffer and no program stay bound, and the index buffer is bound in the filter's own vertex
// array, so that the one bound before the run keeps its element buffer.
TEST_F(ShadeSimpleMeshGLTest, ARunLeavesDepthTestAndViewportAndHandsOnTheTargetsItReceived)
{
    Build(RectangleMesh({-0.5f, -0.5f, 0.5f, 0.5f, -0.5f}, 0), false, ShadeSize / 2);
    glDisable(GL_DEPTH_TEST);
    glViewport(1, 2, 3, 4);
    const DrawingState before = DrawingState::Now();
    Run();

    DrawingState expected = before;
    expected.depthTest = true;
    expected.viewport = {0, 0, ShadeSize, ShadeSize};
    EXPECT_EQ(expected, DrawingState::Now());
    GLint indexBuffer = -1;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &indexBuffer);
    EXPECT_EQ(0, indexBuffer);
    EXPECT_TRUE(OutputsHandedOn());
    // The 16 x 16 colour target was drawn into where the rectangle lies.
    const std::vector<float> colours = ReadTexture2D(m_pColour->m_Value.m_uiID);
    EXPECT_NE(Background[2], colours[4 * (8 * 16 + 8) + 2]);
}

// An empty mesh gives no buffers and no groups: nothing is drawn, yet the framebuffer is set up
// and tested and the outputs are handed on.
TEST_F(ShadeSimpleMeshGLTest, AnEmptyMeshDrawsNothingYetTestsTheFramebufferAndHandsOnTheTargets)
{
    Build(EmptyMesh());
    Run();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    EXPECT_TRUE(TargetsUntouched());
    EXPECT_TRUE(OutputsHandedOn());
    ExpectAnIncompleteFrameBufferThrows();
}

// A material whose faces are neither triangles nor quads has a group without indices (smallest
// index above the largest); drawing it would be an invalid range in every run.
TEST_F(ShadeSimpleMeshGLTest, AGroupWithoutIndicesIsPassedOver)
{
    const Scene& scene = Scenes.front();
    Ulvo::GFX::Mesh mesh = scene.Mesh();
    mesh.vMaterials.push_back(LitMaterial());
    Ulvo::GFX::MeshFace line;
    line.iMaterial = 1;
    line.vIndices = {0, 1};
    mesh.vGroups.back().vFaces.push_back(line);
    Build(mesh, scene.throughWorld);
    Feed(scene);
    Run();
    const auto& groups = *DataAt<std::vector<Ulvo::OpenGL::SimpleMaterialGroup>>(*m_Mesh.filter, "MaterialGroups");
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ(0u, groups[1].m_uiIndexCount);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    EXPECT_EQ(0, WrongPixels(scene));
}

// Groups that name indices while the index buffer is named 0 (from another mesh, or none): a draw
// would read indices from client memory at address 0.
TEST_F(ShadeSimpleMeshGLTest, AnIndexBufferNamedZeroDrawsNothing)
{
    Build(Scenes.front().Mesh(), true, ShadeSize, false);
    Feed(Scenes.front());
    Run();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    EXPECT_TRUE(TargetsUntouched());
    EXPECT_TRUE(OutputsHandedOn());
}

TEST_F(ShadeSimpleMeshGLTest, ASingularWorldOrViewMatrixThrowsBeforeAnythingIsBound)
{
    for (const char* singular : {"World-Matrix", "View-Matrix"})
    {
        SCOPED_TRACE(singular);
        Build(Scenes.front().Mesh(), true);
        Feed(Scenes.front());
        (std::string(singular) == "World-Matrix" ? m_pWorld : m_pView)->m_Value = Matrix44f();
        glViewport(1, 2, 3, 4);
        const DrawingState before = DrawingState::Now();
        EXPECT_EQ("Matrix is singular", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
        EXPECT_EQ(before, DrawingState::Now());
        EXPECT_TRUE(Added(m_FrameBuffers, LivingNames(glIsFramebuffer)).empty()) << "the framebuffer was bound";
        EXPECT_TRUE(TargetsUntouched());
        NextCase();
    }
}

// A required input that carries nothing (its producer delivered nothing) leaves the run undone.
TEST_F(ShadeSimpleMeshGLTest, ARequiredInputWithoutDataDoesNothing)
{
    const std::vector<std::string> inputs = {"View-Matrix", "Projection-Matrix", "Light Source", "Target Depth",
                                             "mesh buffers"};
    for (const std::string& input : inputs)
    {
        SCOPED_TRACE(input);
        Build(Scenes.front().Mesh(), true);
        Feed(Scenes.front());
        if (input == "View-Matrix")
            m_pView->m_pHandOn = nullptr;
        else if (input == "Projection-Matrix")
            m_pProjection->m_pHandOn = nullptr;
        else if (input == "Light Source")
            m_pLight->m_pHandOn = nullptr;
        else if (input == "Target Depth")
            m_pDepth->m_pHandOn = nullptr;
        else
            m_Mesh.source->m_pHandOn = nullptr;
        ExpectARunDoesNothing();
        NextCase();
    }
}

TEST_F(ShadeSimpleMeshGLTest, SurvivesABlueprintSaveLoadAndRun)
{
    const Scene& scene = Scenes[1];
    Build(scene);
    const std::vector<std::string> ports = PortNames(*m_pFilter);

    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "ShaderHelper", "hMatWorldIn", "hMatViewIn",
                                        "hMatProjIn", "hInLight", "hTextureDepthIn", "hIndicesIn", "hMaterialsIn",
                                        "hMaterialGroupIn", "hDepthOut"}),
              SavedKeys(document, "OpenGL.Shade.SimpleMesh"));

    FindFilterAndTargets("OpenGL.Shade.SimpleMesh");
    EXPECT_EQ(ports, PortNames(*m_pFilter));
    m_Mesh.filter = FilterOfType("OpenGL.MeshToBuffer");
    m_Mesh.source = Neighbour<MeshSource>(*m_Mesh.filter, "Mesh");
    m_Mesh.source->m_Value = scene.Mesh();
    m_pView = Neighbour<MatrixSource>(*m_pFilter, "View-Matrix");
    m_pProjection = Neighbour<MatrixSource>(*m_pFilter, "Projection-Matrix");
    m_pLight = Neighbour<LightSourceSource>(*m_pFilter, "Light Source");
    m_pWorld = nullptr;
    Feed(scene);
    ClearTargets();
    Run();
    EXPECT_EQ(0, WrongPixels(scene));
    EXPECT_TRUE(OutputsHandedOn());
}

TEST_F(ShadeSimpleMeshGLTest, ResetAndDestructionDeleteTheFramebufferAndTheProgram)
{
    Build(Scenes.front());
    ExpectResetAndDestructionDeleteTheFilterObjects([this] {
        ClearTargets();
        Run();
        EXPECT_EQ(0, WrongPixels(Scenes.front()));
    });
}
} // namespace

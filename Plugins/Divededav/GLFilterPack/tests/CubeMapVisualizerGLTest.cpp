// The cube-map visualizer on the real driver: a sphere showing each face's colour where its normal
// points, which fragments face the camera through a placed world and a turned view, the camera
// position it sets, the incoming sampler, index counts, an index buffer named 0, failures, a
// blueprint round trip and its GL objects' lifetime.
#include "Plugins/Divededav/GLFilterPack/tests/support/ClipSpaceReference.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/DrawingFilterTestSupport.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::Matrix44f;

using CubeSource = SourceFilterT<Ulvo::OpenGL::TextureObjectCube>;

constexpr int CubeSize = 32;
constexpr float CubeHalf = 1.25f;
const char* const CubeMapType = "OpenGL.CubeMapVisualizer";

// Level 0 of face f (+X, -X, +Y, -Y, +Z, -Z): FaceColour(f); level 1: half of it.
std::array<float, 4> FaceColour(int face, float scale = 1)
{
    const float colours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    return {colours[face][0] * scale, colours[face][1] * scale, colours[face][2] * scale, 1};
}

// The face a direction picks: the axis of its largest component and that component's sign.
int FaceOf(const std::array<double, 3>& d)
{
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(d[a]) > std::fabs(d[axis]))
            axis = a;
    return 2 * axis + (d[axis] < 0 ? 1 : 0);
}

class CubeMapVisualizerGLTest : public DrawingFilterGLTest
{
protected:
    void SetUp() override
    {
        DrawingFilterGLTest::SetUp();
        Registry().RegisterFilter("Test.Source.TextureCube", FactoryOf<CubeSource>());
    }
    void TearDown() override
    {
        glDeleteTextures(1, &m_CubeMap);
        DrawingFilterGLTest::TearDown();
    }

    // A unit sphere of 32 x 64 quads (normals = positions) at the origin, seen from (0, 0, 3)
    // through an orthographic projection, and a cube map of 2 x 2 texels per face (the one the
    // cube loader hands on, when one is given).
    void Build(const Matrix44f& view = Translation(0, 0, -3), Filter* cubeLoader = nullptr)
    {
        std::vector<float> positions;
        std::vector<GLuint> indices;
        const int rings = 32, sectors = 64;
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= sectors; ++s)
            {
                const double theta = M_PI * r / rings, phi = 2 * M_PI * s / sectors;
                positions.insert(positions.end(), {static_cast<float>(std::sin(theta) * std::cos(phi)),
                                                   static_cast<float>(std::cos(theta)),
                                                   static_cast<float>(std::sin(theta) * std::sin(phi))});
            }
        for (GLuint r = 0; r < rings; ++r)
            for (GLuint s = 0; s < sectors; ++s)
            {
                const GLuint a = r * (sectors + 1) + s, b = a + sectors + 1;
                indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        BuildMesh(positions, positions, indices, view, cubeLoader);
    }

    // The mesh seen through the view and the orthographic projection, with the cube map.
    void BuildMesh(const std::vector<float>& positions, const std::vector<float>& normals,
                   const std::vector<GLuint>& indices, const Matrix44f& view, Filter* cubeLoader = nullptr)
    {
        m_pFilter = Add(CubeMapType);
        Source<BufferSource>("Test.Source.Buffer", "Positions")->m_Value.m_uiID = MakeBuffer(positions);
        Source<BufferSource>("Test.Source.Buffer", "Normals")->m_Value.m_uiID = MakeBuffer(normals);
        std::vector<float> indexFloats(indices.size());
        std::memcpy(indexFloats.data(), indices.data(), indices.size() * 4);
        m_pIndices = Source<BufferSource>("Test.Source.Buffer", "IndexBuffer");
        m_pIndices->m_Value.m_uiID = MakeBuffer(indexFloats);
        Source<MatrixSource>("Test.Source.Matrix44f", "View-Matrix")->m_Value = view;
        Source<MatrixSource>("Test.Source.Matrix44f", "Projection-Matrix")->m_Value =
            Orthographic(-CubeHalf, CubeHalf, -CubeHalf, CubeHalf, 0.5f, 10);

        if (cubeLoader)
        {
            Connect(*cubeLoader, "Cubemap", *m_pFilter, "Cube Map");
            return AddTargets(CubeSize, CubeSize);
        }
        if (m_CubeMap == 0)
            glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &m_CubeMap);
        else
            return Attach();
        FillCubeMap();
        Attach();
    }

    void FillCubeMap()
    {
        glTextureStorage2D(m_CubeMap, 2, GL_RGBA32F, 2, 2);
        for (int face = 0; face < 6; ++face)
            for (int level = 0; level < 2; ++level)
            {
                const std::array<float, 4> colour = FaceColour(face, level == 0 ? 1.0f : 0.5f);
                std::vector<float> texels;
                for (int t = 0; t < (level == 0 ? 4 : 1); ++t)
                    texels.insert(texels.end(), colour.begin(), colour.end());
                const int side = level == 0 ? 2 : 1;
                glTextureSubImage3D(m_CubeMap, level, 0, 0, face, side, side, 1, GL_RGBA, GL_FLOAT, texels.data());
            }
    }

    void Attach()
    {
        m_pCube = Source<CubeSource>("Test.Source.TextureCube", "Cube Map");
        m_pCube->m_Value.m_uiID = m_CubeMap;
        AddTargets(CubeSize, CubeSize);
    }

    // Every pixel whose centre lies well inside the sphere's outline and away from a face border
    // shows the colour of the face its normal points at (scaled); those outside keep the
    // background. Near the outline the fragment stage discards what faces away from the camera
    // point (0, 0, 3), which an orthographic view still shows: that band is not checked.
    void ExpectFaces(float scale)
    {
        const std::vector<float> texels = ReadTexture2D(m_pColour->m_Value.m_uiID);
        int checked = 0;
        for (int y = 0; y < CubeSize; ++y)
            for (int x = 0; x < CubeSize; ++x)
            {
                const double px = ((x + 0.5) / (CubeSize / 2) - 1) * CubeHalf, py = ((y + 0.5) / (CubeSize / 2) - 1) * CubeHalf;
                const double rr = px * px + py * py;
                const float* texel = &texels[4u * static_cast<size_t>(y * CubeSize + x)];
                if (rr > 1.02)
                {
                    EXPECT_TRUE(std::equal(Background.begin(), Background.end(), texel)) << x << " " << y;
                    continue;
                }
                const std::array<double, 3> n = {px, py, std::sqrt(std::max(0.0, 1 - rr))};
                std::array<double, 3> sorted = {std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])};
                std::sort(sorted.begin(), sorted.end());
                if (rr > 0.85 || sorted[2] - sorted[1] < 0.1)
                    continue;
                const std::array<float, 4> expected = FaceColour(FaceOf(n), scale);
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(expected[c], texel[c], 1e-5) << x << " " << y << " channel " << c;
                ++checked;
            }
        EXPECT_LT(200, checked);
    }

    std::shared_ptr<CubeSource> m_pCube;
    std::shared_ptr<BufferSource> m_pIndices;
    GLuint m_CubeMap = 0;
};

TEST_F(CubeMapVisualizerGLTest, EachFacesColourShowsWhereTheNormalPointsAtIt)
{
    Build();
    Run();
    EXPECT_TRUE(SaveTexturePng(m_pColour->m_Value.m_uiID, "CubeMapVisualizer"));
    ExpectFaces(1);
    EXPECT_TRUE(OutputsHandedOn());
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(0, DrawingState::Now().frameBuffer);
}

// An incoming sampler that starts at level 1 replaces the filter's own: the level-1 colours.
TEST_F(CubeMapVisualizerGLTest, TheIncomingSamplerReplacesTheOwnOne)
{
    Build();
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, 1.0f);
    Source<GLuintSource>("Test.Source.GLuint", "Sampler State")->m_Value = sampler;
    Run();
    ExpectFaces(0.5f);
    glBindSampler(0, 0);
    glDeleteSamplers(1, &sampler);
}

// "Mutable" on (the default) and "Create MipMaps" off: the loaded cube has level 0 alone and says
// so, so the visualizer's mip-mapping sampler shows every face and the face copy copies each one,
// without a GL error.
TEST_F(CubeMapVisualizerGLTest, ACubeLoadedWithoutMipMapsIsShownAndCopiedFaceByFace)
{
    UlvoTest::TestFiles files("ulvo-cube-visualizer");
    LoadReaderPlugins({"TgaImageReader"});
    std::shared_ptr<Filter> loader = Add("OpenGL.Texture.LoadCubeMapFromFile");
    UlvoTest::RecordingInstrumenter pane;
    loader->Instrument(pane);
    pane.Set("Create MipMaps", false);
    // Faces of 16 texels: the loader turns seamless filtering on, which blends the faces within half
    // a texel of their edges, well inside the band near the edges that ExpectFaces passes over.
    pane.Set("File name", files.Write("cross.tga", CrossTga(16)));
    Build(Translation(0, 0, -3), loader.get());

    std::shared_ptr<Filter> copy = Add("OpenGL.CubeMapFaceCopy");
    Connect(*loader, "Cubemap", *copy, "Texture In");
    std::shared_ptr<TextureSource2D> target = Add<TextureSource2D>("Test.Source.Texture2D");
    target->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA32F, 4, 4));
    Connect(*target, "Out", *copy, "Target Texture");
    std::shared_ptr<IntSource> face = Add<IntSource>("Test.Source.Int");
    Connect(*face, "Out", *copy, "Face Index");
    std::shared_ptr<TextureProbe2D> copied = Add<TextureProbe2D>("Test.Probe.Texture2D");
    Connect(*copy, "Resampled", *copied, "In");

    glGetError();
    for (int f = 0; f < 6; ++f)
    {
        SCOPED_TRACE("face " + std::to_string(f));
        face->m_Value = f;
        ClearTargets();
        Run();
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        if (f == 0)
            ExpectFaces(1);
        EXPECT_TRUE(copied->m_vSeen.back().m_bValid);
        const std::array<float, 4> expected = FaceColour(f);
        const std::vector<float> texels = ReadTexture2D(target->m_Value.m_uiID);
        ASSERT_EQ(64u, texels.size());
        for (size_t i = 0; i < texels.size(); ++i)
            ASSERT_EQ(expected[i % 4], texels[i]) << "texel " << i / 4 << " channel " << i % 4;
    }
}

// Two quads in the plane z = 0, seen from (0, 0, 3): the left one's normals point at the camera
// and show the +Z face; the right one's point away, and its fragments are discarded.
TEST_F(CubeMapVisualizerGLTest, FragmentsWhoseNormalFacesAwayFromTheCameraAreDiscarded)
{
    const std::vector<float> positions = {-1, -1, 0, 0, -1, 0, 0, 1, 0, -1, 1, 0,
                                          0, -1, 0, 1, -1, 0, 1, 1, 0, 0, 1, 0};
    const std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
    BuildMesh(positions, normals, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, Translation(0, 0, -3));
    Run();
    const std::vector<float> texels = ReadTexture2D(m_pColour->m_Value.m_uiID);
    int facing = 0, discarded = 0;
    for (int y = 0; y < CubeSize; ++y)
        for (int x = 0; x < CubeSize; ++x)
        {
            const double px = ((x + 0.5) / (CubeSize / 2) - 1) * CubeHalf, py = ((y + 0.5) / (CubeSize / 2) - 1) * CubeHalf;
            if (std::fabs(py) > 0.95 || std::fabs(px) > 0.95 || std::fabs(px) < 0.05)
                continue; // near an edge of a quad
            const float* texel = &texels[4u * static_cast<size_t>(y * CubeSize + x)];
            const std::array<float, 4> expected = px < 0 ? FaceColour(4) : Background;
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(expected[c], texel[c]) << x << " " << y << " channel " << c;
            ++(px < 0 ? facing : discarded);
        }
    EXPECT_LT(100, facing);
    EXPECT_LT(100, discarded);
}

// Two quads through a world matrix that scales, turns and moves them and a perspective from a
// turned view: in front, one whose normals lean far out of its plane, so that the camera sees the
// front of some of its fragments and the back of the others; behind it, one that faces the camera.
// Every pixel clear of an edge shows what the CPU finds there: the face of the world normal of the
// nearest fragment whose normal faces the camera, or the background where none does.
TEST_F(CubeMapVisualizerGLTest, FacingIsDecidedPerFragmentInWorldSpace)
{
    const Placement placement{{1.4, 0.9, 0.5}, Normalized({0.3, 1, 0.2}), 40, {-0.4, -0.5, 0.3}};
    const Vec3d eye = {0.8, 0.6, 4.0};
    const Matrix4d view = LookAtMatrix(eye, {0, 0, 0});
    const Matrix4d projection = PerspectiveMatrix(50, 1, 1, 10);
    // The quads, each with the normal of all its vertices.
    const std::pair<Parallelogram, Vec3d> quads[2] = {
        {{{0, 0, 0.3}, {1, 0, 0}, {0, 1, 0}}, Normalized({-0.123, -0.953, 0.278})},
        {{{0, 0, -1}, {1.5, 0, 0}, {0, 1.5, 0}}, {0, 0, 1}}};
    std::vector<float> positions, normals;
    std::vector<GLuint> indices;
    std::vector<Triangle> triangles;
    for (const auto& quad : quads)
    {
        const auto first = GLuint(positions.size() / 3);
        for (const Vec3d& corner : quad.first.Corners())
            for (size_t c = 0; c < 3; ++c)
            {
                positions.push_back(float(corner[c]));
                normals.push_back(float(quad.second[c]));
            }
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        for (const Triangle& triangle : quad.first.Triangles())
            triangles.push_back(triangle);
    }
    BuildMesh(positions, normals, indices, ToFloat(view));
    Neighbour<MatrixSource>(*m_pFilter, "Projection-Matrix")->m_Value = ToFloat(projection);
    Source<MatrixSource>("Test.Source.Matrix44f", "World-Matrix")->m_Value = ToFloat(placement.Matrix());
    Run();
    EXPECT_TRUE(SaveTexturePng(m_pColour->m_Value.m_uiID, "CubeMapVisualizerPlaced"));

    const std::vector<ClipTriangle> clip = ClipTriangles(projection * view * placement.Matrix(), triangles);
    const auto worldNormal = [&](size_t triangle) { return placement.Normal(quads[triangle / 2].second); };
    const KeptFragment facing = [&](size_t triangle, const ClipHit& hit) {
        const Vec3d world = placement.Point(WeightedPoint(triangles[triangle], hit));
        return Dot(worldNormal(triangle), Minus(eye, world)) >= 0;
    };
    // Which quad a window point shows (-1: none), and which it would show without the discard.
    const auto shown = [&](double x, double y) {
        const auto front = FrontAt(clip, x, y, CubeSize, CubeSize, facing);
        return front ? int(front->triangle / 2) : -1;
    };
    const auto covering = [&](double x, double y) {
        const auto front = FrontAt(clip, x, y, CubeSize, CubeSize);
        return front ? int(front->triangle / 2) : -1;
    };
    for (size_t t : {0u, 2u})
    {
        // Each quad's face stands clear of the others, so that float rounding cannot change it.
        Vec3d sorted = Normalized(worldNormal(t));
        for (double& c : sorted)
            c = std::fabs(c);
        std::sort(sorted.begin(), sorted.end());
        ASSERT_LT(0.1, sorted[2] - sorted[1]) << "quad " << t / 2;
    }
    ASSERT_NE(FaceOf(worldNormal(0)), FaceOf(worldNormal(2)));

    const std::vector<float> texels = ReadTexture2D(m_pColour->m_Value.m_uiID);
    int facingFront = 0, discardedFront = 0, background = 0;
    const auto both = [&](double x, double y) { return std::array<int, 2>{shown(x, y), covering(x, y)}; };
    ExpectClearPixels(CubeSize, CubeSize, both, [&](int x, int y, std::ostream& what) {
        const int quad = shown(x + 0.5, y + 0.5);
        facingFront += quad == 0;
        discardedFront += quad == 1 && covering(x + 0.5, y + 0.5) == 0;
        background += quad < 0;
        const std::array<float, 4> expected = quad < 0 ? Background : FaceColour(FaceOf(worldNormal(size_t(quad) * 2)));
        const float* texel = &texels[4u * size_t(y * CubeSize + x)];
        what << Listed(texel, 4) << ", expected " << Listed(expected.data(), 4) << " (quad " << quad << ")";
        return std::equal(expected.begin(), expected.end(), texel);
    });
    EXPECT_LT(40, facingFront);
    EXPECT_LT(40, discardedFront) << "the back quad shows where the front one faces away";
    EXPECT_LT(40, background);
}

TEST_F(CubeMapVisualizerGLTest, TheCameraPositionIsTheInverseViewsTranslation)
{
    for (const std::array<float, 3>& t : {std::array<float, 3>{0, 0, -3}, {1, -2, 3}, {0.5f, 4, -7}})
    {
        Build(Translation(t[0], t[1], t[2]));
        Run();
        const GLuint program = FilterProgram();
        float camera[3] = {9, 9, 9};
        glGetUniformfv(program, glGetUniformLocation(program, "CameraPosition"), camera);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(-t[i], camera[i], 1e-5) << i;
        NextCase();
        m_Programs = LivingNames(glIsProgram);
    }
}

// Index buffers of 10 and 22 bytes give 2 and 5 indices: no triangle, then one.
TEST_F(CubeMapVisualizerGLTest, TheIndexCountIsTheBufferSizeOverFourRoundedDown)
{
    for (const std::array<GLuint, 2>& c : {std::array<GLuint, 2>{10, 0}, {22, 1}})
    {
        Build();
        const GLuint indices[6] = {0, 1, 2, 3, 4, 5};
        glNamedBufferData(m_pIndices->m_Value.m_uiID, c[0], indices, GL_STATIC_DRAW);
        const GLuint64 primitives = UlvoTest::QueryResultOf(GL_PRIMITIVES_GENERATED, [&] { Run(); });
        EXPECT_EQ(c[1], primitives) << c[0];
        NextCase();
    }
}

TEST_F(CubeMapVisualizerGLTest, AnIndexBufferNamedZeroDrawsNothingAndStillHandsOnTheTargets)
{
    Build();
    m_pIndices->m_Value.m_uiID = 0;
    Run();
    EXPECT_TRUE(TargetsUntouched());
    EXPECT_TRUE(OutputsHandedOn());
    EXPECT_EQ(0, DrawingState::Now().frameBuffer);
}

TEST_F(CubeMapVisualizerGLTest, FailuresAndInputsWithoutData)
{
    Build();
    ExpectAnIncompleteFrameBufferThrows();
    NextCase();
    // A singular view matrix throws before anything is bound.
    Matrix44f zeros = Matrix44f::Identity();
    for (int i = 0; i < 16; ++i)
        zeros[i] = 0;
    Build(zeros);
    const DrawingState before = DrawingState::Now();
    EXPECT_EQ("Matrix is singular", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
    EXPECT_EQ(before, DrawingState::Now());
    NextCase();
    for (const char* input : {"IndexBuffer", "View-Matrix", "Projection-Matrix", "Target Depth", "Cube Map"})
    {
        SCOPED_TRACE(input);
        Build();
        const std::string name = input;
        if (name == "IndexBuffer")
            m_pIndices->m_pHandOn = nullptr;
        else if (name == "Target Depth")
            m_pDepth->m_pHandOn = nullptr;
        else if (name == "Cube Map")
            m_pCube->m_pHandOn = nullptr;
        else
            Neighbour<MatrixSource>(*m_pFilter, name)->m_pHandOn = nullptr;
        ExpectARunDoesNothing();
        NextCase();
    }
}

TEST_F(CubeMapVisualizerGLTest, SurvivesABlueprintRoundTripAndLeavesNoGLObjects)
{
    const std::set<GLuint> samplers = LivingNames(glIsSampler);
    Build();
    Run();
    // The sources' values are not stored: they are given again after the load.
    std::map<std::string, GLuint> buffers;
    for (const char* input : {"Positions", "Normals", "IndexBuffer"})
        buffers[input] = Neighbour<BufferSource>(*m_pFilter, input)->m_Value.m_uiID;
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "ShaderHelper", "hMatWorldIn", "hMatViewIn",
                                        "hMatProjIn", "hTextureCubeIn", "hTextureDepthIn", "hIndicesIn",
                                        "hSamplerState", "hDepthOut"}),
              SavedKeys(document, CubeMapType));
    FindFilterAndTargets(CubeMapType);
    for (const auto& entry : buffers)
        Neighbour<BufferSource>(*m_pFilter, entry.first)->m_Value.m_uiID = entry.second;
    Neighbour<MatrixSource>(*m_pFilter, "View-Matrix")->m_Value = Translation(0, 0, -3);
    Neighbour<MatrixSource>(*m_pFilter, "Projection-Matrix")->m_Value = Orthographic(-CubeHalf, CubeHalf, -CubeHalf, CubeHalf, 0.5f, 10);
    Neighbour<CubeSource>(*m_pFilter, "Cube Map")->m_Value.m_uiID = m_CubeMap;
    ExpectResetAndDestructionDeleteTheFilterObjects([&] {
        ClearTargets();
        Run();
        ExpectFaces(1);
    });
    EXPECT_EQ(samplers, LivingNames(glIsSampler));
}
} // namespace

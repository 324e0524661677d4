// The deferred geometry passes on the real driver: a textured quad drawn into the G-buffer and a
// depth target, against the CPU's rasterisation, depth, positions, normals and texels; the
// messages for broken buffers and the state a failed run leaves; which groups are drawn; the
// matrices and the camera position they write; their pane; and their GL objects and stored form.
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"
#include "GLRenderDevice/ProgramBuilder.h"
#include "support/ErrorText.h"
#include "support/RecordingInstrumenter.h"

#include <cmath>
#include <functional>
#include <set>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::OpenGL::SimpleMaterial;
using Ulvo::OpenGL::SimpleMaterialGroup;
using MaterialsSource = SourceFilterT<std::vector<SimpleMaterial>>;
using GroupsSource = SourceFilterT<std::vector<SimpleMaterialGroup>>;

constexpr int Size = 32;
constexpr const char* Deferred = "OpenGL.Render.Deferred";
constexpr const char* Chromo = "OpenGL.Render.DeferredChromo";

// The quad, in object space at z = -2, and the projection: x and y from -1 to 1 at the near plane
// 1, far plane 10, so that view-space x = 2 ndc.x at z = -2.
constexpr float X0 = -0.5f, X1 = 0.75f, Y0 = -0.25f, Y1 = 0.5f, Z = -2.0f;
constexpr double Near = 1.0, Far = 10.0;

// The diffuse texture's four texels (row 0 first), as bytes.
const std::array<std::array<float, 4>, 4> Texels = {{{{1.0f, 0.0f, 0.0f, 1.0f}},
                                                     {{0.0f, 1.0f, 0.0f, 1.0f}},
                                                     {{0.0f, 0.0f, 1.0f, 1.0f}},
                                                     {{1.0f, 1.0f, 1.0f, 1.0f}}}};

// The view-space point seen through the centre of pixel (i, j) on the plane z = Z.
Vec3d PointAt(int i, int j)
{
    const double ndcX = (i + 0.5) / Size * 2.0 - 1.0;
    const double ndcY = (j + 0.5) / Size * 2.0 - 1.0;
    return {ndcX * -Z / Near, ndcY * -Z / Near, Z};
}

bool Covered(int i, int j)
{
    const Vec3d p = PointAt(i, j);
    return p[0] > X0 && p[0] < X1 && p[1] > Y0 && p[1] < Y1;
}

class DeferredRendererGLTest : public GLFilterPackGLTest
{
protected:
    void SetUp() override
    {
        GLFilterPackGLTest::SetUp();
        Registry().RegisterFilter("Test.Source.Materials", FactoryOf<MaterialsSource>());
        Registry().RegisterFilter("Test.Source.MaterialGroups", FactoryOf<GroupsSource>());
    }
    void TearDown() override
    {
        for (GLuint buffer : m_vBuffers)
            glDeleteBuffers(1, &buffer);
        for (GLuint sampler : m_vSamplers)
            glDeleteSamplers(1, &sampler);
        GLFilterPackGLTest::TearDown();
    }

    GLuint MakeBuffer(const void* data, size_t bytes)
    {
        GLuint buffer = 0;
        glCreateBuffers(1, &buffer);
        glNamedBufferData(buffer, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
        m_vBuffers.push_back(buffer);
        return buffer;
    }

    template <typename S>
    std::shared_ptr<S> Source(const std::string& type, const std::string& input)
    {
        std::shared_ptr<S> source = Add<S>(type);
        Connect(*source, "Out", *m_pFilter, input);
        return source;
    }

    // The filter of the type fed with the quad (one group, material 0 with the 2x2 "Diffuse"
    // texture), a perspective, a DEPTH_COMPONENT32F depth target cleared to 1 and RGBA32F
    // position and normal and RGBA8 colour surfaces cleared to a background; probes at the outputs.
    void Build(const char* type)
    {
        BuildMesh(type);
        AddTargets(type);
    }

    // The filter with the quad's buffers, the matrices, the material and the group.
    void BuildMesh(const char* type)
    {
        m_pFilter = Add(type);
        const float positions[] = {X0, Y0, Z, X1, Y0, Z, X1, Y1, Z, X0, Y1, Z};
        const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
        const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
        const GLuint indices[] = {0, 1, 2, 0, 2, 3};
        m_Buffers = {Source<BufferSource>("Test.Source.Buffer", "Positions"),
                     Source<BufferSource>("Test.Source.Buffer", "Normals"),
                     Source<BufferSource>("Test.Source.Buffer", "TexCoords"),
                     Source<BufferSource>("Test.Source.Buffer", "IndexBuffer")};
        m_Buffers[0]->m_Value.m_uiID = MakeBuffer(positions, sizeof(positions));
        m_Buffers[1]->m_Value.m_uiID = MakeBuffer(normals, sizeof(normals));
        m_Buffers[2]->m_Value.m_uiID = MakeBuffer(uvs, sizeof(uvs));
        m_Buffers[3]->m_Value.m_uiID = MakeBuffer(indices, sizeof(indices));
        m_pView = Source<MatrixSource>("Test.Source.Matrix44f", "View-Matrix");
        m_pView->m_Value = Ulvo::Matrix44f::Identity();
        m_pProjection = Source<MatrixSource>("Test.Source.Matrix44f", "Projection-Matrix");
        m_pProjection->m_Value = Frustum(-1.0f, 1.0f, -1.0f, 1.0f, float(Near), float(Far));

        std::vector<float> diffuse;
        for (const auto& texel : Texels)
            diffuse.insert(diffuse.end(), texel.begin(), texel.end());
        m_pDiffuse = std::make_shared<Ulvo::OpenGL::TextureObject2D>();
        m_pDiffuse->m_uiID = Keep(MakeTexture2D(GL_RGBA8, 2, 2, diffuse));
        SimpleMaterial material;
        material.m_Textures = {{nullptr, "Bump"}, {m_pDiffuse, "Diffuse"}};
        m_pMaterials = Source<MaterialsSource>("Test.Source.Materials", "Materials");
        m_pMaterials->m_Value = {material};
        SimpleMaterialGroup group;
        group.m_iMaterialIndex = 0;
        group.m_uiIndexCount = 6;
        group.m_uiMaxIndex = 3;
        m_pGroups = Source<GroupsSource>("Test.Source.MaterialGroups", "MaterialGroups");
        m_pGroups->m_Value = {group};
    }

    // Texture sources at the depth target and the surfaces, cleared, and probes at the outputs.
    void AddTargets(const char* type)
    {

        m_pDepth = Source<TextureSource2D>("Test.Source.Texture2D", "Depth Target");
        m_pDepth->m_Value.m_uiID = Keep(MakeTexture2D(GL_DEPTH_COMPONENT32F, Size, Size));
        const std::vector<std::pair<const char*, GLenum>> surfaces = {
            {"Position", GL_RGBA32F}, {"Normal", GL_RGBA32F}, {"Color", GL_RGBA8}};
        m_Surfaces.clear();
        m_Probes.clear();
        for (const auto& surface : surfaces)
        {
            m_Surfaces.push_back(Source<TextureSource2D>("Test.Source.Texture2D", std::string(surface.first) + "-Target"));
            m_Surfaces.back()->m_Value.m_uiID = Keep(MakeTexture2D(surface.second, Size, Size));
            m_Probes.push_back(Add<TextureProbe2D>("Test.Probe.Texture2D"));
            Connect(*m_pFilter, surface.first, *m_Probes.back(), "In");
        }
        if (type == std::string(Chromo))
            Source<TextureSource2D>("Test.Source.Texture2D", "Distance-Target")->m_Value.m_uiID =
                Keep(MakeTexture2D(GL_RGBA32F, Size, Size));
        m_pDepthProbe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*m_pFilter, "Depth", *m_pDepthProbe, "In");
        ClearTargets();
    }

    void ClearTargets()
    {
        const float far = 1.0f;
        glClearTexImage(m_pDepth->m_Value.m_uiID, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
        const float background[4] = {0.25f, 0.5f, 0.75f, 0.5f};
        for (const auto& surface : m_Surfaces)
            glClearTexImage(surface->m_Value.m_uiID, 0, GL_RGBA, GL_FLOAT, background);
    }

    // Saves the blueprint into the document and loads it again, then finds the filter, its sources
    // and probes in the loaded graph and gives the sources the values they had.
    void SaveLoadAndFindAgain(const char* type, TiXmlDocument& document)
    {
        std::vector<GLuint> buffers;
        for (const auto& buffer : m_Buffers)
            buffers.push_back(buffer->m_Value.m_uiID);
        const Ulvo::Matrix44f view = m_pView->m_Value;
        const Ulvo::Matrix44f projection = m_pProjection->m_Value;
        const std::vector<SimpleMaterial> materials = m_pMaterials->m_Value;
        const std::vector<SimpleMaterialGroup> groups = m_pGroups->m_Value;
        const GLuint depth = m_pDepth->m_Value.m_uiID;
        std::vector<GLuint> surfaces;
        for (const auto& surface : m_Surfaces)
            surfaces.push_back(surface->m_Value.m_uiID);
        const GLuint distance =
            type == std::string(Chromo) ? Neighbour<TextureSource2D>(*m_pFilter, "Distance-Target")->m_Value.m_uiID : 0;

        m_pFilter.reset();
        SaveAndLoad(document);
        m_pFilter = FilterOfType(type);
        const char* bufferPorts[] = {"Positions", "Normals", "TexCoords", "IndexBuffer"};
        for (size_t k = 0; k < m_Buffers.size(); ++k)
        {
            m_Buffers[k] = Neighbour<BufferSource>(*m_pFilter, bufferPorts[k]);
            m_Buffers[k]->m_Value.m_uiID = buffers[k];
        }
        m_pView = Neighbour<MatrixSource>(*m_pFilter, "View-Matrix");
        m_pView->m_Value = view;
        m_pProjection = Neighbour<MatrixSource>(*m_pFilter, "Projection-Matrix");
        m_pProjection->m_Value = projection;
        m_pMaterials = Neighbour<MaterialsSource>(*m_pFilter, "Materials");
        m_pMaterials->m_Value = materials;
        m_pGroups = Neighbour<GroupsSource>(*m_pFilter, "MaterialGroups");
        m_pGroups->m_Value = groups;
        m_pDepth = Neighbour<TextureSource2D>(*m_pFilter, "Depth Target");
        m_pDepth->m_Value.m_uiID = depth;
        m_pDepthProbe = Neighbour<TextureProbe2D>(*m_pFilter, "Depth");
        const char* surfacePorts[] = {"Position", "Normal", "Color"};
        for (size_t k = 0; k < m_Surfaces.size(); ++k)
        {
            m_Surfaces[k] = Neighbour<TextureSource2D>(*m_pFilter, std::string(surfacePorts[k]) + "-Target");
            m_Surfaces[k]->m_Value.m_uiID = surfaces[k];
            m_Probes[k] = Neighbour<TextureProbe2D>(*m_pFilter, surfacePorts[k], true);
        }
        if (distance)
            Neighbour<TextureSource2D>(*m_pFilter, "Distance-Target")->m_Value.m_uiID = distance;
    }

    bool TargetsUntouched() const
    {
        for (float depth : ReadDepth2D(m_pDepth->m_Value.m_uiID))
            if (depth != 1.0f)
                return false;
        return true;
    }

    // Whether the last run handed every target object it received on, valid.
    bool OutputsHandedOn() const
    {
        auto handedOn = [](const TextureProbe2D& probe, const TextureSource2D& source)
        {
            return !probe.m_vSeen.empty() && probe.m_vSeen.back().m_pData == &source.m_Value &&
                   probe.m_vSeen.back().m_bValid;
        };
        bool all = handedOn(*m_pDepthProbe, *m_pDepth);
        for (size_t k = 0; k < m_Surfaces.size(); ++k)
            all = all && handedOn(*m_Probes[k], *m_Surfaces[k]);
        return all;
    }

    GLuint MakeSampler(GLint filter)
    {
        GLuint sampler = 0;
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        m_vSamplers.push_back(sampler);
        return sampler;
    }

    // The run's pictures against the CPU: coverage and depth, position, normal and colour, the
    // colour of a texel from the texture coordinate through the expected filter.
    void ExpectTheQuad(const std::function<std::array<float, 4>(double u, double v)>& colourAt, float colourTolerance)
    {
        ExpectTheQuadIn({m_pDepth->m_Value.m_uiID, m_Surfaces[0]->m_Value.m_uiID, m_Surfaces[1]->m_Value.m_uiID,
                         m_Surfaces[2]->m_Value.m_uiID},
                        colourAt, colourTolerance);
    }
    // The same in the depth, position, normal and colour textures given.
    static void ExpectTheQuadIn(const std::array<GLuint, 4>& targets,
                                const std::function<std::array<float, 4>(double u, double v)>& colourAt,
                                float colourTolerance)
    {
        const std::vector<float> depths = ReadDepth2D(targets[0]);
        const std::vector<float> positions = ReadTexture2D(targets[1]);
        const std::vector<float> normals = ReadTexture2D(targets[2]);
        const std::vector<float> colours = ReadTexture2D(targets[3]);
        const double expectedDepth = ((Far + Near) / (Far - Near) + 2.0 * Far * Near / ((Far - Near) * Z)) * 0.5 + 0.5;
        int wrong = 0;
        auto check = [&wrong](bool good, int i, int j, const char* what)
        {
            if (!good && ++wrong <= 8)
                ADD_FAILURE() << what << " at (" << i << ", " << j << ")";
        };
        for (int j = 0; j < Size; ++j)
            for (int i = 0; i < Size; ++i)
            {
                const size_t at = static_cast<size_t>(j * Size + i);
                if (!Covered(i, j))
                {
                    check(depths[at] == 1.0f && positions[at * 4] == 0.25f, i, j, "untouched background");
                    continue;
                }
                const Vec3d p = PointAt(i, j);
                check(std::fabs(depths[at] - expectedDepth) <= 1e-5, i, j, "depth");
                for (size_t c = 0; c < 3; ++c)
                {
                    check(std::fabs(positions[at * 4 + c] - p[c]) <= 1e-4, i, j, "position");
                    check(std::fabs(normals[at * 4 + c] - (c == 2 ? 1.0 : 0.0)) <= 1e-4, i, j, "normal");
                }
                check(positions[at * 4 + 3] == 1.0f, i, j, "position w");
                const std::array<float, 4> colour = colourAt((p[0] - X0) / (X1 - X0), (p[1] - Y0) / (Y1 - Y0));
                for (size_t c = 0; c < 4; ++c)
                    check(std::fabs(colours[at * 4 + c] - colour[c]) <= colourTolerance, i, j, "colour");
            }
        EXPECT_EQ(0, wrong);
    }

    std::shared_ptr<Filter> m_pFilter;
    std::vector<std::shared_ptr<BufferSource>> m_Buffers;
    std::shared_ptr<MatrixSource> m_pView;
    std::shared_ptr<MatrixSource> m_pProjection;
    std::shared_ptr<Ulvo::OpenGL::TextureObject2D> m_pDiffuse;
    std::shared_ptr<MaterialsSource> m_pMaterials;
    std::shared_ptr<GroupsSource> m_pGroups;
    std::shared_ptr<TextureSource2D> m_pDepth;
    std::vector<std::shared_ptr<TextureSource2D>> m_Surfaces;
    std::vector<std::shared_ptr<TextureProbe2D>> m_Probes;
    std::shared_ptr<TextureProbe2D> m_pDepthProbe;

private:
    std::vector<GLuint> m_vBuffers;
    std::vector<GLuint> m_vSamplers;
};

// The 2x2 texture's texel nearest to (u, v), and its bilinear filtering repeating at the edges.
std::array<float, 4> Nearest(double u, double v)
{
    return Texels[static_cast<size_t>(std::floor(v * 2.0) * 2 + std::floor(u * 2.0))];
}
std::array<float, 4> Bilinear(double u, double v)
{
    const double x = u * 2.0 - 0.5;
    const double y = v * 2.0 - 0.5;
    const double x0 = std::floor(x);
    const double y0 = std::floor(y);
    const double fx = x - x0;
    const double fy = y - y0;
    auto texel = [](double i, double j) { return Texels[static_cast<size_t>((int(j) & 1) * 2 + (int(i) & 1))]; };
    std::array<float, 4> result{};
    for (size_t c = 0; c < 4; ++c)
        result[c] = static_cast<float>((texel(x0, y0)[c] * (1 - fx) + texel(x0 + 1, y0)[c] * fx) * (1 - fy) +
                                       (texel(x0, y0 + 1)[c] * (1 - fx) + texel(x0 + 1, y0 + 1)[c] * fx) * fy);
    return result;
}

TEST_F(DeferredRendererGLTest, ATexturedQuadFillsTheGeometryBufferAsTheCpuComputes)
{
    // The pass tests with whatever depth function is current: here the default one.
    GLint previousDepthFunction = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &previousDepthFunction);
    glDepthFunc(GL_LESS);
    for (const char* type : {Deferred, Chromo})
        for (const bool nearest : {true, false})
        {
            SCOPED_TRACE(std::string(type) + (nearest ? ", GL_NEAREST sampler connected" : ", the default sampler"));
            m_pFilter.reset();
            m_pBlueprint = NewBlueprint();
            Build(type);
            if (nearest)
                Source<GLuintSource>("Test.Source.GLuint", "SamplerState")->m_Value = MakeSampler(GL_NEAREST);
            Run();
            ASSERT_TRUE(OutputsHandedOn());
            if (nearest)
                ExpectTheQuad(Nearest, 0.0f);
            else
                ExpectTheQuad(Bilinear, 2.0f / 255.0f);
            if (nearest && type == std::string(Deferred))
                SaveTexturePng(m_Surfaces[2]->m_Value.m_uiID, "DeferredColor");

            // A second run without clearing the depth: with the default depth function nothing is
            // nearer, so the surfaces keep what a test writes into them in between.
            const float marker[4] = {0.125f, 0.25f, 0.375f, 0.5f};
            glClearTexImage(m_Surfaces[0]->m_Value.m_uiID, 0, GL_RGBA, GL_FLOAT, marker);
            Run();
            const std::vector<float> kept = ReadTexture2D(m_Surfaces[0]->m_Value.m_uiID);
            int redrawn = 0;
            for (size_t k = 0; k < kept.size(); ++k)
                redrawn += kept[k] != marker[k % 4];
            EXPECT_EQ(0, redrawn) << "fragments not nearer are discarded";
        }
    glDepthFunc(static_cast<GLenum>(previousDepthFunction));
}

TEST_F(DeferredRendererGLTest, EveryBrokenBufferOrTargetHasItsMessageAndTheRunLeavesNothingBoundOrAttached)
{
    const struct
    {
        size_t buffer; // Positions, Normals, TexCoords, IndexBuffer; 4: the depth target
        bool empty;    // a buffer without data, else the name 0
        const char* message;
    } cases[] = {
        {0, false, "Positions: Invalid OpenGL Buffer (is zero)"},
        {0, true, "Position Buffer is empty"},
        {1, false, "Normals: Invalid OpenGL Buffer (is zero)"},
        {1, true, "Normal Buffer is empty"},
        {2, false, "Texture Coordinates: Invalid OpenGL Buffer (is zero)"},
        {2, true, "TexCoord Buffer is empty"},
        {3, false, "IndexBuffer: Invalid OpenGL Buffer (is zero)"},
        {3, true, "Index Buffer is empty"},
        {4, false, "OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )"},
    };
    for (const char* type : {Deferred, Chromo})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(type) + ": " + c.message);
            m_pFilter.reset();
            m_pBlueprint = NewBlueprint();
            Build(type);
            if (c.buffer < m_Buffers.size())
                m_Buffers[c.buffer]->m_Value.m_uiID = c.empty ? MakeBuffer(nullptr, 0) : 0;
            else // a colour format as the depth target
                m_pDepth->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA32F, Size, Size));
            EXPECT_EQ(c.message, UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
            GLint frameBuffer = -1;
            GLint program = -1;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            EXPECT_EQ(0, frameBuffer);
            EXPECT_EQ(0, program);
            for (GLuint attribute : {0u, 1u, 2u})
            {
                GLint enabled = -1;
                glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
                EXPECT_EQ(0, enabled) << "attribute " << attribute;
            }
            if (c.buffer < m_Buffers.size())
            {
                EXPECT_TRUE(TargetsUntouched());
            }
            GLint attached = -1;
            for (GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2, GL_DEPTH_ATTACHMENT})
            {
                const std::set<GLuint> frameBuffers = LivingNames(glIsFramebuffer);
                for (GLuint name : frameBuffers)
                {
                    glGetNamedFramebufferAttachmentParameteriv(name, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                               &attached);
                    EXPECT_EQ(0, attached) << "framebuffer " << name << " attachment " << attachment;
                }
            }
        }
}

TEST_F(DeferredRendererGLTest, OnlyGroupsWithAMaterialAndADiffuseTextureAreDrawn)
{
    using Materials = std::vector<SimpleMaterial>;
    using Groups = std::vector<SimpleMaterialGroup>;
    const struct
    {
        const char* name;
        std::function<void(Materials&, Groups&)> spoil;
    } cases[] = {
        {"material -1", [](Materials&, Groups& groups) { groups[0].m_iMaterialIndex = -1; }},
        {"material equal to the count", [](Materials&, Groups& groups) { groups[0].m_iMaterialIndex = 1; }},
        {"no \"Diffuse\" entry", [](Materials& materials, Groups&) { materials[0].m_Textures.pop_back(); }},
        {"a \"Diffuse\" entry whose image failed",
         [](Materials& materials, Groups&) { materials[0].m_Textures.back().first.reset(); }},
        {"no groups", [](Materials&, Groups& groups) { groups.clear(); }},
        {"a group without indices", [](Materials&, Groups& groups) { groups[0].m_uiIndexCount = 0; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        Build(Deferred);
        c.spoil(m_pMaterials->m_Value, m_pGroups->m_Value);
        Run();
        EXPECT_TRUE(TargetsUntouched());
        EXPECT_TRUE(OutputsHandedOn()) << "the pass runs completely";
        GLint frameBuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
        EXPECT_EQ(0, frameBuffer);
    }
}

TEST_F(DeferredRendererGLTest, TheMatricesAndTheObjectSpaceCameraReachTheirLocations)
{
    using Ulvo::Matrix44f;
    const struct
    {
        const char* name;
        bool world; // connected
        Matrix44f worldMatrix;
        Matrix44f view;
        float normalScale;     // the normal matrix is this times the identity
        std::array<float, 3> camera;
    } cases[] = {
        {"no world, identity view", false, Matrix44f::Identity(), Matrix44f::Identity(), 1.0f, {0, 0, 0}},
        {"view translating by (1, -2, 3)", false, Matrix44f::Identity(), Translation(1, -2, 3), 1.0f, {-1, 2, -3}},
        {"world translating", true, Translation(4, 5, 6), Matrix44f::Identity(), 1.0f, {-4, -5, -6}},
        {"world scaled by 2", true, Scaling(2, 2, 2), Matrix44f::Identity(), 0.5f, {0, 0, 0}},
        {"world scaled by 2, view translating by (0, 0, -10)", true, Scaling(2, 2, 2), Translation(0, 0, -10), 0.5f,
         {0, 0, 5}},
    };
    for (const char* type : {Deferred, Chromo})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(type) + ", " + c.name);
            m_pFilter.reset();
            m_pBlueprint = NewBlueprint();
            const std::set<GLuint> before = LivingNames(glIsProgram);
            Build(type);
            const std::set<GLuint> programs = Added(before, LivingNames(glIsProgram));
            ASSERT_EQ(1u, programs.size());
            const GLuint program = *programs.begin();
            m_pView->m_Value = c.view;
            if (c.world)
                Source<MatrixSource>("Test.Source.Matrix44f", "World-Matrix")->m_Value = c.worldMatrix;
            Run();
            ASSERT_TRUE(OutputsHandedOn());

            std::array<float, 16> world{};
            std::array<float, 9> normal{};
            glGetUniformfv(program, 1, world.data());
            glGetUniformfv(program, 2, normal.data());
            for (size_t k = 0; k < 16; ++k)
                EXPECT_EQ(c.worldMatrix[int(k)], world[k]) << "world " << k;
            for (size_t k = 0; k < 9; ++k)
                EXPECT_NEAR(k % 4 == 0 ? c.normalScale : 0.0f, normal[k], 1e-6f) << "normal matrix " << k;
            if (type == std::string(Chromo))
            {
                std::array<float, 3> camera{};
                glGetUniformfv(program, 3, camera.data());
                for (size_t k = 0; k < 3; ++k)
                    EXPECT_FLOAT_EQ(c.camera[k], camera[k]) << "camera " << k;
            }
        }
}

TEST_F(DeferredRendererGLTest, APaneOffersTheShaderFilesAndASingularMatrixThrowsBeforeAnythingIsBound)
{
    const struct
    {
        const char* type;
        const wchar_t* folder;
    } filters[] = {{Deferred, L"DeferredRenderer"}, {Chromo, L"DeferredChromoRenderer"}};
    for (const auto& f : filters)
    {
        SCOPED_TRACE(f.type);
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        Build(f.type);
        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        EXPECT_EQ((std::vector<std::string>{"Main Device", "Main Context", "Reset", "Vertex Shader", "Fragment Shader"}),
                  pane.Labels());
        const std::wstring stem = std::wstring(L"Content/Shader/") + f.folder + L"/" + f.folder;
        EXPECT_TRUE(pane.Row("Vertex Shader").m_sWideText == Ulvo::OpenGL::ShaderPath(stem + L".vert"));
        EXPECT_TRUE(pane.Row("Fragment Shader").m_sWideText == Ulvo::OpenGL::ShaderPath(stem + L".frag"));

        // A view that is singular: only the chromo pass inverts it.
        m_pView->m_Value = Scaling(0, 1, 1);
        if (f.type == std::string(Chromo))
            EXPECT_EQ("Matrix is singular", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
        else
            Run();
        GLint frameBuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
        EXPECT_EQ(0, frameBuffer);
    }
}

TEST_F(DeferredRendererGLTest, BothSurviveABlueprintSaveLoadAndRunAndResetAndTheirEndLeaveNoGLObjects)
{
    for (const char* type : {Deferred, Chromo})
    {
        SCOPED_TRACE(type);
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        std::vector<std::set<GLuint>> before = {LivingNames(glIsProgram), LivingNames(glIsFramebuffer),
                                                LivingNames(glIsSampler)};
        Build(type);
        const std::vector<std::string> ports = PortNames(*m_pFilter);

        TiXmlDocument document;
        SaveLoadAndFindAgain(type, document);
        EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "ShaderHelper", "hMatWorldIn", "hMatViewIn",
                                            "hMatProjIn", "hTextureDepthIn", "hIndicesIn", "hPositionsIn", "hNormalsIn",
                                            "hTexCoords", "hDepthOut", "hMaterialsIn", "hMaterialGroupIn",
                                            "hSamplerStateIn"}),
                  SavedKeys(document, type));
        EXPECT_EQ(ports, PortNames(*m_pFilter));
        Run();
        ASSERT_TRUE(OutputsHandedOn());
        ExpectTheQuad(Bilinear, 2.0f / 255.0f);

        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        const std::vector<std::set<GLuint>> made = {LivingNames(glIsProgram), LivingNames(glIsFramebuffer),
                                                    LivingNames(glIsSampler)};
        pane.Press("Reset");
        const std::vector<std::function<GLboolean(GLuint)>> alive = {
            [](GLuint name) { return glIsProgram(name); }, [](GLuint name) { return glIsFramebuffer(name); },
            [](GLuint name) { return glIsSampler(name); }};
        for (size_t kind = 0; kind < made.size(); ++kind)
            for (GLuint name : Added(before[kind], made[kind]))
                EXPECT_FALSE(alive[kind](name)) << "kind " << kind << " name " << name;
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        EXPECT_EQ(before[0], LivingNames(glIsProgram));
        EXPECT_EQ(before[1], LivingNames(glIsFramebuffer));
        EXPECT_EQ(before[2], LivingNames(glIsSampler));
    }
}
TEST_F(DeferredRendererGLTest, TargetsMadeAndClearedByTheGraphHoldTheMeshAfterTheRun)
{
    BuildMesh(Deferred);
    auto size = Add<IntSource>("Test.Source.Int");
    size->m_Value = Size;
    auto targets = Add("OpenGL.Texture.MultiSource2D");
    Connect(*size, "Out", *targets, "Width");
    Connect(*size, "Out", *targets, "Height");
    UlvoTest::RecordingInstrumenter targetPane;
    targets->Instrument(targetPane);
    targetPane.Set("Number of Textures", 4u);
    // GL_DEPTH_COMPONENT32F, GL_RGBA32F, GL_RGBA32F, GL_RGBA8 in the format table.
    const int formats[] = {5, 18, 18, 0};
    for (int i = 0; i < 4; ++i)
        targetPane.Choose("Texture " + std::to_string(i), formats[i]);

    auto clear = Add("OpenGL.Texture.MultiClear");
    UlvoTest::RecordingInstrumenter clearPane;
    clear->Instrument(clearPane);
    clearPane.Set("Number of Targets", 4u);
    auto colour = Add<Vector4Source>("Test.Source.Vector4f");
    colour->m_Value = Ulvo::Vector4f{0.25f, 0.5f, 0.75f, 0.5f};
    Connect(*colour, "Out", *clear, "ClearColor");
    auto depth = Add<FloatSource>("Test.Source.Float");
    depth->m_Value = 1.0f;
    Connect(*depth, "Out", *clear, "ClearDepth");
    const char* inputs[] = {"Depth Target", "Position-Target", "Normal-Target", "Color-Target"};
    for (int i = 0; i < 4; ++i)
    {
        Connect(*targets, std::to_string(i), *clear, "Target " + std::to_string(i));
        Connect(*clear, "Clear Target " + std::to_string(i), *m_pFilter, inputs[i]);
    }
    auto probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
    Connect(*m_pFilter, "Color", *probe, "In");
    Source<GLuintSource>("Test.Source.GLuint", "SamplerState")->m_Value = MakeSampler(GL_NEAREST);

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        Run();
        ASSERT_EQ(static_cast<size_t>(run + 1), probe->m_vSeen.size());
        ASSERT_NE(nullptr, probe->m_vSeen.back().m_pData);
        std::array<GLuint, 4> made{};
        for (size_t i = 0; i < 4; ++i)
            made[i] = DataAt<Ulvo::OpenGL::TextureObject2D>(*targets, std::to_string(i))->m_uiID;
        EXPECT_EQ(made[3], probe->m_vSeen.back().m_pData->m_uiID);
        // Cleared before each run, so the second run draws the same picture again.
        ExpectTheQuadIn(made, Nearest, 0.0f);
    }
}
} // namespace

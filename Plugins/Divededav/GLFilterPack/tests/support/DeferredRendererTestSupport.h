// A fixture for the deferred geometry passes: a textured quad (or a larger mesh) as GL buffers
// with its material and group, the matrices, a depth target and the G-buffer surfaces, and the
// pictures the CPU expects of the quad.
#pragma once

#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"
#include "support/RecordingInstrumenter.h"

#include <array>
#include <cstdint>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace GLFilterPackTest
{
using Ulvo::OpenGL::SimpleMaterial;
using Ulvo::OpenGL::SimpleMaterialGroup;
using MaterialsSource = SourceFilterT<std::vector<SimpleMaterial>>;
using GroupsSource = SourceFilterT<std::vector<SimpleMaterialGroup>>;

// Edge in pixels of the square targets. PointAt and ExpectTheQuadIn both count on it, so targets
// made by AddTargets with another size can't be checked against the quad's expected picture.
constexpr int DeferredSize = 32;
constexpr const char* Deferred = "OpenGL.Render.Deferred";
// The type with one more input, "Distance-Target". AddTargets and SaveLoadAndFindAgain compare
// their type argument with this name to decide whether to feed it.
constexpr const char* Chromo = "OpenGL.Render.DeferredChromo";

// The quad, in object space at z = -2, and the projection: x and y from -1 to 1 at the near plane
// 1, far plane 10, so that view-space x = 2 ndc.x at z = -2.
constexpr float X0 = -0.5f, X1 = 0.75f, Y0 = -0.25f, Y1 = 0.5f, Z = -2.0f;
constexpr double Near = 1.0, Far = 10.0;

// The diffuse texture's four texels (row 0 first), as bytes.
inline const std::array<std::array<float, 4>, 4> Texels = {{{{1.0f, 0.0f, 0.0f, 1.0f}},
                                                            {{0.0f, 1.0f, 0.0f, 1.0f}},
                                                            {{0.0f, 0.0f, 1.0f, 1.0f}},
                                                            {{1.0f, 1.0f, 1.0f, 1.0f}}}};

// The view-space point seen through the centre of pixel (i, j) on the plane z = Z.
inline Vec3d PointAt(int i, int j)
{
    // The half steps to the pixel's centre: i = 0 gives ndc -0.96875 and i = 31 gives 0.96875.
    const double ndcX = (i + 0.5) / DeferredSize * 2.0 - 1.0;
    const double ndcY = (j + 0.5) / DeferredSize * 2.0 - 1.0;
    // Undoes the perspective divide: at z = -2 with the near plane at 1 the factor is 2, so i = 0
    // lies at x = -1.9375 and neighbouring pixels are 0.125 apart.
    return {ndcX * -Z / Near, ndcY * -Z / Near, Z};
}

// Whether the quad covers the pixel's centre. Centres lie at odd multiples of 1/16 and the quad's
// edges at multiples of 1/4, so no centre falls on an edge and the rasterizer's tie rules never
// matter. Columns 12 to 21 and rows 14 to 19 are covered, 60 pixels in all.
inline bool Covered(int i, int j)
{
    const Vec3d p = PointAt(i, j);
    return p[0] > X0 && p[0] < X1 && p[1] > Y0 && p[1] < Y1;
}

// A test calls Build, or BuildMesh and then AddTargets, changes the values in the sources, runs
// the graph and compares the targets with ExpectTheQuad. The sources hold only GL names; buffers
// and samplers made here are deleted in TearDown, while textures are handed to Keep.
class DeferredRendererGLTest : public GLFilterPackGLTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, as it prepares the context and the registry used below.
        GLFilterPackGLTest::SetUp();
        Registry().RegisterFilter("Test.Source.Materials", FactoryOf<MaterialsSource>());
        Registry().RegisterFilter("Test.Source.MaterialGroups", FactoryOf<GroupsSource>());
    }
    void TearDown() override
    {
        // Deleted before the base class's TearDown, because these calls need the GL context to be
        // current still.
        for (GLuint buffer : m_vBuffers)
            glDeleteBuffers(1, &buffer);
        for (GLuint sampler : m_vSamplers)
            glDeleteSamplers(1, &sampler);
        GLFilterPackGLTest::TearDown();
    }

    // A static buffer with a copy of the bytes, made without touching any buffer binding. It lives
    // until TearDown even when a source stops naming it.
    GLuint MakeBuffer(const void* data, size_t bytes)
    {
        GLuint buffer = 0;
        glCreateBuffers(1, &buffer);
        glNamedBufferData(buffer, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
        m_vBuffers.push_back(buffer);
        return buffer;
    }

    // A new source of the type, its "Out" connected to the named input of m_pFilter, which must
    // therefore exist already.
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
        // BuildMesh creates the filter that AddTargets connects to, so the order is fixed.
        BuildMesh(type);
        AddTargets(type);
    }

    // The filter with the quad's buffers, the matrices, the material and the group.
    void BuildMesh(const char* type)
    {
        m_pFilter = Add(type);
        // Corners counter-clockwise from the lower left as the camera sees them; the normals,
        // texture coordinates and indices below follow this order.
        const float positions[] = {X0, Y0, Z, X1, Y0, Z, X1, Y1, Z, X0, Y1, Z};
        const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
        // u runs from 0 at X0 to 1 at X1 and v from 0 at Y0 to 1 at Y1, the mapping
        // ExpectTheQuadIn inverts to find a pixel's coordinate.
        const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
        const GLuint indices[] = {0, 1, 2, 0, 2, 3};
        // The order positions, normals, texture coordinates, indices is relied on by index in
        // ReplaceMesh and SaveLoadAndFindAgain.
        m_Buffers = {Source<BufferSource>("Test.Source.Buffer", "Positions"),
                     Source<BufferSource>("Test.Source.Buffer", "Normals"),
                     Source<BufferSource>("Test.Source.Buffer", "TexCoords"),
                     Source<BufferSource>("Test.Source.Buffer", "IndexBuffer")};
        m_Buffers[0]->m_Value.m_uiID = MakeBuffer(positions, sizeof(positions));
        m_Buffers[1]->m_Value.m_uiID = MakeBuffer(normals, sizeof(normals));
        m_Buffers[2]->m_Value.m_uiID = MakeBuffer(uvs, sizeof(uvs));
        m_Buffers[3]->m_Value.m_uiID = MakeBuffer(indices, sizeof(indices));
        m_pView = Source<MatrixSource>("Test.Source.Matrix44f", "View-Matrix");
        // With the identity, object space and view space agree, which the expected positions and
        // normals assume.
        m_pView->m_Value = Ulvo::Matrix44f::Identity();
        m_pProjection = Source<MatrixSource>("Test.Source.Matrix44f", "Projection-Matrix");
        m_pProjection->m_Value = Frustum(-1.0f, 1.0f, -1.0f, 1.0f, float(Near), float(Far));

        std::vector<float> diffuse;
        for (const auto& texel : Texels)
            diffuse.insert(diffuse.end(), texel.begin(), texel.end());
        m_pDiffuse = std::make_shared<Ulvo::OpenGL::TextureObject2D>();
        m_pDiffuse->m_uiID = Keep(MakeTexture2D(GL_RGBA8, 2, 2, diffuse));
        SimpleMaterial material;
        // "Diffuse" comes second, after an entry without a texture, so the expected colours need
        // the texture chosen by its name and not by its place.
        material.m_Textures = {{nullptr, "Bump"}, {m_pDiffuse, "Diffuse"}};
        m_pMaterials = Source<MaterialsSource>("Test.Source.Materials", "Materials");
        m_pMaterials->m_Value = {material};
        SimpleMaterialGroup group;
        group.m_iMaterialIndex = 0;
        // Two triangles make six indices, and the highest vertex they name is 3. ReplaceMesh
        // updates both numbers for its own mesh.
        group.m_uiIndexCount = 6;
        group.m_uiMaxIndex = 3;
        m_pGroups = Source<GroupsSource>("Test.Source.MaterialGroups", "MaterialGroups");
        m_pGroups->m_Value = {group};
    }

    // The mesh buffers replaced by new ones of the vertices (3 + 3 + 2 floats each) and triangles,
    // drawn as the one group.
    void ReplaceMesh(const std::vector<float>& positions, const std::vector<float>& normals,
                     const std::vector<float>& uvs, const std::vector<GLuint>& indices)
    {
        // Just the names in the existing sources change, so the graph's connections stay.
        // BuildMesh must have run before.
        m_Buffers[0]->m_Value.m_uiID = MakeBuffer(positions.data(), positions.size() * sizeof(float));
        m_Buffers[1]->m_Value.m_uiID = MakeBuffer(normals.data(), normals.size() * sizeof(float));
        m_Buffers[2]->m_Value.m_uiID = MakeBuffer(uvs.data(), uvs.size() * sizeof(float));
        m_Buffers[3]->m_Value.m_uiID = MakeBuffer(indices.data(), indices.size() * sizeof(GLuint));
        m_pGroups->m_Value[0].m_uiIndexCount = static_cast<std::uint32_t>(indices.size());
        // Twelve floats are four vertices, so the highest index is 3. The positions must not be
        // empty: 0 - 1 wraps around and would give 4294967295.
        m_pGroups->m_Value[0].m_uiMaxIndex = static_cast<std::uint32_t>(positions.size() / 3 - 1);
    }

    // Texture sources at the depth target and the surfaces, cleared, and probes at the outputs.
    void AddTargets(const char* type, int size = DeferredSize)
    {
        m_pDepth = Source<TextureSource2D>("Test.Source.Texture2D", "Depth Target");
        m_pDepth->m_Value.m_uiID = Keep(MakeTexture2D(GL_DEPTH_COMPONENT32F, size, size));
        // The names serve as output ports, and with "-Target" appended as input ports. Their order
        // fixes the indices 0, 1 and 2 that ExpectTheQuad uses for position, normal and colour.
        const std::vector<std::pair<const char*, GLenum>> surfaces = {
            {"Position", GL_RGBA32F}, {"Normal", GL_RGBA32F}, {"Color", GL_RGBA8}};
        m_Surfaces.clear();
        m_Probes.clear();
        for (const auto& surface : surfaces)
        {
            m_Surfaces.push_back(Source<TextureSource2D>("Test.Source.Texture2D", std::string(surface.first) + "-Target"));
            m_Surfaces.back()->m_Value.m_uiID = Keep(MakeTexture2D(surface.second, size, size));
            m_Probes.push_back(Add<TextureProbe2D>("Test.Probe.Texture2D"));
            Connect(*m_pFilter, surface.first, *m_Probes.back(), "In");
        }
        // Converted to a string because comparing two char pointers would compare addresses. This
        // texture stays out of m_Surfaces, so ClearTargets doesn't clear it and OutputsHandedOn
        // doesn't ask about it.
        if (type == std::string(Chromo))
            Source<TextureSource2D>("Test.Source.Texture2D", "Distance-Target")->m_Value.m_uiID =
                Keep(MakeTexture2D(GL_RGBA32F, size, size));
        m_pDepthProbe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*m_pFilter, "Depth", *m_pDepthProbe, "In");
        // Has to come last, as it clears the textures whose names the sources received above.
        ClearTargets();
    }

    // Sets depth to 1, the far end of the range, and the surfaces to the background, without
    // binding a framebuffer. Tests can call it between runs.
    void ClearTargets()
    {
        const float far = 1.0f;
        glClearTexImage(m_pDepth->m_Value.m_uiID, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
        // RGBA32F holds these values exactly; RGBA8 rounds them, 0.25 becoming 64/255, so an exact
        // comparison works on the float surfaces only.
        const float background[4] = {0.25f, 0.5f, 0.75f, 0.5f};
        for (const auto& surface : m_Surfaces)
            glClearTexImage(surface->m_Value.m_uiID, 0, GL_RGBA, GL_FLOAT, background);
    }

    // Saves the blueprint into the document and loads it again, then finds the filter, its sources
    // and probes in the loaded graph and gives the sources the values they had.
    void SaveLoadAndFindAgain(const char* type, TiXmlDocument& document)
    {
        // Everything is copied out before the load, since the members are then pointed at the new
        // graph's sources. The GL objects themselves stay alive, so their names can be given to
        // those sources.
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
        // No member holds this source, so it's looked up through the old filter while that still
        // exists. 0 stands for none, as GL never hands out 0 as a texture name.
        const GLuint distance =
            type == std::string(Chromo) ? Neighbour<TextureSource2D>(*m_pFilter, "Distance-Target")->m_Value.m_uiID : 0;

        // Drops the fixture's own reference, so that it doesn't keep the old filter alive through
        // the load.
        m_pFilter.reset();
        SaveAndLoad(document);
        m_pFilter = FilterOfType(type);
        // Same order as m_Buffers, so that each saved name returns to the port it came from.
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

    // Judges by the depth target alone, which must hold exactly the cleared 1 in every texel; the
    // surfaces aren't read.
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
        // Compares addresses: the probe must have seen the source's own m_Value, not an equal
        // copy. Only the latest entry counts, and a probe that has seen nothing gives false.
        auto handedOn = [](const TextureProbe2D& probe, const TextureSource2D& source) {
            return !probe.m_vSeen.empty() && probe.m_vSeen.back().m_pData == &source.m_Value &&
                   probe.m_vSeen.back().m_bValid;
        };
        bool all = handedOn(*m_pDepthProbe, *m_pDepth);
        for (size_t k = 0; k < m_Surfaces.size(); ++k)
            all = all && handedOn(*m_Probes[k], *m_Surfaces[k]);
        return all;
    }

    // A sampler with the filter for both minifying and magnifying, so that the result doesn't
    // depend on which applies. Wrapping stays at GL's default, repeat, as Bilinear expects.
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
        // Each texture must be DeferredSize squared, since the loops below index the read-back by
        // that size.
        const std::vector<float> depths = ReadDepth2D(targets[0]);
        const std::vector<float> positions = ReadTexture2D(targets[1]);
        const std::vector<float> normals = ReadTexture2D(targets[2]);
        const std::vector<float> colours = ReadTexture2D(targets[3]);
        // The projection's depth at Z, mapped from -1..1 to GL's default depth range 0..1: (11/9 -
        // 10/9) * 0.5 + 0.5, about 0.5556.
        const double expectedDepth = ((Far + Near) / (Far - Near) + 2.0 * Far * Near / ((Far - Near) * Z)) * 0.5 + 0.5;
        int wrong = 0;
        auto check = [&wrong](bool good, int i, int j, const char* what) {
            // Reports the first eight mismatches with their pixels and merely counts the rest, so
            // a wholly wrong picture doesn't flood the log; the total is checked at the end.
            if (!good && ++wrong <= 8)
                ADD_FAILURE() << what << " at (" << i << ", " << j << ")";
        };
        for (int j = 0; j < DeferredSize; ++j)
            for (int i = 0; i < DeferredSize; ++i)
            {
                const size_t at = static_cast<size_t>(j * DeferredSize + i);
                if (!Covered(i, j))
                {
                    // Outside the quad, the cleared depth and the red channel of the position
                    // surface stand for the whole background.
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
                // Pixel (12, 14) lies at (-0.4375, -0.1875), which gives u = 0.05 and v about
                // 0.083.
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
    // The object the material's "Diffuse" entry points to.
    std::shared_ptr<Ulvo::OpenGL::TextureObject2D> m_pDiffuse;
    std::shared_ptr<MaterialsSource> m_pMaterials;
    std::shared_ptr<GroupsSource> m_pGroups;
    std::shared_ptr<TextureSource2D> m_pDepth;
    // Position, normal and colour, in this order; m_Probes runs parallel to it.
    std::vector<std::shared_ptr<TextureSource2D>> m_Surfaces;
    std::vector<std::shared_ptr<TextureProbe2D>> m_Probes;
    std::shared_ptr<TextureProbe2D> m_pDepthProbe;

private:
    std::vector<GLuint> m_vBuffers;
    std::vector<GLuint> m_vSamplers;
};

// The 2x2 texture's texel nearest to (u, v), and its bilinear filtering repeating at the edges.
inline std::array<float, 4> Nearest(double u, double v)
{
    // Takes u and v from 0 up to but not including 1: (0.6, 0.2) gives row 0, column 1, the green
    // texel, while u = 1 would step past the row.
    return Texels[static_cast<size_t>(std::floor(v * 2.0) * 2 + std::floor(u * 2.0))];
}
inline std::array<float, 4> Bilinear(double u, double v)
{
    // Texel centres lie at 0.25 and 0.75, so this puts them on whole numbers: u = 0.05 gives x =
    // -0.4, hence x0 = -1 and fx = 0.6.
    const double x = u * 2.0 - 0.5;
    const double y = v * 2.0 - 0.5;
    const double x0 = std::floor(x);
    const double y0 = std::floor(y);
    const double fx = x - x0;
    const double fy = y - y0;
    // The lowest bit wraps the index to 0 or 1, for negative numbers too: -1 becomes 1 and 2
    // becomes 0, which is the repeat at the edges.
    auto texel = [](double i, double j) { return Texels[static_cast<size_t>((int(j) & 1) * 2 + (int(i) & 1))]; };
    std::array<float, 4> result{};
    // Blends along x in both rows, then along y between them. With x0 = -1 and fx = 0.6, column 1
    // weighs 0.4 and column 0 weighs 0.6.
    for (size_t c = 0; c < 4; ++c)
        result[c] = static_cast<float>((texel(x0, y0)[c] * (1 - fx) + texel(x0 + 1, y0)[c] * fx) * (1 - fy) +
                                       (texel(x0, y0 + 1)[c] * (1 - fx) + texel(x0 + 1, y0 + 1)[c] * fx) * fy);
    return result;
}
} // namespace GLFilterPackTest

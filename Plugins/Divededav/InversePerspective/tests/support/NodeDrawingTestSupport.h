// Test support of the filters that draw scene nodes into the graph's targets: a scene of quads in
// shared vertex buffers with solid textures and materials, colour, id and depth targets made and
// read back by the test, sources for every input kind, uniforms read back from the filter's
// program, and the checks of the GL state and objects such a filter leaves behind.
#pragma once

#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/GLFilterSupport.h"
#include "Plugins/Divededav/InversePerspective/tests/support/InversePerspectiveTestSupport.h"
#include "support/ErrorText.h"
#include "support/GLObjects.h"
#include "support/MatrixTestSupport.h"
#include "support/PixelSpans.h"
#include "support/RecordingInstrumenter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace InversePerspectiveTest
{
using Ulvo::Matrix44f;
using Ulvo::OpenGL::BufferObject;
using Ulvo::OpenGL::SimpleMaterial;
using Ulvo::OpenGL::TextureObject2D;
using UlvoTest::Translation;

using StringSource = SourceFilterT<std::string>;
using MatrixSource = SourceFilterT<Matrix44f>;
using FloatsSource = SourceFilterT<std::vector<float>>;
using BoolSource = SourceFilterT<bool>;
using NodeListSource = SourceFilterT<std::vector<Node*>, NodeListPort>;
using MaterialsSource = SourceFilterT<std::vector<SimpleMaterial>>;
using TextureSource = SourceFilterT<TextureObject2D>;
using BufferSource = SourceFilterT<BufferObject>;
using TextureProbe = ProbeFilterT<TextureObject2D>;
using ColorProbe = ProbeFilterT<Ulvo::Vector3i>;

using Rgba = std::array<int, 4>;

using UlvoTest::CoveredBox;
using UlvoTest::ExpectSpans;
using UlvoTest::PixelBox;
using UlvoTest::ReadRgba;
using UlvoTest::TopRowFirst;

// Where the model-space point lands in a width x height target through clip-from-model: window
// coordinates in pixels (x, y), computed in double.
inline std::array<float, 2> WindowPoint(const Matrix44f& clipFromModel, const std::array<double, 3>& point, int width,
                                        int height)
{
    double clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = clipFromModel(row, 0) * point[0] + clipFromModel(row, 1) * point[1] +
                    clipFromModel(row, 2) * point[2] + clipFromModel(row, 3);
    return {float((clip[0] / clip[3] + 1) * width / 2), float((clip[1] / clip[3] + 1) * height / 2)};
}

// The covered box spans the window positions of the points (the corners of what was drawn), as
// far as they lie within the target.
inline void ExpectSpansPoints(const PixelBox& box, const Matrix44f& clipFromModel,
                              const std::vector<std::array<double, 3>>& points, int width, int height)
{
    std::array<float, 2> low = {1e30f, 1e30f}, high = {-1e30f, -1e30f};
    for (const auto& point : points)
    {
        const std::array<float, 2> at = WindowPoint(clipFromModel, point, width, height);
        for (size_t axis = 0; axis < 2; ++axis)
        {
            low[axis] = std::min(low[axis], at[axis]);
            high[axis] = std::max(high[axis], at[axis]);
        }
    }
    const float size[2] = {float(width), float(height)};
    for (size_t axis = 0; axis < 2; ++axis)
    {
        low[axis] = std::min(std::max(low[axis], 0.0f), size[axis]);
        high[axis] = std::min(std::max(high[axis], 0.0f), size[axis]);
    }
    ExpectSpans(box, low, high);
}

// The four corners of the square of Scene::AddQuad.
inline std::vector<std::array<double, 3>> QuadCorners(const std::array<float, 3>& centre, float half)
{
    std::vector<std::array<double, 3>> corners;
    for (const auto& corner : {std::array<int, 2>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        corners.push_back({centre[0] + double(corner[0]) * half, centre[1] + double(corner[1]) * half, centre[2]});
    return corners;
}

// Nodes (quads, or nodes without geometry) in shared vertex buffers, their solid 1 x 1 textures
// and materials; the test owns every GL object it makes here and deletes it at the end.
class Scene
{
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene()
    {
        for (auto& node : m_Nodes)
            node->m_IndexBuffer.Release();
        m_Positions.Release();
        m_Normals.Release();
        m_TexCoords.Release();
        for (GLuint texture : m_Textures)
            glDeleteTextures(1, &texture);
    }

    // A material whose "Diffuse" texture is one texel of the colour; other entries by kind.
    int AddMaterial(const Rgba& colour, const std::string& kind = "Diffuse")
    {
        SimpleMaterial material;
        auto texture = std::make_shared<TextureObject2D>();
        glGenTextures(1, &texture->m_uiID);
        m_Textures.push_back(texture->m_uiID);
        const std::uint8_t texel[4] = {std::uint8_t(colour[0]), std::uint8_t(colour[1]), std::uint8_t(colour[2]),
                                       std::uint8_t(colour[3])};
        glBindTexture(GL_TEXTURE_2D, texture->m_uiID);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        material.m_Textures.push_back({texture, kind});
        m_Materials.push_back(material);
        return static_cast<int>(m_Materials.size()) - 1;
    }
    // A material with a "Diffuse" entry that has no texture.
    // The four texels of the patterned material, by texture coordinate: (0, 0) lower left, (1, 0)
    // lower right, (0, 1) upper left, (1, 1) upper right.
    static constexpr Rgba PatternLowerLeft = {255, 0, 0, 255};
    static constexpr Rgba PatternLowerRight = {0, 255, 0, 255};
    static constexpr Rgba PatternUpperLeft = {0, 0, 255, 255};
    static constexpr Rgba PatternUpperRight = {255, 255, 0, 255};
    // A material whose "Diffuse" texture is 2 x 2 texels of four colours (read without filtering),
    // so that a picture shows which way round the texture was laid on a quad of spread coordinates.
    int AddPatternMaterial()
    {
        SimpleMaterial material;
        auto texture = std::make_shared<TextureObject2D>();
        glGenTextures(1, &texture->m_uiID);
        m_Textures.push_back(texture->m_uiID);
        std::vector<std::uint8_t> texels;
        for (const Rgba& texel : {PatternLowerLeft, PatternLowerRight, PatternUpperLeft, PatternUpperRight})
            for (int c : texel)
                texels.push_back(std::uint8_t(c));
        glBindTexture(GL_TEXTURE_2D, texture->m_uiID);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        material.m_Textures.push_back({texture, "Diffuse"});
        m_Materials.push_back(material);
        return static_cast<int>(m_Materials.size()) - 1;
    }
    // The next quads' corners take the texture coordinates of their place, (0, 0) at the first
    // corner to (1, 1) at the third, instead of the texture's centre.
    void SpreadTextureCoordinates() { m_bSpread = true; }

    int AddMaterialWithoutTexture()
    {
        SimpleMaterial material;
        material.m_Textures.push_back({nullptr, "Diffuse"});
        m_Materials.push_back(material);
        return static_cast<int>(m_Materials.size()) - 1;
    }

    // A square of side 2 * half in the plane z = centre z, its material index first in its list
    // (none when material is below -1), without normals.
    Node& AddQuad(const std::string& name, std::array<float, 3> centre, float half, int material)
    {
        std::array<std::array<float, 3>, 4> corners;
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (size_t k = 0; k < 4; ++k)
            corners[k] = {centre[0] + signs[k][0] * half, centre[1] + signs[k][1] * half, centre[2]};
        return AddQuad(name, corners, {0, 0, 0}, material);
    }
    // A quad of the four corners in order (two triangles: 0, 1, 2 and 0, 2, 3) whose vertices all
    // have the normal; its box spans the corners.
    Node& AddQuad(const std::string& name, const std::array<std::array<float, 3>, 4>& corners,
                  const std::array<float, 3>& normal, int material)
    {
        Node& node = AddNode(name, material);
        const auto first = static_cast<std::uint32_t>(m_vPositions.size() / 3);
        const float spread[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (size_t k = 0; k < corners.size(); ++k)
        {
            const auto& corner = corners[k];
            m_vPositions.insert(m_vPositions.end(), corner.begin(), corner.end());
            m_vNormals.insert(m_vNormals.end(), normal.begin(), normal.end());
            m_vTexCoords.insert(m_vTexCoords.end(),
                                {m_bSpread ? spread[k][0] : 0.5f, m_bSpread ? spread[k][1] : 0.5f});
            for (int c = 0; c < 3; ++c)
            {
                node.m_BoundingBoxMin[c] = std::min(node.m_BoundingBoxMin[c], corner[size_t(c)]);
                node.m_BoundingBoxMax[c] = std::max(node.m_BoundingBoxMax[c], corner[size_t(c)]);
            }
        }
        node.m_Triangles = {{first, first + 1, first + 2}, {first, first + 2, first + 3}};
        glGenBuffers(1, &node.m_IndexBuffer.m_uiID);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, node.m_IndexBuffer.m_uiID);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(std::uint32_t) * 6, node.m_Triangles.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return node;
    }
    // A node without an index buffer (never drawn).
    Node& AddNode(const std::string& name, int material = -2)
    {
        m_Nodes.push_back(std::make_unique<Node>());
        Node& node = *m_Nodes.back();
        node.m_Name = name;
        if (material >= -1)
            node.m_MaterialIndices = {material, material};
        m_NodeList.push_back(&node);
        return node;
    }

    // Uploads the vertex buffers (call after the last quad).
    void Upload()
    {
        const std::pair<BufferObject*, const std::vector<float>*> targets[] = {
            {&m_Positions, &m_vPositions}, {&m_Normals, &m_vNormals}, {&m_TexCoords, &m_vTexCoords}};
        for (const auto& target : targets)
        {
            target.first->Release();
            glGenBuffers(1, &target.first->m_uiID);
            glBindBuffer(GL_ARRAY_BUFFER, target.first->m_uiID);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(float) * target.second->size()),
                         target.second->data(), GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    std::vector<Node*> m_NodeList;
    std::vector<SimpleMaterial> m_Materials;
    BufferObject m_Positions;
    BufferObject m_Normals;
    BufferObject m_TexCoords;

private:
    bool m_bSpread = false;
    std::vector<std::unique_ptr<Node>> m_Nodes;
    std::vector<float> m_vPositions;
    std::vector<float> m_vNormals;
    std::vector<float> m_vTexCoords;
    std::vector<GLuint> m_Textures;
};

// One port a filter makes itself: its name, class name, whether it is an output, whether optional.
struct OwnPort
{
    const char* name;
    const char* className;
    bool source;
    bool optional;
};

// The filter's ports: its own, in creation order, then those its shaders declare (in any order).
inline void ExpectPorts(const Filter& filter, const std::vector<OwnPort>& own, std::vector<std::string> shaderPorts)
{
    const auto& handles = filter.GetPortHandles();
    ASSERT_GE(handles.size(), own.size());
    std::vector<std::string> declared;
    for (size_t i = 0; i < handles.size(); ++i)
    {
        const Port& port = *handles[i];
        if (i >= own.size())
        {
            declared.push_back(port.GetName());
            continue;
        }
        SCOPED_TRACE(own[i].name);
        EXPECT_EQ(own[i].name, port.GetName());
        EXPECT_EQ(own[i].className, port.GetNameOfClass());
        EXPECT_EQ(own[i].source, port.IsSourcePort());
        EXPECT_EQ(own[i].optional, port.IsOptional());
    }
    EXPECT_EQ(UlvoTest::Sorted(std::move(shaderPorts)), UlvoTest::Sorted(declared));
}

// A core with the plug-in, a device and a current context, sources of every input kind
// ("Test.Source.String", "Matrix44f", "Floats", "Bool", "NodeList", "Materials", "Texture2D",
// "Buffer"), probes "Test.Probe.Texture2D" and "Test.Probe.Vector3i", the colour, id and depth
// targets of the test, and the filter under test in m_pFilter.
class NodeDrawingTest : public InversePerspectiveGLTest
{
protected:
    void SetUp() override
    {
        InversePerspectiveGLTest::SetUp();
        Registry().RegisterFilter("Test.Source.String", FactoryOf<StringSource>());
        Registry().RegisterFilter("Test.Source.Matrix44f", FactoryOf<MatrixSource>());
        Registry().RegisterFilter("Test.Source.Floats", FactoryOf<FloatsSource>());
        Registry().RegisterFilter("Test.Source.Bool", FactoryOf<BoolSource>());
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

    // Targets of width x height, cleared: colours and ids to (0, 0, 0, 0), depth to 1. Targets
    // made before are deleted.
    void MakeTargets(int width, int height)
    {
        m_iWidth = width;
        m_iHeight = height;
        for (GLuint* texture : {&m_Color, &m_NodeId, &m_Depth})
        {
            glDeleteTextures(1, texture);
            *texture = UlvoTest::MakeDrawTarget(width, height, texture == &m_Depth);
        }
        ClearTargets();
    }
    void ClearTargets(float depth = 1.0f)
    {
        UlvoTest::ClearColorTarget(m_Color);
        UlvoTest::ClearColorTarget(m_NodeId);
        UlvoTest::ClearDepthTarget(m_Depth, depth);
    }

    // A new source of the kind ("Test.Source.<kind>") connected to the filter's input.
    template <typename S>
    std::shared_ptr<S> Feed(const std::string& kind, const std::string& input)
    {
        auto source = Add<S>("Test.Source." + kind);
        Connect(*source, "Out", *m_pFilter, input);
        return source;
    }
    // The scene's node list, materials and vertex buffers on the filter's inputs of those names
    // (a quad without normals has normals of length 0: its colour is unlit); the test's depth
    // target on "Depth Target" and its colour (and id) target on the shaders' target inputs.
    void FeedScene(Scene& scene, bool normals, bool nodeIds)
    {
        m_pNodes = Feed<NodeListSource>("NodeList", "Node List");
        m_pNodes->m_pHandOn = &scene.m_NodeList;
        m_pMaterials = Feed<MaterialsSource>("Materials", "Materials");
        m_pMaterials->m_pHandOn = &scene.m_Materials;
        m_pDepthTarget = Feed<TextureSource>("Texture2D", "Depth Target");
        m_pDepthTarget->m_Value.m_uiID = m_Depth;
        Feed<TextureSource>("Texture2D", "Color-Target")->m_Value.m_uiID = m_Color;
        if (nodeIds)
            Feed<TextureSource>("Texture2D", "NodeId-Target")->m_Value.m_uiID = m_NodeId;
        Feed<BufferSource>("Buffer", "Positions")->m_pHandOn = &scene.m_Positions;
        Feed<BufferSource>("Buffer", "TextureCoords")->m_pHandOn = &scene.m_TexCoords;
        if (normals)
            Feed<BufferSource>("Buffer", "Normals")->m_pHandOn = &scene.m_Normals;
    }

    // The names of each kind that the body made.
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
    std::vector<float> Uniform(int location, int count) { return UlvoTest::UniformFloats(Program(), location, count); }
    int UniformInt(int location) { return UlvoTest::UniformInteger(Program(), location); }

    Rgba Pixel(GLuint texture, int x, int y) { return UlvoTest::PixelOf(texture, m_iWidth, m_iHeight, x, y); }

    // The middle of each quarter of the box in the colour target shows the pattern's texel of that
    // quarter (Scene::AddPatternMaterial on spread coordinates).
    void ExpectThePatternsQuarters(const PixelBox& box)
    {
        ASSERT_FALSE(box.Empty());
        const int left = (3 * box.minimum[0] + box.maximum[0]) / 4;
        const int right = (box.minimum[0] + 3 * box.maximum[0]) / 4;
        const int bottom = (3 * box.minimum[1] + box.maximum[1]) / 4;
        const int top = (box.minimum[1] + 3 * box.maximum[1]) / 4;
        EXPECT_EQ(Scene::PatternLowerLeft, Pixel(m_Color, left, bottom));
        EXPECT_EQ(Scene::PatternLowerRight, Pixel(m_Color, right, bottom));
        EXPECT_EQ(Scene::PatternUpperLeft, Pixel(m_Color, left, top));
        EXPECT_EQ(Scene::PatternUpperRight, Pixel(m_Color, right, top));
    }

    // The filter's ports are connected to filters of these types: {port, type}; outputs are
    // looked up among the outputs.
    void ExpectNeighbours(const std::vector<std::pair<std::string, std::string>>& neighbours,
                          const std::vector<std::string>& outputs = {})
    {
        for (const auto& expected : neighbours)
        {
            const bool source = std::find(outputs.begin(), outputs.end(), expected.first) != outputs.end();
            std::shared_ptr<Filter> neighbour = Neighbour(*m_pFilter, expected.first, source);
            ASSERT_TRUE(neighbour) << expected.first;
            EXPECT_EQ(expected.second, neighbour->GetTypeName()) << expected.first;
        }
    }

    // The source on the filter's input (one of the kinds above) hands on no data from now on.
    void HandOnNothing(const std::string& input)
    {
        std::shared_ptr<Filter> source = Neighbour(*m_pFilter, input, false);
        ASSERT_TRUE(source) << input;
        const bool starved = (Starve<StringSource>(source) || Starve<MatrixSource>(source) ||
                              Starve<FloatsSource>(source) || Starve<BoolSource>(source) ||
                              Starve<NodeListSource>(source) || Starve<MaterialsSource>(source) ||
                              Starve<TextureSource>(source) || Starve<BufferSource>(source));
        ASSERT_TRUE(starved) << input << " is fed by " << source->GetTypeName();
    }

    void Press(const std::string& button)
    {
        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        pane.Press(button);
    }

    // A colour texture on "Depth Target" leaves the framebuffer incomplete: the run stops with the
    // study filters' text and framebuffer 0 bound; the depth target is given back afterwards.
    void ExpectAnIncompleteFrameBufferStopsTheRun()
    {
        const GLuint colour = UlvoTest::MakeTexture2D(GL_RGBA8, m_iWidth, m_iHeight);
        const GLuint depth = m_pDepthTarget->m_Value.m_uiID;
        m_pDepthTarget->m_Value.m_uiID = colour;
        EXPECT_EQ("CheckFrameBufferStatus( m_uiFBO, nullptr )",
                  UlvoTest::ErrorText<std::runtime_error>([this] { Run(); }));
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(0, bound);
        m_pDepthTarget->m_Value.m_uiID = depth;
        glDeleteTextures(1, &colour);
    }

    // Builds the filter (build() sets m_pFilter and feeds it) and runs it: it makes one
    // framebuffer, one sampler and one program; runs put back the depth test and function they
    // found; "Reset" deletes the three and makes new ones, which the filter's destruction deletes.
    void ExpectRestoresTheDepthStateAndFreesItsObjects(const std::function<void()>& build)
    {
        std::set<GLuint> frameBuffers, samplers, programs;
        frameBuffers = MadeBy(glIsFramebuffer, [&] {
            samplers = MadeBy(glIsSampler, [&] {
                programs = MadeBy(glIsProgram, [&] {
                    build();
                    Run(); // a framebuffer name is an object once bound
                });
            });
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

        Press("Reset");
        Run();
        for (GLuint name : frameBuffers)
            EXPECT_FALSE(glIsFramebuffer(name));
        for (GLuint name : samplers)
            EXPECT_FALSE(glIsSampler(name));
        for (GLuint name : programs)
            EXPECT_FALSE(glIsProgram(name));
        EXPECT_EQ(1u, LivingNames(glIsProgram, 512).size());
        EXPECT_EQ(1u, LivingNames(glIsFramebuffer, 512).size());
        EXPECT_EQ(1u, LivingNames(glIsSampler, 512).size());
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        EXPECT_TRUE(LivingNames(glIsProgram, 512).empty());
        EXPECT_TRUE(LivingNames(glIsFramebuffer, 512).empty());
        EXPECT_TRUE(LivingNames(glIsSampler, 512).empty());
    }

    template <typename S>
    static bool Starve(const std::shared_ptr<Filter>& source)
    {
        auto typed = std::dynamic_pointer_cast<S>(source);
        if (typed)
            typed->m_pHandOn = nullptr;
        return typed != nullptr;
    }

    Ulvo::OpenGL::Device* m_pDevice = nullptr;
    Ulvo::OpenGL::Context* m_pContext = nullptr;
    GLuint m_Color = 0;
    GLuint m_NodeId = 0;
    GLuint m_Depth = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::shared_ptr<Filter> m_pFilter;
    std::shared_ptr<NodeListSource> m_pNodes;
    std::shared_ptr<MaterialsSource> m_pMaterials;
    std::shared_ptr<TextureSource> m_pDepthTarget;
};
} // namespace InversePerspectiveTest

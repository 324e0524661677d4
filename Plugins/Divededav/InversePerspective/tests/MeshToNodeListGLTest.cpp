// "MeshToNodeList" in graphs on a real context: nodes, buffers read back from the GPU, materials and
// their texture cache, runs without a new mesh, faulty meshes, the GL objects it owns, a node drawn
// through a hooked program, a blueprint round trip and the sample city.
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/MeshLoader.h"
#include "GLRenderDevice/BaseFilter.h"
#include "GLRenderDevice/GLSLShaderPortHooker.h"
#include "GLRenderDevice/ProgramBuilder.h"
#include "Plugins/Divededav/InversePerspective/tests/support/InversePerspectiveTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/PngFile.h"
#include "support/RecordingInstrumenter.h"
#include "support/TestFiles.h"

#include <tinyxml.h>

#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace
{
using namespace InversePerspectiveTest;
using Ulvo::OpenGL::BufferObject;
using Ulvo::OpenGL::SimpleMaterial;
using Tri = std::array<std::uint32_t, 3>;

constexpr float Big = 3.4028235e38f;

// What one node must hold, written out by hand.
struct ExpectedNode
{
    std::string name;
    std::vector<Tri> triangles;
    std::vector<int> materials;
    Ulvo::Vector3f boxMin;
    Ulvo::Vector3f boxMax;
};

Ulvo::Vector3f V(float x, float y, float z)
{
    Ulvo::Vector3f v;
    v[0] = x;
    v[1] = y;
    v[2] = z;
    return v;
}
const Ulvo::Vector3f EmptyMin = V(Big, Big, Big);
const Ulvo::Vector3f EmptyMax = V(-Big, -Big, -Big);

struct ConversionCase
{
    const char* what;
    Ulvo::GFX::Mesh mesh;
    std::vector<ExpectedNode> nodes;
};

std::vector<ConversionCase> ConversionCases()
{
    // Vertex i of TwoGroupMesh is at (i, i mod 2, 0).
    MeshBuilder oddFaces;
    for (int i = 0; i < 6; ++i)
        oddFaces.Position({float(i), float(-i), 2.0f});
    oddFaces.Group("Odd").Face(0, {4, 5}).Face(0, {0, 1, 2, 3, 5}).Triangle(-1, 1, 2, 3).Group("OnlyOdd").Face(2, {0, 5});

    MeshBuilder untextured;
    untextured.Vertex({0, 0, 0}, {0, 0, 1}, {0, 0}).Vertex({1, 0, 0}, {0, 0, 1}, {1, 0}).Vertex({0, 1, 0}, {0, 0, 1}, {0, 1});
    Ulvo::GFX::Mesh withoutTexCoords = untextured.Triangle(3, 0, 1, 2).Build();
    withoutTexCoords.vTexCoords.clear();

    return {
        {"a triangle and a quad, then a group without faces",
         TwoGroupMesh(),
         {{"First", {{0, 1, 2}, {2, 3, 4}, {2, 4, 5}}, {0, 1, 1}, V(0, 0, 0), V(5, 1, 0)},
          {"Second", {}, {}, EmptyMin, EmptyMax}}},
        {"faces of two and five corners add nothing and leave the box",
         oddFaces.Build(),
         {{"Odd", {{1, 2, 3}}, {-1}, V(1, -3, 2), V(3, -1, 2)}, {"OnlyOdd", {}, {}, EmptyMin, EmptyMax}}},
        {"a mesh without texture coordinates",
         withoutTexCoords,
         {{"default", {{0, 1, 2}}, {3}, V(0, 0, 0), V(1, 1, 0)}}},
    };
}

std::vector<float> Floats(const std::vector<Ulvo::Vector3f>& values)
{
    std::vector<float> floats;
    for (const auto& v : values)
        floats.insert(floats.end(), {v[0], v[1], v[2]});
    return floats;
}
std::vector<float> Floats(const std::vector<Ulvo::Vector2f>& values)
{
    std::vector<float> floats;
    for (const auto& v : values)
        floats.insert(floats.end(), {v[0], v[1]});
    return floats;
}

using MeshToNodeList = InversePerspectiveGLTest;

TEST_F(MeshToNodeList, MakesOneNodePerGroupWithItsTrianglesMaterialsBoxAndBuffers)
{
    for (const ConversionCase& c : ConversionCases())
    {
        SCOPED_TRACE(c.what);
        m_pBlueprint = NewBlueprint();
        Stage stage = AddStage(c.mesh);
        Run();

        const std::vector<Node*>& nodes = stage.Nodes();
        ASSERT_EQ(c.nodes.size(), nodes.size());
        for (size_t n = 0; n < nodes.size(); ++n)
        {
            const Node& node = *nodes[n];
            const ExpectedNode& expected = c.nodes[n];
            SCOPED_TRACE(expected.name);
            EXPECT_EQ(expected.name, node.m_Name);
            EXPECT_EQ(expected.triangles, node.m_Triangles);
            EXPECT_EQ(expected.materials, node.m_MaterialIndices);
            EXPECT_EQ(expected.boxMin, node.m_BoundingBoxMin);
            EXPECT_EQ(expected.boxMax, node.m_BoundingBoxMax);

            // Both buffers exist, also for no triangles, and hold the lists as 32-bit values.
            ASSERT_NE(0u, node.m_IndexBuffer.m_uiID);
            ASSERT_NE(0u, node.m_MaterialIndexBuffer.m_uiID);
            EXPECT_TRUE(glIsBuffer(node.m_IndexBuffer.m_uiID));
            EXPECT_TRUE(glIsBuffer(node.m_MaterialIndexBuffer.m_uiID));
            EXPECT_EQ(GLint64(12 * expected.triangles.size()), UlvoTest::BufferSize(node.m_IndexBuffer.m_uiID));
            EXPECT_EQ(GLint64(4 * expected.materials.size()), UlvoTest::BufferSize(node.m_MaterialIndexBuffer.m_uiID));
            std::vector<std::uint32_t> indices;
            for (const Tri& t : expected.triangles)
                indices.insert(indices.end(), t.begin(), t.end());
            EXPECT_EQ(indices, ReadBuffer<std::uint32_t>(node.m_IndexBuffer.m_uiID));
            EXPECT_EQ(std::vector<std::int32_t>(expected.materials.begin(), expected.materials.end()),
                      ReadBuffer<std::int32_t>(node.m_MaterialIndexBuffer.m_uiID));
        }

        // The vertex arrays as they are; an array the mesh lacks gives the name 0.
        EXPECT_EQ(Floats(c.mesh.vPositions), ReadBuffer<float>(stage.Buffer("Positions")));
        EXPECT_EQ(Floats(c.mesh.vNormals), ReadBuffer<float>(stage.Buffer("Normals")));
        EXPECT_EQ(Floats(c.mesh.vTexCoords), ReadBuffer<float>(stage.Buffer("TextureCoords")));
        EXPECT_EQ(c.mesh.vNormals.empty(), stage.Buffer("Normals") == 0);
        EXPECT_EQ(c.mesh.vTexCoords.empty(), stage.Buffer("TextureCoords") == 0);

        // A converting run flags every output valid, and the probes see the filter's own members.
        EXPECT_EQ(std::vector<bool>(5, true), LastFlags(stage));
        EXPECT_EQ(&stage.Nodes(), stage.nodes->m_vSeen.back().m_pData);
        EXPECT_EQ(stage.Buffer("TextureCoords"), stage.texCoords->m_vSeen.back().m_Value.m_uiID);
    }
}

// Image files a counting reader reads ("cnt", a TGA inside), one beside without reader, one missing.
class MaterialsTest : public MeshToNodeList
{
protected:
    void SetUp() override
    {
        MeshToNodeList::SetUp();
        LoadReaderPlugins();
        Images().RegisterLoader(L"cnt", [this](const char* data, unsigned int size, const std::filesystem::path& dir) {
            ++m_iReads;
            return Images().LoadFromMemory(L"tga", data, size, dir);
        });
        m_sShared = m_Files.Write("shared.cnt", UlvoTest::TgaFile(2, 2, Texels()));
        m_sOther = m_Files.Write("other.cnt", UlvoTest::TgaFile(2, 2, Texels()));
        m_sNoReader = m_Files.Write("plain.xyz", "bytes no reader reads");
        m_sMissing = m_Files.Path("missing.cnt");
    }

    // 2 x 2 RGBA texels, row by row from the bottom.
    static std::vector<std::uint8_t> Texels() { return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}; }

    int m_iReads = 0;
    UlvoTest::TestFiles m_Files{"ulvo-nodes"};
    std::wstring m_sShared, m_sOther, m_sNoReader, m_sMissing;
};

TEST_F(MaterialsTest, ConvertsEachMaterialAndLoadsEachPathOnce)
{
    auto first = MaterialWithTextures("First", {{m_sShared, "Diffuse"}, {m_sNoReader, "Bump"}, {m_sMissing, "Ambient"}});
    first->Ambient = V(0.1f, 0.2f, 0.3f);
    first->Diffuse = V(0.4f, 0.5f, 0.6f);
    first->Specular = V(0.7f, 0.8f, 0.9f);
    first->Emissive = V(1.0f, 0.0f, 0.5f);
    first->Opacity = 0.25f;
    first->Shininess = 32.0f;
    Ulvo::GFX::Mesh mesh = TwoGroupMesh();
    mesh.vMaterials = {first, nullptr, MaterialWithTextures("Second", {{m_sShared, "Diffuse"}})};
    Stage stage = AddStage(mesh);
    Run();

    const std::vector<SimpleMaterial>& materials = stage.Materials();
    ASSERT_EQ(3u, materials.size());
    const SimpleMaterial& a = materials[0];
    EXPECT_EQ("First", a.m_strName);
    auto V4 = [](float x, float y, float z, float w) {
        Ulvo::Vector4f v;
        v[0] = x, v[1] = y, v[2] = z, v[3] = w;
        return v;
    };
    EXPECT_EQ(V4(0.1f, 0.2f, 0.3f, 0.25f), a.m_vAmbient);
    EXPECT_EQ(V4(0.4f, 0.5f, 0.6f, 0.25f), a.m_vDiffuse);
    EXPECT_EQ(V4(0.7f, 0.8f, 0.9f, 0.25f), a.m_vSpecular);
    EXPECT_EQ(V4(1.0f, 0.0f, 0.5f, 0.25f), a.m_vEmission);
    EXPECT_EQ(32.0f, a.m_fShininess);
    // The missing file is left out; the path without reader keeps its kind without texture.
    ASSERT_EQ(2u, a.m_Textures.size());
    EXPECT_EQ("Diffuse", a.m_Textures[0].second);
    ASSERT_TRUE(a.m_Textures[0].first);
    EXPECT_EQ("Bump", a.m_Textures[1].second);
    EXPECT_FALSE(a.m_Textures[1].first);
    EXPECT_EQ(a.m_Textures.size(), a.m_Textures.capacity());

    // The null material: a default one.
    EXPECT_TRUE(materials[1].m_strName.empty());
    EXPECT_TRUE(materials[1].m_Textures.empty());

    // One texture object for the two materials naming the path, read once, with its texels.
    ASSERT_EQ(1u, materials[2].m_Textures.size());
    EXPECT_EQ(a.m_Textures[0].first, materials[2].m_Textures[0].first);
    EXPECT_EQ(1, m_iReads);
    const GLuint texture = a.m_Textures[0].first->m_uiID;
    ASSERT_TRUE(glIsTexture(texture));
    std::vector<std::uint8_t> texels(16);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(texels.size()), texels.data());
    EXPECT_EQ(Texels(), texels);
    GLint maxLevel = 0;
    glGetTextureParameteriv(texture, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(1000, maxLevel);
    GLint levelOneWidth = 0;
    glGetTextureLevelParameteriv(texture, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    EXPECT_EQ(1, levelOneWidth) << "mipmaps built";

    // A second mesh naming the path loads nothing; a new path is read once.
    mesh.vMaterials = {MaterialWithTextures("Again", {{m_sShared, "Diffuse"}, {m_sOther, "Diffuse"}})};
    stage.source->m_Value = mesh;
    Run();
    EXPECT_EQ(2, m_iReads);
    ASSERT_EQ(2u, stage.Materials()[0].m_Textures.size());
    EXPECT_EQ(texture, stage.Materials()[0].m_Textures[0].first->m_uiID);
}

// A run whose mesh is not new: no GL object made or changed, no binding changed, nothing allocated;
// the outputs hand on the same members with their flags false.
TEST_F(MeshToNodeList, ARunWithoutANewMeshMakesNoGLCallAndFlagsNothing)
{
    Stage stage = AddStage(TwoGroupMesh());
    Run();
    const std::vector<Node*> nodes = stage.Nodes();
    const std::set<GLuint> buffers = stage.Buffers();
    stage.source->m_bValid = false;

    // Bindings that a GL call of the filter would change, set to what it would not set.
    GLuint sentinel = 0;
    glGenBuffers(1, &sentinel);
    glBindBuffer(GL_ARRAY_BUFFER, sentinel);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sentinel);
    glActiveTexture(GL_TEXTURE3);
    const GLObjects before = LivingObjects();

    Ulvo::DiveDedav::DefaultScopeExecuter executer;
    FindPort(*stage.filter, "Mesh", false)->SetValid(false);
    const size_t allocations = UlvoTest::AllocationCount();
    std::dynamic_pointer_cast<Ulvo::OpenGL::BaseFilter>(stage.filter)->ExecuteGL(executer);
    EXPECT_EQ(allocations, UlvoTest::AllocationCount());

    EXPECT_EQ(before, LivingObjects());
    GLint arrayBuffer = 0, elementBuffer = 0, activeTexture = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    EXPECT_EQ(GLint(sentinel), arrayBuffer);
    EXPECT_EQ(GLint(sentinel), elementBuffer);
    EXPECT_EQ(GL_TEXTURE3, activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &sentinel);

    // Through the graph: the same members, flagged not valid.
    Run();
    EXPECT_EQ(std::vector<bool>(5, false), LastFlags(stage));
    EXPECT_EQ(nodes, stage.Nodes());
    EXPECT_EQ(buffers, stage.Buffers());
    EXPECT_EQ(&stage.Nodes(), stage.nodes->m_vSeen.back().m_pData);
    EXPECT_EQ(stage.Materials().data(), stage.materials->m_vSeen.back().m_pData->data());
}

TEST_F(MeshToNodeList, ANewFilterConvertsOnlyAMeshThatArrivesNew)
{
    Stage stage = AddStage(TwoGroupMesh());
    stage.source->m_bValid = false;
    FindPort(*stage.filter, "Mesh", false)->SetValid(false);
    const GLObjects before = LivingObjects();
    Run();
    EXPECT_EQ(before, LivingObjects());
    EXPECT_TRUE(stage.Nodes().empty());
    EXPECT_EQ(std::vector<bool>(5, false), LastFlags(stage));
    stage.source->m_bValid = true;
    Run();
    EXPECT_EQ(2u, stage.Nodes().size());
    EXPECT_EQ(std::vector<bool>(5, true), LastFlags(stage));
}

// Corners outside an array: the run throws std::out_of_range and the previous nodes, buffers and
// materials stay as they were, without any GL work.
TEST_F(MeshToNodeList, AFaultyCornerThrowsOutOfRangeAndKeepsThePreviousConversion)
{
    auto faulty = [](std::function<void(MeshBuilder&)> shape) {
        MeshBuilder builder;
        for (int i = 0; i < 6; ++i)
            builder.Position({float(i), 0, 0});
        shape(builder);
        return builder.Group("Good").Triangle(0, 0, 1, 2).Group("Bad").Build();
    };
    const std::vector<std::pair<const char*, Ulvo::GFX::Mesh>> cases = {
        {"index 7 with 6 positions", faulty([](MeshBuilder& b) { b.Group("Late").Triangle(0, 0, 7, 1); })},
        {"a negative index", faulty([](MeshBuilder& b) { b.Group("Late").Quad(0, 0, 1, -1, 2); })},
        {"an index past a shorter normal array",
         faulty([](MeshBuilder& b) { b.Normal({0, 0, 1}).Normal({0, 0, 1}).Normal({0, 0, 1}).Group("Late").Triangle(0, 0, 1, 4); })},
        {"an index past a shorter texture-coordinate array",
         faulty([](MeshBuilder& b) { b.TexCoord({0, 0}).TexCoord({1, 0}).Group("Late").Quad(0, 0, 1, 2, 3); })},
    };
    Ulvo::GFX::Mesh good = TwoGroupMesh();
    good.vMaterials = {MaterialWithTextures("Kept")};
    Stage stage = AddStage(good);
    Run();
    const std::vector<Node*> nodes = stage.Nodes();
    const std::set<GLuint> buffers = stage.Buffers();
    const GLuint positions = stage.Buffer("Positions");

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        stage.source->m_Value = c.second;
        const GLObjects before = LivingObjects();
        EXPECT_THROW(Run(), std::out_of_range);
        EXPECT_EQ(before, LivingObjects());
        EXPECT_EQ(nodes, stage.Nodes());
        EXPECT_EQ("First", stage.Nodes()[0]->m_Name);
        EXPECT_EQ(3u, stage.Nodes()[0]->m_Triangles.size());
        EXPECT_EQ(buffers, stage.Buffers());
        EXPECT_EQ(positions, stage.Buffer("Positions"));
        for (GLuint buffer : buffers)
            EXPECT_TRUE(glIsBuffer(buffer)) << buffer;
        ASSERT_EQ(1u, stage.Materials().size());
        EXPECT_EQ("Kept", stage.Materials()[0].m_strName);
    }
    // A good mesh after them converts.
    stage.source->m_Value = TwoGroupMesh();
    Run();
    EXPECT_EQ(std::vector<bool>(5, true), LastFlags(stage));
}

// Every replaced buffer is deleted at the rebuild; "Reset" and destruction leave no buffer or
// texture of the filter; the run after "Reset" converts even a mesh that is not new.
TEST_F(MeshToNodeList, FreesWhatItReplacesAndEverythingOnResetAndDestruction)
{
    LoadReaderPlugins();
    UlvoTest::TestFiles files("ulvo-nodes");
    const std::wstring image = files.Write("wall.tga", UlvoTest::TgaFile(1, 1, {10, 20, 30, 255}));
    const GLObjects untouched = LivingObjects();

    Ulvo::GFX::Mesh mesh = TwoGroupMesh();
    mesh.vNormals.assign(6, V(0, 0, 1));
    mesh.vMaterials = {MaterialWithTextures("Wall", {{image, "Diffuse"}})};
    Stage stage = AddStage(mesh);
    std::set<GLuint> everHeld;
    for (int rebuild = 0; rebuild < 100; ++rebuild)
    {
        Run();
        const std::set<GLuint> held = stage.Buffers();
        ASSERT_EQ(2u + 2u * 2u, held.size()) << "positions, normals and two buffers per node";
        everHeld.insert(held.begin(), held.end());
    }
    const std::set<GLuint> current = stage.Buffers();
    for (GLuint buffer : everHeld)
        EXPECT_EQ(current.count(buffer) == 1, bool(glIsBuffer(buffer))) << buffer;
    GLObjects expected = untouched;
    expected.buffers.insert(current.begin(), current.end());
    expected.textures.insert(stage.Materials()[0].m_Textures[0].first->m_uiID);
    EXPECT_EQ(expected, LivingObjects()) << "one texture, loaded once";

    // "Reset": nothing of the filter is left; the outputs carry no deleted name.
    UlvoTest::RecordingInstrumenter instrumenter;
    stage.filter->Instrument(instrumenter);
    instrumenter.Press("Reset");
    EXPECT_EQ(untouched, LivingObjects());
    EXPECT_TRUE(stage.Nodes().empty());
    EXPECT_EQ(0u, stage.Buffer("Positions"));

    // A run whose mesh carries nothing does nothing; the next run with the old mesh converts.
    stage.source->m_pHandOn = nullptr;
    Run();
    EXPECT_EQ(untouched, LivingObjects());
    stage.source->m_pHandOn = &stage.source->m_Value;
    stage.source->m_bValid = false;
    Run();
    EXPECT_EQ(std::vector<bool>(5, true), LastFlags(stage));
    EXPECT_EQ(2u, stage.Nodes().size());
    EXPECT_NE(untouched, LivingObjects());

    // Destruction frees every GL object the filter made.
    m_pBlueprint.reset();
    stage = Stage();
    EXPECT_EQ(untouched, LivingObjects());
}

// Draws every node of its "Node List" with a program whose vertex inputs are ports, into a 16 x 16
// texture cleared to zero first: colour (0.25 + normal.x, 0.5 + texture coordinate.x, 0.75, 1).
class NodeDrawer : public Ulvo::OpenGL::BaseFilter
{
public:
    static constexpr const char* Vertex = "#version 330\n"
                                          "in vec3 Position;\n"
                                          "in vec3 Normal;\n"
                                          "in vec2 TexCoord;\n"
                                          "#pragma ULVO_PORT_ATTRIBUTE(Position,\"Positions\");\n"
                                          "#pragma ULVO_PORT_ATTRIBUTE(Normal,\"Normals\");\n"
                                          "#pragma ULVO_PORT_ATTRIBUTE(TexCoord,\"TextureCoords\");\n"
                                          "out vec3 vColour;\n"
                                          "void main() {\n"
                                          "  vColour = vec3(0.25 + Normal.x, 0.5 + TexCoord.x, 0.75);\n"
                                          "  gl_Position = vec4(Position, 1.0);\n"
                                          "}\n";
    static constexpr const char* Fragment = "#version 330\n"
                                            "in vec3 vColour;\n"
                                            "out vec4 colour;\n"
                                            "void main() { colour = vec4(vColour, 1.0); }\n";

    NodeDrawer(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name), m_Hooker(*this) {}
    ~NodeDrawer() override { ReleaseResourcesOnDestruction(); }

    void CreatePorts() override
    {
        AddPort(m_hNodes, std::make_unique<NodeListPort>(PortSettings(Receiving, "Node List")));
    }
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        ReleaseResources(device, context);
        m_uiProgram = Ulvo::OpenGL::BuildProgramFromMemory({{GL_VERTEX_SHADER, Vertex}, {GL_FRAGMENT_SHADER, Fragment}});
        m_Hooker.AddPortsFromShaderMemory(m_uiProgram, Vertex, L"");
        glGenTextures(1, &m_uiTexture);
        glBindTexture(GL_TEXTURE_2D, m_uiTexture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 16, 16);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &m_uiFramebuffer);
    }
    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        Ulvo::OpenGL::DeleteHookedProgram(m_Hooker, m_uiProgram);
        glDeleteTextures(1, &m_uiTexture);
        glDeleteFramebuffers(1, &m_uiFramebuffer);
        m_uiTexture = m_uiFramebuffer = 0;
    }
    void ExecuteGL(ScopeExecuter&) override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_uiTexture, 0);
        const GLfloat zero[4] = {0, 0, 0, 0};
        glClearBufferfv(GL_COLOR, 0, zero);
        glViewport(0, 0, 16, 16);
        glUseProgram(m_uiProgram);
        m_Hooker.BindAttributes(m_uiProgram);
        for (const Node* node : *m_hNodes->GetData())
        {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, node->m_IndexBuffer.m_uiID);
            glDrawElements(GL_TRIANGLES, GLsizei(3 * node->m_Triangles.size()), GL_UNSIGNED_INT, nullptr);
        }
        m_Hooker.UnbindAttributes(m_uiProgram);
        glUseProgram(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    GLuint m_uiTexture = 0;

private:
    Ulvo::OpenGL::GLSLShaderPortHooker m_Hooker;
    PortHandle<NodeListPort> m_hNodes;
    GLuint m_uiProgram = 0;
    GLuint m_uiFramebuffer = 0;
};

TEST_F(MeshToNodeList, ANodeOfAMeshWithoutNormalsOrTextureCoordinatesDrawsThroughAHookedProgram)
{
    Registry().RegisterFilter("Test.DrawNodes", FactoryOf<NodeDrawer>());
    // The left half of the target as one quad, positions only.
    const Ulvo::GFX::Mesh mesh = MeshBuilder()
                                     .Position({-1, -1, 0})
                                     .Position({0, -1, 0})
                                     .Position({0, 1, 0})
                                     .Position({-1, 1, 0})
                                     .Group("Left")
                                     .Quad(0, 0, 1, 2, 3)
                                     .Build();
    Stage stage = AddStage(mesh);
    auto drawer = Add<NodeDrawer>("Test.DrawNodes");
    Connect(*stage.filter, "Node List", *drawer, "Node List");
    for (const char* port : {"Positions", "Normals", "TextureCoords"})
        Connect(*stage.filter, port, *drawer, port);
    Run();
    EXPECT_EQ(0u, stage.Buffer("Normals"));
    EXPECT_EQ(0u, stage.Buffer("TextureCoords"));

    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    glGetTextureImage(drawer->m_uiTexture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size()), pixels.data());
    UlvoTest::WritePng("NodeWithoutNormals.png", 16, 16, pixels);
    // Pixel centres left of x = 8 lie inside the quad: the unfed inputs read (0, 0, 0).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const bool inside = (x + 0.5f) / 8.0f - 1.0f < 0.0f;
            const std::uint8_t* p = &pixels[size_t(4 * (16 * y + x))];
            const std::array<int, 4> expected = inside ? std::array<int, 4>{64, 128, 191, 255} : std::array<int, 4>{0, 0, 0, 0};
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(expected[size_t(c)], p[c], 1) << "pixel " << x << ", " << y << " channel " << c;
        }
}

TEST_F(MeshToNodeList, SavingLoadingAndRunningKeepsTheSixConnections)
{
    Stage stage = AddStage(TwoGroupMesh());
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ(std::vector<std::string>({"MainDevicePtr", "MainContextPtr", "hMeshIn", "hNodeListOut", "hMaterialsOut",
                                        "hPositionsOut", "hNormalsOut", "hTexCoordOut"}),
              SavedKeys(document, "MeshToNodeList"));

    auto filter = FilterOfType("MeshToNodeList");
    EXPECT_EQ(std::vector<std::string>({"Mesh", "Node List", "Materials", "Positions", "Normals", "TextureCoords"}),
              UlvoTest::PortNames(*filter));
    auto source = Neighbour<MeshSource>(*filter, "Mesh");
    ASSERT_TRUE(source);
    source->m_Value = TwoGroupMesh();
    auto nodes = Neighbour<NodeListProbe>(*filter, "Node List");
    auto materials = Neighbour<MaterialsProbe>(*filter, "Materials");
    auto positions = Neighbour<BufferProbe>(*filter, "Positions");
    auto normals = Neighbour<BufferProbe>(*filter, "Normals");
    auto texCoords = Neighbour<BufferProbe>(*filter, "TextureCoords");
    ASSERT_TRUE(nodes && materials && positions && normals && texCoords);
    EXPECT_NE(positions, normals);
    EXPECT_NE(normals, texCoords);
    Run();
    ASSERT_EQ(1u, nodes->m_vSeen.size());
    EXPECT_TRUE(nodes->m_vSeen.back().m_bValid);
    ASSERT_EQ(2u, nodes->m_vSeen.back().m_Value.size());
    EXPECT_EQ("First", nodes->m_vSeen.back().m_Value[0]->m_Name);
    EXPECT_TRUE(materials->m_vSeen.back().m_bValid);
    EXPECT_TRUE(positions->m_vSeen.back().m_bValid);
    EXPECT_TRUE(glIsBuffer(positions->m_vSeen.back().m_Value.m_uiID));
    EXPECT_TRUE(normals->m_vSeen.back().m_bValid);
    EXPECT_TRUE(texCoords->m_vSeen.back().m_bValid);
}

// The sample city, read by the core's mesh loader with the OBJ reader: one node per group, each
// group's first material with its "Diffuse" texture loaded.
TEST_F(MeshToNodeList, TheSampleCityGivesOneNodePerGroupEachWithItsDiffuseTexture)
{
    LoadReaderPlugins();
    const std::wstring path = Ulvo::GetExecutableDirectory() + L"../../Content/kestrune/Samples/city.obj";
    std::unique_ptr<Ulvo::GFX::Mesh> city =
        Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(m_Core).Load(path);
    ASSERT_TRUE(city);
    ASSERT_EQ(20u, city->vGroups.size());
    Stage stage = AddStage(*city);
    Run();

    const std::vector<Node*>& nodes = stage.Nodes();
    ASSERT_EQ(city->vGroups.size(), nodes.size());
    std::set<std::string> names;
    std::set<GLuint> textures;
    for (size_t n = 0; n < nodes.size(); ++n)
    {
        const Node& node = *nodes[n];
        SCOPED_TRACE(node.m_Name);
        names.insert(node.m_Name);
        EXPECT_EQ(city->vGroups[n].strName, node.m_Name);
        ASSERT_EQ(12u, node.m_Triangles.size()) << "a box: six quads";
        // A box of two by two lots, standing on the ground.
        EXPECT_EQ(2.0f, node.m_BoundingBoxMax[0] - node.m_BoundingBoxMin[0]);
        EXPECT_EQ(0.0f, node.m_BoundingBoxMin[1]);
        EXPECT_EQ(2.0f, node.m_BoundingBoxMax[2] - node.m_BoundingBoxMin[2]);
        const int material = node.m_MaterialIndices.front();
        ASSERT_GE(material, 0);
        ASSERT_LT(size_t(material), stage.Materials().size());
        const SimpleMaterial& first = stage.Materials()[size_t(material)];
        ASSERT_EQ(1u, first.m_Textures.size());
        EXPECT_EQ("Diffuse", first.m_Textures[0].second);
        ASSERT_TRUE(first.m_Textures[0].first);
        EXPECT_TRUE(glIsTexture(first.m_Textures[0].first->m_uiID));
        textures.insert(first.m_Textures[0].first->m_uiID);
    }
    EXPECT_EQ(20u, textures.size()) << "one image per material";
    for (const char* prefix : {"building_1", "Garage_1", "gas-station_1", "Hospital_1", "House_1", "house_12",
                               "misc-kiosk_1", "sky_scrape_03", "Object7", "tree_1", "HOUSE", "myhouse", "museum03"})
        EXPECT_EQ(1u, names.count(prefix)) << prefix;
}
} // namespace

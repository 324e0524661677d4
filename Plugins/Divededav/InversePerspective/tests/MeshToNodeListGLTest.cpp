// "MeshToNodeList" in graphs on a real context: the tests every mesh-group converter passes (nodes,
// buffers read back from the GPU, materials and their texture cache, runs without a new mesh,
// faulty meshes, the GL objects it owns, a blueprint round trip), a node drawn through a hooked
// program and the sample city.
#include "DiveDedav/MeshLoader.h"
#include "GLRenderDevice/BaseFilter.h"
#include "GLRenderDevice/GLSLShaderPortHooker.h"
#include "GLRenderDevice/ProgramBuilder.h"
#include "Plugins/Divededav/InversePerspective/tests/support/InversePerspectiveTestSupport.h"
#include "support/MeshGroupConverterTests.h"
#include "support/PngFile.h"

#include <array>
#include <cstdint>

namespace
{
using namespace InversePerspectiveTest;
using Ulvo::OpenGL::SimpleMaterial;

// The node filter as a mesh-group converter: every node has its two buffers, also without
// triangles, both filled through GL_ELEMENT_ARRAY_BUFFER.
struct NodeListConverter
{
    using Object = Node;
    using ListPort = NodeListPort;
    static const wchar_t* Plugin() { return L"InversePerspective"; }
    static const char* FilterType() { return "MeshToNodeList"; }
    static std::vector<std::pair<std::string, UlvoTest::ConverterOutput>> Outputs()
    {
        using UlvoTest::ConverterOutput;
        return {{"Node List", ConverterOutput::ObjectList}, {"Materials", ConverterOutput::Materials},
                {"Positions", ConverterOutput::Positions},  {"Normals", ConverterOutput::Normals},
                {"TextureCoords", ConverterOutput::TexCoords}};
    }
    static std::vector<std::string> SavedKeys()
    {
        return {"MainDevicePtr", "MainContextPtr", "hMeshIn",     "hNodeListOut",
                "hMaterialsOut", "hPositionsOut",  "hNormalsOut", "hTexCoordOut"};
    }
    static constexpr bool EmptyGroupsHaveBuffers = true;
    static constexpr GLenum MaterialIndexTarget = GL_ELEMENT_ARRAY_BUFFER;
    static const char* FaultText() { return nullptr; }
};

using MeshToNodeList = InversePerspectiveGLTest;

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

namespace UlvoTest
{
INSTANTIATE_TYPED_TEST_SUITE_P(MeshToNodeList, MeshGroupConverterTest, NodeListConverter);
} // namespace UlvoTest

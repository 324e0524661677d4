// "MeshToNodeList" in graphs on a real context: the tests every mesh-group converter passes (nodes,
// buffers read back from the GPU, materials and their texture cache, runs without a new mesh,
// faulty meshes, the GL objects it owns, a blueprint round trip, nodes drawn through a hooked
// program) and the sample city.
#include "DiveDedav/MeshLoader.h"
#include "Plugins/Divededav/InversePerspective/tests/support/InversePerspectiveTestSupport.h"
#include "support/MeshGroupConverterTests.h"

#include <set>
#include <string>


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
        return {{"Node List", ConverterOutput::ObjectList}, {"Materials", ConverterOutput::Materials}, {"Positions", ConverterOutput::Positions}, {"Normals", ConverterOutput::Normals}, {"TextureCoords", ConverterOutput::TexCoords}};
    }
    static std::vector<std::string> SavedKeys()
    {
        return {"MainDevicePtr", "MainContextPtr", "hMeshIn", "hNodeListOut",
                "hMaterialsOut", "hPositionsOut", "hNormalsOut", "hTexCoordOut"};
    }
    static constexpr bool EmptyGroupsHaveBuffers = true;
    static constexpr GLenum MaterialIndexTarget = GL_ELEMENT_ARRAY_BUFFER;
    static const char* FaultText() { return nullptr; }
};

using MeshToNodeList = InversePerspectiveGLTest;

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

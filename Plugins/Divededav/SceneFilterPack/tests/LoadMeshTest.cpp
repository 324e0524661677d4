// "Mesh.Load": the staged sample meshes by relative and absolute name, loading only when told,
// failures with their texts and retries, the pane's file picker, and the blueprint round trip.
#include "Plugins/Divededav/SceneFilterPack/tests/support/SceneFilterPackTestSupport.h"
#include "DiveDedav/MeshLoader.h"
#include "support/ErrorText.h"

#include <filesystem>
#include <set>

namespace
{
using namespace SceneFilterPackTest;
using Ulvo::GFX::Mesh;

// What the sample cube holds, counted from its file by hand: 8 corners, each on three sides with
// a normal of its own, give 24 vertices; 6 quads in one group "cube" with the one material.
void ExpectSampleCube(const Mesh& mesh)
{
    EXPECT_EQ(24u, mesh.vPositions.size());
    EXPECT_EQ(24u, mesh.vNormals.size());
    EXPECT_EQ(24u, mesh.vTexCoords.size());
    EXPECT_EQ(24u, mesh.vPositionLinks.size());
    ASSERT_EQ(1u, mesh.vGroups.size());
    EXPECT_EQ("cube", mesh.vGroups[0].strName);
    ASSERT_EQ(6u, mesh.vGroups[0].vFaces.size());
    std::set<int> corners;
    for (const Ulvo::GFX::MeshFace& face : mesh.vGroups[0].vFaces)
    {
        EXPECT_EQ(0, face.iMaterial);
        EXPECT_EQ(4u, face.vIndices.size());
        corners.insert(face.vIndices.begin(), face.vIndices.end());
    }
    EXPECT_EQ(24u, corners.size()) << "every vertex is the corner of one side";

    ASSERT_EQ(1u, mesh.vMaterials.size());
    ASSERT_TRUE(mesh.vMaterials[0]);
    const Ulvo::GFX::MaterialT<float>& material = *mesh.vMaterials[0];
    EXPECT_EQ("CubeMaterial", material.Name);
    EXPECT_FLOAT_EQ(0.8f, material.Diffuse[0]);
    EXPECT_FLOAT_EQ(0.6f, material.Diffuse[1]);
    EXPECT_FLOAT_EQ(0.4f, material.Diffuse[2]);
    // The texture is found beside the material library, in the staged content directory.
    ASSERT_EQ(1u, material.Textures.size());
    EXPECT_EQ("Diffuse", material.Textures[0].second);
    EXPECT_TRUE(std::filesystem::equivalent(Ulvo::Platform::PathFromWide(material.Textures[0].first),
                                            Ulvo::Platform::PathFromWide(SampleContentDirectory() + L"cube.tga")))
        << Ulvo::WStringToString(material.Textures[0].first);
}

class LoadMesh : public OneFilterTest<MeshProbe>
{
protected:
    LoadMesh() : OneFilterTest("Mesh.Load", "Mesh", "Mesh") {}

    // The user picks the file in the pane.
    void Pick(const std::wstring& name) { m_pPane->Set<std::wstring>("File name", name); }
    std::string RunError()
    {
        return UlvoTest::ErrorText<std::runtime_error>([this] { Run(); });
    }
};

TEST_F(LoadMesh, LoadsTheSampleCubeAtTheFirstRunAndFlagsOnlyThatRun)
{
    Pick(L"cube.obj");
    const MeshProbe::Seen* seen = RunTwiceNewOnlyInTheFirst(*m_pProbe);
    ASSERT_NE(nullptr, seen);
    ExpectSampleCube(seen->m_Value);

    // Choosing the same file again loads it again.
    Pick(L"cube.obj");
    Run();
    EXPECT_TRUE(m_pProbe->m_vSeen.back().m_bValid);
}

TEST_F(LoadMesh, AnAbsoluteNameIsUsedAsItIsAndARelativeOneFromTheContentDirectory)
{
    const std::string tetrahedron = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
    const struct
    {
        std::wstring name;
        size_t positions;
    } cases[] = {
        {SampleContentDirectory() + L"cube.obj", 24}, // the sample, picked by its path
        {m_Scratch.Write("picked.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), 3}, // anywhere else
        {L"tetrahedron.OBJ", 4}, // upper-case extension through the "obj" reader
        {m_Scratch.Write("TETRA.Obj", tetrahedron), 4},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(Ulvo::WStringToString(each.name));
        Pick(each.name);
        Run();
        ASSERT_TRUE(m_pProbe->m_vSeen.back().m_bValid);
        EXPECT_EQ(each.positions, m_pProbe->m_vSeen.back().m_Value.vPositions.size());
    }
    const Mesh& tetra = m_pProbe->m_vSeen.back().m_Value;
    EXPECT_TRUE(tetra.vNormals.empty());
    ASSERT_EQ(1u, tetra.vGroups.size());
    EXPECT_EQ(4u, tetra.vGroups[0].vFaces.size());
}

TEST_F(LoadMesh, ANameOfNoFileThrowsAndEveryLaterRunTriesAgain)
{
    std::filesystem::create_directory(Ulvo::Platform::PathFromWide(m_Scratch.Path("folder.obj")));
    // The base directory alone, a missing file, a directory, a missing absolute file.
    for (const std::wstring& name : {std::wstring(), std::wstring(L"missing.obj"), m_Scratch.Path("folder.obj"),
                                     m_Scratch.Path("missing.obj")})
    {
        SCOPED_TRACE(Ulvo::WStringToString(name));
        Pick(name);
        EXPECT_EQ("Mesh file does not exist.", RunError());
        EXPECT_EQ("Mesh file does not exist.", RunError());
    }
    EXPECT_TRUE(m_pProbe->m_vSeen.empty());

    // The file appears under the name: the next run loads it without a pane change.
    m_Scratch.Write("missing.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    Run();
    ASSERT_EQ(1u, m_pProbe->m_vSeen.size());
    EXPECT_TRUE(m_pProbe->m_vSeen[0].m_bValid);
    EXPECT_EQ(3u, m_pProbe->m_vSeen[0].m_Value.vPositions.size());
}

TEST_F(LoadMesh, AFileThatYieldsNoMeshLeavesNoMeshUntilAnotherLoads)
{
    // No reader for "mtl"; an empty OBJ file yields nothing.
    for (const std::wstring& name : {std::wstring(L"cube.mtl"), m_Scratch.Write("empty.obj", "")})
    {
        SCOPED_TRACE(Ulvo::WStringToString(name));
        Pick(name);
        EXPECT_EQ("No mesh loaded", RunError());
        EXPECT_EQ("No mesh loaded", RunError());
    }
    EXPECT_TRUE(m_pProbe->m_vSeen.empty());
    Pick(L"cube.obj");
    Run();
    ASSERT_EQ(1u, m_pProbe->m_vSeen.size());
    EXPECT_TRUE(m_pProbe->m_vSeen[0].m_bValid);
}

TEST_F(LoadMesh, AReaderErrorPassesOnAndTheNextRunTriesAgain)
{
    Pick(L"cube.obj");
    Run();
    const std::wstring broken = m_Scratch.Write("broken.obj", "v 0 0 0\nf 1 x 2\n");
    Pick(broken);
    EXPECT_THROW(Run(), std::exception);
    // The mesh loaded before is still on the output.
    EXPECT_EQ(m_pProbe->m_vSeen[0].m_pData, DataAt<Mesh>(*m_pFilter, "Mesh"));

    m_Scratch.Write("broken.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    Run();
    EXPECT_TRUE(m_pProbe->m_vSeen.back().m_bValid);
    EXPECT_EQ(3u, m_pProbe->m_vSeen.back().m_Value.vPositions.size());
}

TEST_F(LoadMesh, ThePaneOffersTheMeshReadersRegisteredWhenItIsBuilt)
{
    const UlvoTest::InstrumentRow& row = m_pPane->Row("File name");
    EXPECT_EQ("AddFile", row.m_sKind);
    EXPECT_EQ(L"*.obj", row.m_sWideText);
    EXPECT_EQ(std::vector<std::string>{"File name"}, m_pPane->Labels());

    auto& loader = Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(m_Core);
    loader.RegisterLoader(L"ply", [](const char*, unsigned int, const std::filesystem::path&) {
        return std::unique_ptr<Mesh>();
    });
    EXPECT_EQ(L"*.obj;*.ply", PaneOf(*m_pFilter)->Row("File name").m_sWideText);
}

TEST_F(LoadMesh, TheFileNameSurvivesSaveAndLoadAndTheLoadedFilterLoadsAtItsFirstRun)
{
    Pick(L"cube.obj");
    Run();
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"Out0", "Filename"}), SavedKeys(document, "Mesh.Load"));

    std::shared_ptr<Filter> loaded = FilterOfType("Mesh.Load");
    EXPECT_EQ(L"cube.obj", PaneOf(*loaded)->Bound<std::wstring>("File name"));
    const MeshProbe::Seen* seen = RunTwiceNewOnlyInTheFirst(*LoadedProbeOn<MeshProbe>(*loaded, "Mesh"));
    ASSERT_NE(nullptr, seen);
    ExpectSampleCube(seen->m_Value);
}
} // namespace

// The mesh value, the mesh loader and the light value.
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/LightSource.h"
#include "DiveDedav/MeshLoader.h"
#include "DiveDedav/tests/LoaderTestT.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using Ulvo::GFX::Mesh;
namespace fs = std::filesystem;

// The smallest mesh in which every list of the mesh has an entry: three vertices with one normal,
// one texture coordinate and one link each, a material, and a group with one face. The copy and
// move tests need this, because a list that was empty from the start could not show whether it had
// been copied or moved.
Mesh MakeTriangle()
{
    Mesh mesh;
    mesh.vPositions = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
    mesh.vNormals = {{{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}};
    mesh.vTexCoords = {{{0, 0}}, {{1, 0}}, {{0, 1}}};
    mesh.vPositionLinks.resize(3);
    mesh.vMaterials.push_back(std::make_shared<Ulvo::GFX::MaterialT<float>>());
    Ulvo::GFX::MeshGroup group;
    group.strName = "Triangle";
    group.vFaces.push_back(Ulvo::GFX::MeshFace{0, {0, 1, 2}});
    mesh.vGroups.push_back(group);
    return mesh;
}

// Changes the copy at each depth, in a position, in an index inside a group's face and in the
// group's name, and finds the original unchanged. The materials are held by shared pointers, so
// copying the list copies the pointers, and a name given through the copy shows in the original.
TEST(MeshTest, CopySharesMaterialsOnly)
{
    Mesh original = MakeTriangle();
    Mesh copy = original;
    copy.vPositions[0][0] = 5.0f;
    copy.vGroups[0].vFaces[0].vIndices[0] = 2;
    copy.vGroups[0].strName = "Copy";
    copy.vMaterials[0]->Name = "Shared";

    EXPECT_EQ(original.vPositions[0][0], 0.0f);
    EXPECT_EQ(original.vGroups[0].vFaces[0].vIndices[0], 0);
    EXPECT_EQ(original.vGroups[0].strName, "Triangle");
    EXPECT_EQ(original.vMaterials[0], copy.vMaterials[0]);
    EXPECT_EQ(original.vMaterials[0]->Name, "Shared");
    // The two owners are the lists of the original and of the copy. A further pointer kept by
    // either mesh would raise the count.
    EXPECT_EQ(original.vMaterials[0].use_count(), 2);
}

// Reads the source after the move on purpose. A moved-from vector is empty when its storage has
// been taken over; if Mesh lost its move constructor, for instance through a declared destructor,
// std::move would quietly copy and the source would keep its three vertices.
TEST(MeshTest, MoveLeavesTheSourceEmpty)
{
    Mesh source = MakeTriangle();
    const Mesh moved = std::move(source);
    EXPECT_EQ(moved.vPositions.size(), 3u);
    EXPECT_EQ(moved.vPositionLinks.size(), 3u);
    EXPECT_TRUE(source.vPositions.empty() && source.vNormals.empty() && source.vTexCoords.empty() &&
                source.vPositionLinks.empty() && source.vMaterials.empty() && source.vGroups.empty());
}

TEST(MeshTest, NewMaterialAndLinks)
{
    const Ulvo::GFX::MaterialT<float> material;
    EXPECT_EQ(material.Name, "Unknown");
    EXPECT_EQ(material.Diffuse, (Ulvo::VectorT<float, 3>{{0, 0, 0}}));
    EXPECT_EQ(material.Opacity, 1.0f);
    EXPECT_EQ(material.Shininess, 1.0f);
    EXPECT_EQ(material.Spare, 1.0f);
    EXPECT_TRUE(material.Textures.empty());
    EXPECT_TRUE(Mesh().vPositionLinks.empty());
    EXPECT_TRUE(MakeTriangle().vPositionLinks[0].IsEmpty()); // -1: no further vertex
}

TEST(LightSourceTest, DefaultLight)
{
    const Ulvo::GFX::LightSource light;
    EXPECT_EQ(light.m_iLightType, Ulvo::GFX::LightSource::PointLight);
    EXPECT_EQ(light.m_vPosition, (Ulvo::VectorT<float, 4>{{0, 0, 0, 1}}));
    EXPECT_EQ(light.m_vColor, (Ulvo::VectorT<float, 4>{{1, 1, 1, 1}}));
    EXPECT_EQ(light.m_vAttenuation, (Ulvo::VectorT<float, 3>{{0, 1, 0}}));
    EXPECT_EQ(light.m_fSpotCutoff, 1.0f);
    EXPECT_EQ(light.m_vSpotDirection, (Ulvo::VectorT<float, 3>{{0, 0, 0}}));
    // The enumerators are pinned as numbers, so inserting or reordering light types fails here.
    EXPECT_EQ(Ulvo::GFX::LightSource::SpotLight, 1);
    EXPECT_EQ(Ulvo::GFX::LightSource::DirectionalLight, 2);
    EXPECT_EQ(Ulvo::GFX::LightSource::Unknown, 3);
}

using MeshLoaderTest = UlvoTest::LoaderTestT<Ulvo::GFX::MeshLoader, Mesh>;

// The reader is registered as "obj" and the file is called Cube.OBJ, so the extension has to match
// without regard to case.
TEST_F(MeshLoaderTest, ReaderGetsTheBytesAndTheParentDirectory)
{
    GetLoader().RegisterLoader(L"obj", Reader(1));
    EXPECT_EQ(LastReader(GetLoader().Load(WriteFile("models/Cube.OBJ", "v 0 0 0"))), 1);
    ASSERT_EQ(m_Calls.size(), 1u);
    EXPECT_EQ(m_Calls[0].bytes, "v 0 0 0");
    EXPECT_EQ(m_Calls[0].directory, m_Directory / "models"); // material libraries are found from here
}

// Readers are registered with ply first, yet the filter lists obj first: its order is that of the
// extensions and not of the registration.
TEST_F(MeshLoaderTest, RegistrationAndFilter)
{
    EXPECT_EQ(GetLoader().GetExtensionFilter(), L"");
    GetLoader().RegisterLoader(L"ply", Reader(2));
    GetLoader().RegisterLoader(L"obj", Reader(1));
    EXPECT_EQ(GetLoader().GetExtensionFilter(), L"*.obj;*.ply");
    // An empty function does not replace the reader that is there: the next load still reaches
    // reader 1. Only the real reader 3 registered afterwards takes its place.
    GetLoader().RegisterLoader(L"obj", Ulvo::GFX::MeshLoader::LoadFunction());
    EXPECT_EQ(LastReader(GetLoader().Load(WriteFile("a.obj", "x"))), 1);
    GetLoader().RegisterLoader(L"obj", Reader(3));
    EXPECT_EQ(LastReader(GetLoader().Load(WriteFile("a.obj", "x"))), 3);
}

TEST_F(MeshLoaderTest, NothingToReadAndFailures)
{
    GetLoader().RegisterLoader(L"obj", Reader(1));
    EXPECT_FALSE(GetLoader().Load(WriteFile("empty.obj", "")));
    EXPECT_FALSE(GetLoader().Load(WriteFile("mesh.stl", "solid")));
    // A name without a "." has no extension that names a reader.
    EXPECT_FALSE(GetLoader().Load(WriteFile("mesh", "v 0 0 0")));
    // Covers empty.obj too: its extension has a reader, but a file without bytes gives no mesh and
    // the reader is not called at all.
    EXPECT_TRUE(m_Calls.empty());

    try
    {
        // Having nothing to read gives an empty result, but a missing file throws, and the message
        // carries the full path.
        GetLoader().Load((m_Directory / "missing.obj").wstring());
        ADD_FAILURE();
    }
    catch (const Ulvo::ExceptionFileMissing& error)
    {
        EXPECT_EQ(std::string(error.what()), "File does not exist " + (m_Directory / "missing.obj").string());
    }
    // Replaces reader 1 by one that throws. Load has to let the exception through to its caller;
    // the file holds a byte because an empty one would not reach the reader.
    GetLoader().RegisterLoader(L"obj", [](const char*, unsigned int, const fs::path&) -> std::unique_ptr<Mesh> { throw Ulvo::ExceptionFileIO("Bad mesh"); });
    EXPECT_THROW(GetLoader().Load(WriteFile("bad.obj", "x")), Ulvo::ExceptionFileIO);
}
} // namespace

// The mesh value, the mesh loader and the light value.
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/LightSource.h"
#include "DiveDedav/MeshLoader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace
{
using Ulvo::GFX::Mesh;
namespace fs = std::filesystem;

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
    EXPECT_EQ(original.vMaterials[0].use_count(), 2);
}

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
    EXPECT_EQ(Ulvo::GFX::LightSource::SpotLight, 1);
    EXPECT_EQ(Ulvo::GFX::LightSource::DirectionalLight, 2);
    EXPECT_EQ(Ulvo::GFX::LightSource::Unknown, 3);
}

class MeshLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Directory = fs::temp_directory_path() / ("ulvo-mesh-test-" + std::to_string(::getpid()));
        fs::create_directories(m_Directory / "models");
    }
    void TearDown() override
    {
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
        fs::remove_all(m_Directory);
    }

    Ulvo::GFX::MeshLoader& Loader() { return Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(m_Core); }

    std::wstring WriteFile(const std::string& name, const std::string& bytes)
    {
        const fs::path file = m_Directory / name;
        FILE* stream = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
        std::fclose(stream);
        return file.wstring();
    }

    Ulvo::GFX::MeshLoader::LoadFunction Reader(std::size_t tag)
    {
        return [this, tag](const char* data, unsigned int size, const fs::path& directory)
        {
            m_Calls.push_back({std::string(data, size), directory});
            auto mesh = std::make_unique<Mesh>();
            mesh->vPositions.resize(tag);
            return mesh;
        };
    }

    Ulvo::Core m_Core;
    fs::path m_Directory;
    std::vector<std::pair<std::string, fs::path>> m_Calls;
};

TEST_F(MeshLoaderTest, ReaderGetsTheBytesAndTheParentDirectory)
{
    Loader().RegisterLoader(L"obj", Reader(1));
    auto mesh = Loader().Load(WriteFile("models/Cube.OBJ", "v 0 0 0"));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vPositions.size(), 1u);
    ASSERT_EQ(m_Calls.size(), 1u);
    EXPECT_EQ(m_Calls[0].first, "v 0 0 0");
    EXPECT_EQ(m_Calls[0].second, m_Directory / "models"); // material libraries are found from here
}

TEST_F(MeshLoaderTest, RegistrationAndFilter)
{
    EXPECT_EQ(Loader().GetExtensionFilter(), L"");
    Loader().RegisterLoader(L"ply", Reader(2));
    Loader().RegisterLoader(L"obj", Reader(1));
    EXPECT_EQ(Loader().GetExtensionFilter(), L"*.obj;*.ply");
    Loader().RegisterLoader(L"obj", Ulvo::GFX::MeshLoader::LoadFunction());
    EXPECT_EQ(Loader().Load(WriteFile("a.obj", "x"))->vPositions.size(), 1u);
    Loader().RegisterLoader(L"obj", Reader(3));
    EXPECT_EQ(Loader().Load(WriteFile("a.obj", "x"))->vPositions.size(), 3u);
}

TEST_F(MeshLoaderTest, NothingToReadAndFailures)
{
    Loader().RegisterLoader(L"obj", Reader(1));
    EXPECT_FALSE(Loader().Load(WriteFile("empty.obj", "")));
    EXPECT_FALSE(Loader().Load(WriteFile("mesh.stl", "solid")));
    EXPECT_TRUE(m_Calls.empty());

    try
    {
        Loader().Load((m_Directory / "missing.obj").wstring());
        ADD_FAILURE();
    }
    catch (const Ulvo::ExceptionFileMissing& error)
    {
        EXPECT_EQ(std::string(error.what()), "File does not exist " + (m_Directory / "missing.obj").string());
    }
    Loader().RegisterLoader(L"obj", [](const char*, unsigned int, const fs::path&) -> std::unique_ptr<Mesh>
                            { throw Ulvo::ExceptionFileIO("Bad mesh"); });
    EXPECT_THROW(Loader().Load(WriteFile("bad.obj", "x")), Ulvo::ExceptionFileIO);
}
} // namespace

// The three staged loader plug-ins, loaded through the plug-in manager: their records and
// the readers they register with the core's image and mesh loaders.
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/File.h"
#include "DiveDedav/ImageLoader.h"
#include "DiveDedav/MeshLoader.h"
#include "Engine/PluginManager.h"
#include "support/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using UlvoTest::StagedPluginDirectory;

// Each test runs against its own core, into which SetUp loads the staged plug-ins and from which
// TearDown releases the singletons. Tests fetch the image or mesh loader from that core and so
// reach the readers registered there. Input files are written into a temporary directory that
// lives as long as the fixture.
class LoaderPlugins : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's
        // directory.
        m_Directory = std::filesystem::temp_directory_path() / ("ulvo-loader-plugins-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Directory);
        Ulvo::DependentSingleton<Ulvo::PluginManager>::GetInstance(m_Core).LoadPlugins(StagedPluginDirectory());
    }
    // The loaders hold functions of the plug-ins: the manager unloads them last.
    void TearDown() override
    {
        // This runs while m_Core still exists, since members are destroyed only after TearDown
        // returns.
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
        std::filesystem::remove_all(m_Directory);
    }

    std::wstring Write(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        const auto path = m_Directory / name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a loader opens the returned path.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path.wstring();
    }

    Ulvo::Core m_Core;
    std::filesystem::path m_Directory;
};

// Entries without a description are skipped. The result is the pointer held in the list, not a
// copy, and is null if no name matches.
const Ulvo::PluginDescription* FindPlugin(const Ulvo::PluginManager::PluginList& plugins, const std::string& name)
{
    for (const auto& plugin : plugins)
        if (plugin.second && plugin.second->m_sName == name)
            return plugin.second;
    return nullptr;
}
} // namespace

TEST_F(LoaderPlugins, RegisterTheirExtensions)
{
    // Both image plug-ins feed one loader, so the exact string also fixes the order and the
    // separator.
    EXPECT_EQ(Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(m_Core).GetExtensionFilter(), L"*.dds;*.tga");
    EXPECT_EQ(Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(m_Core).GetExtensionFilter(), L"*.obj");
}

TEST_F(LoaderPlugins, DescriptionRecords)
{
    struct Expected
    {
        const char* name;
        const char* description;
        bool hasShutdown;
    };
    const Expected plugins[] = {
        {"DdsImageReader", "Image loader for dds files", true},
        {"ObjMeshReader", "Mesh loader for obj files", true},
        {"TgaImageReader", "Image loader for tga files", false},
    };
    // A second manager on its own core only scans; its plug-ins are not initialised.
    Ulvo::Core other;
    auto& manager = Ulvo::DependentSingleton<Ulvo::PluginManager>::GetInstance(other);
    const Ulvo::PluginManager::PluginList list = manager.ScanPluginDirectory(StagedPluginDirectory());
    for (const Expected& expected : plugins)
    {
        const Ulvo::PluginDescription* description = FindPlugin(list, expected.name);
        // Stops the test here, because the checks below dereference the pointer.
        ASSERT_NE(description, nullptr) << expected.name;
        EXPECT_EQ(description->m_iFirst, 16);
        EXPECT_EQ(description->m_sDescription, expected.description);
        EXPECT_TRUE(bool(description->m_InitCallback));
        EXPECT_FALSE(bool(description->m_SecondCallback));
        EXPECT_EQ(bool(description->m_ShutdownCallback), expected.hasShutdown) << expected.name;
        EXPECT_EQ(description->m_iSecond, 0);
    }
}

TEST_F(LoaderPlugins, FilesReachTheirReadersByLowerCasedExtension)
{
    auto& images = Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(m_Core);
    // An 18-byte header for an uncompressed 1 x 1 image of 32 bits, then one pixel stored as blue
    // 10, green 20, red 30, alpha 40. The reader swaps blue and red, giving 30, 20, 10, 40.
    const auto image = images.Load(Write("X.TGA", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0, 10, 20, 30, 40}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Data, (std::vector<uint8_t>{30, 20, 10, 40}));

    try
    {
        // 127 bytes are one short of the 4-byte magic and 124-byte header that begin a DDS file.
        // The reader's own message shows that the mixed-case extension was matched.
        images.Load(Write("bad.Dds", std::vector<unsigned char>(127, 'D')));
        FAIL() << "no error";
    }
    catch (const Ulvo::ExceptionParsing& error)
    {
        EXPECT_STREQ(error.what(), "Invalid DDS texture file.");
    }

    auto& meshes = Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(m_Core);
    const std::string obj = "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n";
    // The library must be on disk before the mesh is loaded, as the load follows mtllib. The
    // texture t.tga is never written: only its resolved path is checked.
    Write("m.mtl", {'n', 'e', 'w', 'm', 't', 'l', ' ', 'a', '\n', 'm', 'a', 'p', '_', 'K', 'd', ' ', 't', '.', 't', 'g', 'a', '\n'});
    const auto mesh = meshes.Load(Write("Mesh.OBJ", std::vector<unsigned char>(obj.begin(), obj.end())));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vPositions.size(), 3u);
    ASSERT_EQ(mesh->vMaterials.size(), 1u);
    // Index 0 is the single material "a", chosen by usemtl before the face.
    EXPECT_EQ(mesh->vGroups.at(0).vFaces.at(0).iMaterial, 0);
    // The library and the texture are found in the OBJ file's directory.
    EXPECT_EQ(mesh->vMaterials[0]->Textures.at(0).first, (m_Directory / "t.tga").wstring());
}

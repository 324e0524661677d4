// Loads the three staged loader plug-ins into a core and checks what they register.
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/File.h"
#include "DiveDedav/ImageLoader.h"
#include "DiveDedav/MeshLoader.h"
#include "DiveDedav/PluginDescription.h"
#include "Platform/Library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct LoadedPlugin
{
    Ulvo::Platform::LibraryHandle library = nullptr;
    Ulvo::PluginDescription* description = nullptr;
};

// Test programs run two levels below the engine root, beside bin/Win32/Plugins/.
LoadedPlugin Load(const std::string& name)
{
    LoadedPlugin plugin;
    const std::wstring path = Ulvo::GetExecutableDirectory() + L"../Win32/Plugins/" + std::wstring(name.begin(), name.end()) + L".so";
    plugin.library = Ulvo::Platform::LoadLibraryFile(path);
    EXPECT_NE(plugin.library, nullptr) << Ulvo::Platform::GetLastLibraryError();
    if (!plugin.library)
        return plugin;
    auto get = reinterpret_cast<Ulvo::GetPluginDescriptionFunction>(
        Ulvo::Platform::GetLibrarySymbol(plugin.library, "GetPluginDescription"));
    EXPECT_NE(get, nullptr) << name;
    if (get)
        plugin.description = get();
    return plugin;
}

struct Expected
{
    const char* name;
    const char* description;
    bool hasShutdown;
};
const Expected kPlugins[] = {
    {"DdsImageReader", "Image loader for dds files", true},
    {"ObjMeshReader", "Mesh loader for obj files", true},
    {"TgaImageReader", "Image loader for tga files", false},
};
} // namespace

TEST(LoaderPlugins, DescriptionsAndRegistrations)
{
    std::vector<LoadedPlugin> plugins;
    Ulvo::Core core;
    for (const Expected& expected : kPlugins)
    {
        plugins.push_back(Load(expected.name));
        const Ulvo::PluginDescription* description = plugins.back().description;
        ASSERT_NE(description, nullptr) << expected.name;
        EXPECT_EQ(description->m_sName, expected.name);
        EXPECT_EQ(description->m_iFirst, 16);
        EXPECT_EQ(description->m_sDescription, expected.description);
        EXPECT_TRUE(bool(description->m_InitCallback));
        EXPECT_FALSE(bool(description->m_SecondCallback));
        EXPECT_EQ(bool(description->m_ShutdownCallback), expected.hasShutdown) << expected.name;
        EXPECT_EQ(description->m_iSecond, 0);
    }
    for (const LoadedPlugin& plugin : plugins)
        plugin.description->m_InitCallback(core);

    auto& images = Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(core);
    auto& meshes = Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(core);
    ASSERT_EQ(images.m_Loaders.size(), 2u);
    EXPECT_EQ(images.m_Loaders.count(L"tga"), 1u);
    EXPECT_EQ(images.m_Loaders.count(L"dds"), 1u);
    ASSERT_EQ(meshes.m_Loaders.size(), 1u);
    EXPECT_EQ(meshes.m_Loaders.count(L"obj"), 1u);

    // The registered readers are the plug-ins' own: a TGA pixel and a DDS error come through.
    const unsigned char tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0, 10, 20, 30, 40};
    const auto image = images.LoadFromMemory(L"tga", reinterpret_cast<const char*>(tga), sizeof(tga), {});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Data, (std::vector<uint8_t>{30, 20, 10, 40}));
    EXPECT_THROW(images.LoadFromMemory(L"dds", "DDS ", 4, {}), Ulvo::ExceptionParsing);

    // The loaders hold functions of the plug-ins: release them before unloading.
    Ulvo::DependentSingletonBase::ReleaseInstances(core);
    for (const LoadedPlugin& plugin : plugins)
        EXPECT_TRUE(Ulvo::Platform::FreeLibraryFile(plugin.library));
}

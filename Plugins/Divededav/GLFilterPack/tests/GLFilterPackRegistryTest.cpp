// The staged GL filter plug-in: its entry, its description record and the filters it registers.
// The tables grow: a new filter adds its row here.
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"

#include <cxxabi.h>
#include <elf.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

namespace
{
using namespace GLFilterPackTest;

struct Row
{
    const char* id;
    const char* className;
    const char* tags;
    const char* description;
    const char* sourceFile;
};

// Every filter the plug-in registers, with its record.
const std::vector<Row> FilterRows = {
    {"OpenGL.BufferAsPoints", "FilterBufferAsPoints", "OpenGL;Buffer;Points;Debug",
     "For visualizing the contents of a Buffer using points", "src\\FilterBufferAsPoints.cpp"},
    {"OpenGL.MeshToBuffer", "FilterMeshToBuffer", "OpenGL;Mesh;Buffer;", "For converting a GFX::Mesh to OpenGL Buffers",
     "src\\FilterMeshToBuffer.cpp"},
    {"OpenGL.Shade.SimpleMesh", "FilterShadeSimpleMesh", "OpenGL;Mesh;Shading;",
     "For shading a mesh (without textures)", "src\\FilterShadeSimpleMesh.cpp"},
    {"OpenGL.Texture.Flipper", "FilterTextureFlipper", "OpenGL;Texture;Flip", "For flipping between two textures",
     "src\\FilterTextureFlipper.cpp"},
    {"OpenGL.Texture.GenerateMipMap", "FilterTextureGenerateMipMap", "OpenGL;Texture;MipMap",
     "For explicit mipmap generation", "src\\FilterTextureGenerateMipMap.cpp"},
    {"OpenGL.Texture.Size", "FilterTextureSize", "OpenGL;Texture;Size", "For retrieving the size of an OpenGL texture",
     "src\\FilterTextureSize.cpp"},
    {"OpenGL.Texture3D.Size", "FilterTextureSize3D", "OpenGL;Texture;Texture3D;Size",
     "For retrieving the size of an OpenGL 3D texture", "src\\FilterTextureSize3D.cpp"},
};

// Every control-flow filter it registers by name: {id, class}.
const std::vector<std::pair<std::string, std::string>> ControlFlowRows = {};

// The demangled name of the object's dynamic class.
template <typename T>
std::string ClassOf(const T& object)
{
    const std::type_info& type = typeid(object);
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The functions and objects a 64-bit ELF shared object defines in its dynamic symbol table.
std::vector<std::string> ExportedSymbols(const std::wstring& path)
{
    std::ifstream file(Ulvo::Platform::PathFromWide(path), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(Elf64_Ehdr))
        throw std::runtime_error("not an ELF file");
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
    std::vector<std::string> names;
    for (int i = 0; i < header->e_shnum; ++i)
    {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        const char* strings = bytes.data() + sections[sections[i].sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
        for (size_t s = 0; s < sections[i].sh_size / sizeof(Elf64_Sym); ++s)
        {
            const int type = ELF64_ST_TYPE(symbols[s].st_info);
            if (symbols[s].st_shndx != SHN_UNDEF && (type == STT_FUNC || type == STT_OBJECT))
                names.push_back(strings + symbols[s].st_name);
        }
    }
    return names;
}

class GLFilterPackRegistryTest : public ::testing::Test
{
protected:
    // The registry goes before the plug-in whose factories it holds.
    void TearDown() override
    {
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
        Ulvo::DependentSingletonBase::ReleaseInstances(m_OtherCore);
    }
    FilterRegistry& RegistryOf(Ulvo::Core& core) { return Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core); }

    StagedPlugin m_Plugin;
    Ulvo::Core m_Core;
    Ulvo::Core m_OtherCore;
};

TEST_F(GLFilterPackRegistryTest, ThePluginExportsOnlyItsEntry)
{
    EXPECT_EQ(std::vector<std::string>{"GetPluginDescription"}, ExportedSymbols(StagedPluginPath()));
}

TEST_F(GLFilterPackRegistryTest, TheDescriptionRecordIsExactAndStaysTheSame)
{
    Ulvo::PluginDescription* description = m_Plugin.Description();
    ASSERT_NE(nullptr, description);
    EXPECT_EQ("DivededavGLFilterPack", description->m_sName);
    EXPECT_EQ(16, description->m_iFirst);
    EXPECT_EQ("Divededav filter regarding OpenGL", description->m_sDescription);
    EXPECT_TRUE(description->m_InitCallback);
    EXPECT_FALSE(description->m_SecondCallback);
    ASSERT_TRUE(description->m_ShutdownCallback);
    EXPECT_EQ(0, description->m_iSecond);

    description->m_InitCallback(m_Core);
    EXPECT_EQ(description, m_Plugin.Description());
    description->m_ShutdownCallback();
}

TEST_F(GLFilterPackRegistryTest, EveryRegisteredFilterHasItsRowAndMakesItsClassUnderItsId)
{
    m_Plugin.Description()->m_InitCallback(m_Core);
    FilterRegistry& registry = RegistryOf(m_Core);

    std::vector<std::string> ids;
    for (const Row& row : FilterRows)
        ids.push_back(row.id);
    EXPECT_EQ(Sorted(ids), Sorted(registry.GetFilterNames()));

    for (const Row& row : FilterRows)
    {
        SCOPED_TRACE(row.id);
        const FilterDesc desc = registry.GetFilterDesc(row.id);
        EXPECT_EQ(row.id, desc.m_sName);
        EXPECT_EQ(row.tags, desc.m_sTags);
        EXPECT_EQ(row.description, desc.m_sDescription);
        EXPECT_EQ(row.sourceFile, desc.m_sSourceFile);

        // Without a device the filter cannot initialise: ports only.
        std::shared_ptr<Filter> filter = registry.CreateFilter(row.id, FilterRegistry::CreateFlagSkipInitialize);
        ASSERT_TRUE(filter);
        EXPECT_EQ(row.id, filter->GetName());
        EXPECT_EQ(row.id, filter->GetTypeName());
        EXPECT_EQ(std::string("DivededavGLFilterPack::") + row.className, ClassOf(*filter));
    }

    std::vector<std::string> controlFlowIds;
    for (const auto& row : ControlFlowRows)
    {
        controlFlowIds.push_back(row.first);
        EXPECT_THROW(registry.GetFilterDesc(row.first), std::runtime_error) << "registered by name only";
        std::shared_ptr<ControlFlowFilter> filter = registry.CreateControlFlowFilter(row.first, nullptr, 0);
        ASSERT_TRUE(filter);
        EXPECT_EQ(row.first, filter->GetTypeName());
        EXPECT_EQ("DivededavGLFilterPack::" + row.second, ClassOf(*filter));
    }
    EXPECT_EQ(Sorted(controlFlowIds), Sorted(registry.GetControlFlowFilterNames()));
}

TEST_F(GLFilterPackRegistryTest, ASecondInitKeepsTheSetAndAnotherCoreKeepsItsOwnRegistry)
{
    m_Plugin.Description()->m_InitCallback(m_Core);
    FilterRegistry& registry = RegistryOf(m_Core);
    const std::vector<std::string> names = Sorted(registry.GetFilterNames());
    const std::vector<std::string> controlFlowNames = Sorted(registry.GetControlFlowFilterNames());
    for (const Row& row : FilterRows)
        registry.RegisterFilter(FilterDesc(row.id, "", "Replaced meanwhile.", "", nullptr));

    m_Plugin.Description()->m_InitCallback(m_Core);
    EXPECT_EQ(names, Sorted(registry.GetFilterNames()));
    EXPECT_EQ(controlFlowNames, Sorted(registry.GetControlFlowFilterNames()));
    for (const Row& row : FilterRows)
        EXPECT_EQ(row.description, registry.GetFilterDesc(row.id).m_sDescription);

    FilterRegistry& other = RegistryOf(m_OtherCore);
    EXPECT_NE(&registry, &other);
    EXPECT_TRUE(other.GetFilterNames().empty());
    m_Plugin.Description()->m_InitCallback(m_OtherCore);
    EXPECT_EQ(names, Sorted(other.GetFilterNames()));
    other.RegisterFilter(FilterDesc("Test.OnlyInTheOtherCore", "", "", "", nullptr));
    EXPECT_EQ(names, Sorted(registry.GetFilterNames()));
    EXPECT_EQ(names.size() + 1, other.GetFilterNames().size());
}
} // namespace

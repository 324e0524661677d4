// Fuzz target of the MTL reader on its own: any text gives materials with distinct names, each
// texture with a path and one of the channels the reader knows.
#include "Plugins/MeshLoader/ObjMeshReader/MtlReader.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Larger inputs find nothing new and slow every run down.
    if (size > 64 * 1024)
        return 0;
    static const std::set<std::string> channels = {"Ambient", "Diffuse", "Specular", "Emissive", "SpecularExponent",
                                                   "Displacement", "Alpha", "Reflection", "Bump"};
    const auto materials =
        Ulvo::GFX::ReadMtlText(reinterpret_cast<const char*>(data), size, L"/nonexistent-ulvo-fuzz-directory");
    std::set<std::string> names;
    for (const auto& material : materials)
    {
        if (!names.insert(material.name).second)
            std::abort();
        for (const auto& texture : material.textures)
            if (texture.first.empty() || !channels.count(texture.second))
                std::abort();
    }
    return 0;
}

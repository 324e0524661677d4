// The reader of MTL material libraries, which OBJ files name in "mtllib" lines.
#pragma once

#include "DiveDedav/VectorT.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace GFX
{
// One material of an MTL library as read, with the values the mesh material does not take.
struct MtlMaterial
{
    std::string name;
    VectorT<float, 3> ambient;
    VectorT<float, 3> diffuse;
    VectorT<float, 3> specular;
    VectorT<float, 3> emissive;
    float ns = 1.0f;
    float ni = 0.0f;
    float d = 1.0f;
    float bumpMultiplier = 1.0f;
    std::vector<std::pair<std::wstring, std::string>> textures;
};

// The materials of a library's text, in the order of their first "newmtl"; relative texture
// names are joined to the directory (the OBJ file's).
std::vector<MtlMaterial> ReadMtlText(const char* bytes, size_t size, const std::wstring& directory);

// The materials of the library file of that name in the directory; throws when the file cannot be
// read. A library above 64 MiB is skipped with a debug message.
std::vector<MtlMaterial> ReadMaterialLibrary(const std::wstring& directory, std::string_view name);
} // namespace GFX
} // namespace Ulvo

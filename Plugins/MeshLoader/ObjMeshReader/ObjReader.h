// The Wavefront OBJ reader with its MTL material libraries.
#pragma once

#include "DiveDedav/Mesh.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace GFX
{
// Reads a whole OBJ file into a mesh with one vertex per distinct corner triple; material
// libraries and relative texture names are taken from the directory. A malformed face
// index throws std::invalid_argument or std::out_of_range; a material library that cannot
// be read only contributes no materials.
// Large texts are parsed in line-aligned parts side by side, one per hardware thread; the mesh is
// the same as from one part.
std::unique_ptr<Mesh> ReadObjMesh(const char* bytes, unsigned int size, const std::filesystem::path& directory);

// ReadObjMesh with the text split into at most `parts` parts, however small it is.
std::unique_ptr<Mesh> ReadObjMeshInParts(const char* bytes, unsigned int size, const std::filesystem::path& directory,
                                         unsigned int parts);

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
} // namespace GFX
} // namespace Ulvo

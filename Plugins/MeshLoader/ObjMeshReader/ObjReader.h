// The Wavefront OBJ reader; the MTL material libraries it reads are MtlReader's.
#pragma once

#include "DiveDedav/Mesh.h"

#include <filesystem>
#include <memory>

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
} // namespace GFX
} // namespace Ulvo

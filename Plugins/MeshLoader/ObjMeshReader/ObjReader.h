// The Wavefront OBJ reader with its MTL material libraries.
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
std::unique_ptr<Mesh> ReadObjMesh(const char* bytes, unsigned int size, const std::filesystem::path& directory);
} // namespace GFX
} // namespace Ulvo

// The mesh of a parsed OBJ file, with one vertex per distinct corner triple.
#pragma once

#include "DiveDedav/Mesh.h"
#include "Plugins/MeshLoader/ObjMeshReader/ObjPartJoiner.h"

#include <memory>

namespace Ulvo
{
namespace GFX
{
namespace Obj
{
// The mesh of the parsed file: its groups in name order, each face's corners as vertices numbered in
// the order of first use, polygons of more than four corners as fans of triangles, and the
// materials. Takes the parsed faces and materials from the file.
std::unique_ptr<Mesh> BuildMesh(ParsedObj& obj);
} // namespace Obj
} // namespace GFX
} // namespace Ulvo

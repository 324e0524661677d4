// The Wavefront OBJ reader: the text parsed in parts, joined in file order, built into a mesh.
#include "Plugins/MeshLoader/ObjMeshReader/ObjReader.h"

#include "Plugins/MeshLoader/ObjMeshReader/ObjMeshBuilder.h"
#include "Plugins/MeshLoader/ObjMeshReader/ObjPartJoiner.h"
#include "Plugins/MeshLoader/ObjMeshReader/ObjPartParser.h"

#include <algorithm>
#include <cstddef>
#include <thread>

namespace Ulvo
{
namespace GFX
{
// Runs the parse, the join and the build in that order; a null text is read as empty whatever its
// size, and a part count of 0 as 1.
std::unique_ptr<Mesh> ReadObjMeshInParts(const char* bytes, unsigned int size, const std::filesystem::path& directory,
                                         unsigned int parts)
{
    const char* const end = bytes ? bytes + size : bytes;
    Obj::ParsedObj obj = Obj::JoinParts(Obj::ParseParts(bytes, end, std::max(parts, 1u)), directory);
    return Obj::BuildMesh(obj);
}

std::unique_ptr<Mesh> ReadObjMesh(const char* bytes, unsigned int size, const std::filesystem::path& directory)
{
    // The hardware count may be reported as 0 when it is unknown.
    const size_t threads = std::max(std::thread::hardware_concurrency(), 1u);
    // Each part gets at least 1 MiB on average: 5 MiB on eight threads gives five parts.
    const size_t parts = std::min<size_t>(threads, bytes ? size / Obj::kMinPartBytes : 0);
    return ReadObjMeshInParts(bytes, size, directory, unsigned(std::max<size_t>(parts, 1)));
}
} // namespace GFX
} // namespace Ulvo

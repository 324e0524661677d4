// The join of an OBJ text's parsed parts in file order into one parsed file, with the materials of
// the libraries that its "mtllib" lines name.
#pragma once

#include "Plugins/MeshLoader/ObjMeshReader/MtlReader.h"
#include "Plugins/MeshLoader/ObjMeshReader/ObjPartParser.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Ulvo
{
namespace GFX
{
namespace Obj
{
// Consecutive faces (in file order) of one part, one group and one material.
struct FaceRun
{
    uint32_t group;
    int32_t material;
    uint32_t part;
    uint32_t firstFace;
    uint32_t endFace;
};

struct ParsedGroup
{
    std::string name;
    size_t polygonCount = 0; // faces of more than four corners count their triangles
    bool named = false; // a "g" line named it, so it exists without faces
};

// The parsed file: the vertex arrays of all parts, the materials, the groups and the runs of faces.
struct ParsedObj
{
    std::vector<VectorT<float, 3>> positions;
    std::vector<VectorT<float, 3>> normals;
    std::vector<VectorT<float, 2>> texCoords;
    std::vector<MtlMaterial> materials;
    std::vector<ParsedPart> parts;
    std::vector<FaceRun> runs;
    std::vector<ParsedGroup> groups; // [0] holds the faces before the first "g" line
};

// Joins the parts in file order: counts negative indices back from the entries of all earlier
// lines, gathers the vertex arrays, and replays the "g", "usemtl" and "mtllib" lines in order,
// reading each material library from the directory when its line comes.
ParsedObj JoinParts(std::vector<ParsedPart> parts, const std::filesystem::path& directory);
} // namespace Obj
} // namespace GFX
} // namespace Ulvo

// Fuzz target of the OBJ reader: any input gives a mesh that keeps the mesh's invariants,
// or a malformed-index error.
#include "Plugins/MeshLoader/ObjMeshReader/ObjReader.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckMesh(const Ulvo::GFX::Mesh& mesh)
{
    const size_t count = mesh.vPositions.size();
    Check(mesh.vNormals.empty() || mesh.vNormals.size() == count);
    Check(mesh.vTexCoords.empty() || mesh.vTexCoords.size() == count);
    Check(mesh.vPositionLinks.size() == count);
    for (const auto& link : mesh.vPositionLinks)
        Check(link.GetIndex() < count);
    for (const auto& group : mesh.vGroups)
        for (const auto& face : group.vFaces)
        {
            Check(face.vIndices.size() <= 4);
            Check(face.iMaterial >= -1 && face.iMaterial < int(mesh.vMaterials.size()));
            for (int index : face.vIndices)
                Check(index >= 0 && size_t(index) < count);
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Larger inputs find nothing new and slow every run down.
    if (size > 64 * 1024)
        return 0;
    try
    {
        // A directory that does not exist: material libraries named by the input are not found.
        const auto mesh = Ulvo::GFX::ReadObjMesh(reinterpret_cast<const char*>(data), unsigned(size),
                                                 "/nonexistent-ulvo-fuzz-directory");
        Check(mesh != nullptr);
        CheckMesh(*mesh);
    }
    catch (const std::invalid_argument&)
    {
    }
    catch (const std::out_of_range&)
    {
    }
    return 0;
}

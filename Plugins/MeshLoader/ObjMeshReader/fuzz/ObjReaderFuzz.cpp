// Fuzz target of the OBJ reader: any input gives a mesh that keeps the mesh's invariants,
// or a malformed-index error; read in several parts it gives the same mesh or the same error.
#include "Plugins/MeshLoader/ObjMeshReader/ObjReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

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
template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameMesh(const Ulvo::GFX::Mesh& a, const Ulvo::GFX::Mesh& b)
{
    if (!SameBytes(a.vPositions, b.vPositions) || !SameBytes(a.vNormals, b.vNormals) ||
        !SameBytes(a.vTexCoords, b.vTexCoords) || a.vPositionLinks.size() != b.vPositionLinks.size() ||
        a.vGroups.size() != b.vGroups.size() || a.vMaterials.size() != b.vMaterials.size())
        return false;
    for (size_t v = 0; v < a.vPositionLinks.size(); ++v)
        if (a.vPositionLinks[v].GetIndex() != b.vPositionLinks[v].GetIndex())
            return false;
    for (size_t g = 0; g < a.vGroups.size(); ++g)
    {
        if (a.vGroups[g].strName != b.vGroups[g].strName || a.vGroups[g].vFaces.size() != b.vGroups[g].vFaces.size())
            return false;
        for (size_t f = 0; f < a.vGroups[g].vFaces.size(); ++f)
            if (a.vGroups[g].vFaces[f].iMaterial != b.vGroups[g].vFaces[f].iMaterial ||
                a.vGroups[g].vFaces[f].vIndices != b.vGroups[g].vFaces[f].vIndices)
                return false;
    }
    return true;
}

// The mesh of the input, or the name of the error it gave.
struct Outcome
{
    std::unique_ptr<Ulvo::GFX::Mesh> mesh;
    std::string error;
};

Outcome Read(const uint8_t* data, size_t size, unsigned int parts)
{
    Outcome outcome;
    try
    {
        // A directory that does not exist: material libraries named by the input are not found.
        outcome.mesh = Ulvo::GFX::ReadObjMeshInParts(reinterpret_cast<const char*>(data), unsigned(size),
                                                     "/nonexistent-ulvo-fuzz-directory", parts);
        Check(outcome.mesh != nullptr);
    }
    catch (const std::invalid_argument& e)
    {
        outcome.error = std::string(typeid(e).name()) + e.what();
    }
    catch (const std::out_of_range& e)
    {
        outcome.error = std::string(typeid(e).name()) + e.what();
    }
    return outcome;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Larger inputs find nothing new and slow every run down.
    if (size > 64 * 1024)
        return 0;
    const Outcome whole = Read(data, size, 1);
    if (whole.mesh)
        CheckMesh(*whole.mesh);
    // Two to five parts, chosen by the input, so that parts begin at lines of every kind.
    const Outcome split = Read(data, size, 2 + unsigned(size % 4));
    Check(whole.error == split.error);
    Check(!whole.mesh || SameMesh(*whole.mesh, *split.mesh));
    return 0;
}

// The mesh value that mesh ports carry: vertices, same-position links, shared materials and face groups.
#pragma once

#include "DiveDedav/IndexBasedHandleT.h"
#include "DiveDedav/VectorT.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace GFX
{
// A material as the mesh readers fill it.
template <typename T>
class MaterialT
{
public:
    VectorT<T, 3> Ambient;
    VectorT<T, 3> Diffuse;
    VectorT<T, 3> Specular;
    VectorT<T, 3> Emissive;
    T Opacity = T(1);
    T Shininess = T(1); // the specular exponent
    T Spare = T(1); // made as 1; no reader fills it
    std::string Name = "Unknown";
    // Image path and the kind of map ("Diffuse", "Bump" ...).
    std::vector<std::pair<std::wstring, std::string>> Textures;
};

class MeshFace
{
public:
    int iMaterial = -1; // index into the mesh's materials, -1 for none
    std::vector<int> vIndices; // corners in order: three for a triangle, four for a quad
};

class MeshGroup
{
public:
    std::string strName;
    std::vector<MeshFace> vFaces;
};

// A plain value. A copy has its own geometry, groups and faces and shares the material objects;
// a move leaves the source empty. Vertex i is position i, normal i, texture coordinate i and link i.
class Mesh
{
public:
    std::vector<VectorT<float, 3>> vPositions;
    std::vector<VectorT<float, 3>> vNormals; // empty or one per vertex
    std::vector<VectorT<float, 2>> vTexCoords; // empty or one per vertex
    // The next vertex made from the same source position (a ring through all of them); -1: none.
    std::vector<IndexBasedHandleT<unsigned int, -1>> vPositionLinks;
    std::vector<std::shared_ptr<MaterialT<float>>> vMaterials; // an entry may be empty
    std::vector<MeshGroup> vGroups;
};
} // namespace GFX
} // namespace Ulvo

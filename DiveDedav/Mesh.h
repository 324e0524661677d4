// The mesh value: vertices, same-position links, shared materials and named face groups.
#pragma once

#include "DiveDedav/VectorT.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
template <typename T, int Invalid>
class IndexBasedHandleT
{
public:
    IndexBasedHandleT() = default;
    explicit IndexBasedHandleT(T index) : m_Index(index) {}
    T GetIndex() const { return m_Index; }
    bool IsValid() const { return m_Index != static_cast<T>(Invalid); }

private:
    T m_Index = static_cast<T>(Invalid);
};

namespace GFX
{
template <typename T>
class MaterialT
{
public:
    VectorT<T, 3> Ambient;
    VectorT<T, 3> Diffuse;
    VectorT<T, 3> Specular;
    VectorT<T, 3> Emissive;
    T Opacity = T(1);
    T Shininess = T(1);
    T Reflectivity = T(1);
    std::string Name = "Unknown";
    std::vector<std::pair<std::wstring, std::string>> Textures;
};

struct MeshFace
{
    int iMaterial = -1;
    std::vector<int> vIndices;
};

struct MeshGroup
{
    std::string strName;
    std::vector<MeshFace> vFaces;
};

class Mesh
{
public:
    std::vector<VectorT<float, 3>> vPositions;
    std::vector<VectorT<float, 3>> vNormals;
    std::vector<VectorT<float, 2>> vTexCoords;
    std::vector<IndexBasedHandleT<unsigned int, -1>> vPositionLinks;
    std::vector<std::shared_ptr<MaterialT<float>>> vMaterials;
    std::vector<MeshGroup> vGroups;
};
} // namespace GFX
} // namespace Ulvo

// Builds meshes for tests, faulty ones too: positions, normals, texture coordinates, links,
// materials and faces one by one.
#pragma once

#include "DiveDedav/Mesh.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace UlvoTest
{
using Vec2 = std::array<float, 2>;
using Vec3 = std::array<float, 3>;

// Builds a mesh step by step. Faces go into the current group (one named "default" is made for
// a face before any Group call); corner indices are taken as given, also outside the vertex
// arrays, so that tests can hand the filters faulty meshes.
//     Ulvo::GFX::Mesh mesh = MeshBuilder()
//                                .Position({0, 0, 0}).Position({1, 0, 0}).Position({0, 1, 0})
//                                .Links({-1, -1, -1})
//                                .Triangle(-1, 0, 1, 2)
//                                .Build();
class MeshBuilder
{
public:
    MeshBuilder& Position(Vec3 p)
    {
        m_Mesh.vPositions.push_back(Vector3(p));
        return *this;
    }
    MeshBuilder& Normal(Vec3 n)
    {
        m_Mesh.vNormals.push_back(Vector3(n));
        return *this;
    }
    MeshBuilder& TexCoord(Vec2 t)
    {
        Ulvo::VectorT<float, 2> value;
        value[0] = t[0];
        value[1] = t[1];
        m_Mesh.vTexCoords.push_back(value);
        return *this;
    }
    // A position with its normal and texture coordinate.
    MeshBuilder& Vertex(Vec3 p, Vec3 n, Vec2 t) { return Position(p).Normal(n).TexCoord(t); }

    // An empty pointer stands for a material slot without a material.
    MeshBuilder& Material(std::shared_ptr<Ulvo::GFX::MaterialT<float>> material)
    {
        m_Mesh.vMaterials.push_back(std::move(material));
        return *this;
    }

    // Appends the next vertex's link: the following vertex on the ring of vertices made from one
    // position, -1 for none; any value is taken as given.
    MeshBuilder& Link(long long next)
    {
        Ulvo::IndexBasedHandleT<unsigned int, -1> link;
        link.SetIndex(static_cast<unsigned int>(next));
        m_Mesh.vPositionLinks.push_back(link);
        return *this;
    }
    MeshBuilder& Links(std::initializer_list<long long> next)
    {
        for (long long each : next)
            Link(each);
        return *this;
    }

    MeshBuilder& Group(const std::string& name)
    {
        m_Mesh.vGroups.emplace_back();
        m_Mesh.vGroups.back().strName = name;
        return *this;
    }
    MeshBuilder& Face(int material, std::vector<int> corners)
    {
        if (m_Mesh.vGroups.empty())
            Group("default");
        Ulvo::GFX::MeshFace face;
        face.iMaterial = material;
        face.vIndices = std::move(corners);
        m_Mesh.vGroups.back().vFaces.push_back(std::move(face));
        return *this;
    }
    MeshBuilder& Triangle(int material, int a, int b, int c) { return Face(material, {a, b, c}); }
    MeshBuilder& Quad(int material, int a, int b, int c, int d) { return Face(material, {a, b, c, d}); }

    Ulvo::GFX::Mesh Build() const { return m_Mesh; }

private:
    static Ulvo::VectorT<float, 3> Vector3(Vec3 v)
    {
        Ulvo::VectorT<float, 3> value;
        value[0] = v[0];
        value[1] = v[1];
        value[2] = v[2];
        return value;
    }

    Ulvo::GFX::Mesh m_Mesh;
};
} // namespace UlvoTest

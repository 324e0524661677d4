// Meshes for the smooth-normal filter's tests and benchmark: a height field whose vertices are
// split at every grid point (rings of one to four vertices), one ring through a whole mesh, and
// smooth normals computed the plain way, walking around every ring from every vertex.
#pragma once

#include "DiveDedav/Mesh.h"

#include <cmath>
#include <vector>

namespace SceneFilterPackTest
{
inline Ulvo::Vector3f V3(float x, float y, float z)
{
    Ulvo::Vector3f v;
    v[0] = x;
    v[1] = y;
    v[2] = z;
    return v;
}

// The vertices of one position linked in a ring in their index order.
inline void LinkRing(Ulvo::GFX::Mesh& mesh, const std::vector<int>& ring)
{
    for (size_t k = 0; k < ring.size(); ++k)
        mesh.vPositionLinks[size_t(ring[k])].SetIndex(unsigned(ring[(k + 1) % ring.size()]));
}

// A height field of columns x rows cells, each cell two triangles on four vertices of its own, so
// every inner grid point is four vertices (a ring of four), every border point two, every corner one.
inline Ulvo::GFX::Mesh SeamGrid(int columns, int rows)
{
    Ulvo::GFX::Mesh mesh;
    auto height = [](int x, int y) { return float((x * 7 + y * 13) % 5) * 0.25f + float(x % 3) * 0.125f; };
    std::vector<std::vector<int>> rings(size_t((columns + 1) * (rows + 1)));
    mesh.vGroups.resize(1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            const int first = int(mesh.vPositions.size());
            const int corners[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
            for (const auto& c : corners)
            {
                mesh.vPositions.push_back(V3(float(c[0]), float(c[1]), height(c[0], c[1])));
                rings[size_t(c[1] * (columns + 1) + c[0])].push_back(int(mesh.vPositions.size()) - 1);
            }
            Ulvo::GFX::MeshFace lower, upper;
            lower.vIndices = {first, first + 1, first + 2};
            upper.vIndices = {first, first + 2, first + 3};
            mesh.vGroups[0].vFaces.push_back(lower);
            mesh.vGroups[0].vFaces.push_back(upper);
        }
    mesh.vPositionLinks.resize(mesh.vPositions.size());
    for (const std::vector<int>& ring : rings)
        LinkRing(mesh, ring);
    return mesh;
}

// Smooth normals the plain way: per triangle the cross product into its corners, then from every
// vertex in ascending order a walk along its links around its ring back to itself (so every link
// must lead around a ring), then each sum normalised.
inline std::vector<Ulvo::Vector3f> WalkedNormals(const Ulvo::GFX::Mesh& mesh)
{
    const size_t n = mesh.vPositions.size();
    const auto& P = mesh.vPositions;
    std::vector<Ulvo::Vector3f> accumulated(n, V3(0, 0, 0));
    auto add = [](Ulvo::Vector3f& to, const Ulvo::Vector3f& v) {
        for (int c = 0; c < 3; ++c)
            to[c] += v[c];
    };
    auto cross = [&P](int o, int a, int b) {
        const float u[3] = {P[a][0] - P[o][0], P[a][1] - P[o][1], P[a][2] - P[o][2]};
        const float v[3] = {P[b][0] - P[o][0], P[b][1] - P[o][1], P[b][2] - P[o][2]};
        return V3(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
    };
    for (const auto& group : mesh.vGroups)
        for (const auto& face : group.vFaces)
        {
            const std::vector<int>& i = face.vIndices;
            const Ulvo::Vector3f f = cross(i[0], i[1], i[2]);
            for (int corner : {i[0], i[1], i[2]})
                add(accumulated[size_t(corner)], f);
        }
    std::vector<Ulvo::Vector3f> sums(n, V3(0, 0, 0));
    for (size_t i = 0; i < n; ++i)
    {
        size_t j = i;
        do
        {
            add(sums[j], accumulated[i]);
            j = mesh.vPositionLinks[j].GetIndex();
        } while (j != i);
    }
    for (Ulvo::Vector3f& s : sums)
    {
        const double length = std::sqrt(double(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]));
        for (int c = 0; c < 3; ++c)
            s[c] = float(s[c] * (1.0 / length));
    }
    return sums;
}

// count vertices on one ring: triangles 3k, 3k+1, 3k+2 alternately facing +z and +x, and the
// vertices left over (count % 3) at (3, 3, 3).
inline Ulvo::GFX::Mesh OneRingMesh(int count)
{
    Ulvo::GFX::Mesh mesh;
    mesh.vGroups.resize(1);
    for (int t = 0; t < count / 3; ++t)
    {
        const float z = float(t);
        mesh.vPositions.push_back(V3(0, 0, z));
        mesh.vPositions.push_back(t % 2 == 0 ? V3(1, 0, z) : V3(0, 1, z));
        mesh.vPositions.push_back(t % 2 == 0 ? V3(0, 1, z) : V3(0, 0, z + 1));
        Ulvo::GFX::MeshFace face;
        face.vIndices = {3 * t, 3 * t + 1, 3 * t + 2};
        mesh.vGroups[0].vFaces.push_back(face);
    }
    while (int(mesh.vPositions.size()) < count)
        mesh.vPositions.push_back(V3(3, 3, 3));
    mesh.vPositionLinks.resize(mesh.vPositions.size());
    std::vector<int> ring(mesh.vPositions.size());
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = int(i);
    LinkRing(mesh, ring);
    return mesh;
}
} // namespace SceneFilterPackTest

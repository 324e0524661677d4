// The arrows of the coordinate-system display, built procedurally: discs, tubes and cones of 40
// segments merged into a unit arrow along +y, turned onto the three axes.
//
// The segment angles are a_i = i / 6.2331853 (single precision), so the closing segment is short;
// sine and cosine are taken in double precision from the float angle and rounded to float.
#pragma once

#include "DiveDedav/MatrixT.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace DivededavGLFilterPack
{
namespace CoordinateSystemGeometry
{
struct PrimitiveMesh
{
    std::vector<float> positions; // x, y, z per vertex
    std::vector<float> normals; // one per position
    std::vector<std::uint32_t> indices; // three per triangle

    size_t VertexCount() const { return positions.size() / 3; }
    void Add(float x, float y, float z, float nx, float ny, float nz)
    {
        positions.insert(positions.end(), {x, y, z});
        normals.insert(normals.end(), {nx, ny, nz});
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
};

constexpr int Segments = 40;

inline float Angle(int i)
{
    return static_cast<float>(i) / 6.2331853f;
}
inline float Sin(int i)
{
    return static_cast<float>(std::sin(static_cast<double>(Angle(i))));
}
inline float Cos(int i)
{
    return static_cast<float>(std::cos(static_cast<double>(Angle(i))));
}

// A disc in the plane y = p.y facing up (+y) or down (-y); 41 vertices, 40 triangles.
inline PrimitiveMesh CreateDisc(const float p[3], bool up, float r)
{
    PrimitiveMesh mesh;
    const float ny = up ? 1.0f : -1.0f;
    mesh.Add(p[0], p[1], p[2], 0, ny, 0);
    for (int i = 0; i < Segments; ++i)
        mesh.Add(p[0] + Sin(i) * r, p[1], p[2] + Cos(i) * r, 0, ny, 0);
    for (std::uint32_t k = 1; k <= Segments; ++k)
        mesh.Triangle(k, 0, (k % Segments) + 1);
    return mesh;
}

// The open side wall of a cylinder; 80 vertices, 80 triangles.
inline PrimitiveMesh CreateTube(const float p[3], float r, float h)
{
    PrimitiveMesh mesh;
    for (int i = 0; i < Segments; ++i)
    {
        const float length = std::sqrt(Sin(i) * Sin(i) + Cos(i) * Cos(i));
        const float nx = Sin(i) / length, nz = Cos(i) / length;
        const float x = p[0] + Sin(i) * r, z = p[2] + Cos(i) * r;
        mesh.Add(x, p[1], z, nx, 0, nz);
        mesh.Add(x, p[1] + h, z, nx, 0, nz);
    }
    for (std::uint32_t i = 0; i < Segments; ++i)
    {
        const std::uint32_t n = (i + 1) % Segments;
        mesh.Triangle(2 * i + 1, 2 * i, 2 * n);
        mesh.Triangle(2 * i + 1, 2 * n, 2 * n + 1);
    }
    return mesh;
}

// The open mantle of a cone, apex up, the apex repeated per segment with that segment's normal;
// 80 vertices, 40 triangles.
inline PrimitiveMesh CreateCone(const float p[3], float r, float h)
{
    PrimitiveMesh mesh;
    for (int i = 0; i < Segments; ++i)
    {
        const float length = std::sqrt(Sin(i) * Sin(i) + Cos(i) * Cos(i));
        const float u = Sin(i) / length, w = Cos(i) / length, v = h / r;
        const float n = std::sqrt(u * u + v * v + w * w);
        mesh.Add(p[0], p[1] + h, p[2], u / n, v / n, w / n);
        mesh.Add(p[0] + Sin(i) * r, p[1], p[2] + Cos(i) * r, u / n, v / n, w / n);
    }
    for (std::uint32_t i = 0; i < Segments; ++i)
        mesh.Triangle(2 * i, 2 * i + 1, 2 * ((i + 1) % Segments) + 1);
    return mesh;
}

// a with b appended, b's indices moved past a's vertices.
inline PrimitiveMesh MergeMeshes(PrimitiveMesh a, const PrimitiveMesh& b)
{
    const std::uint32_t offset = static_cast<std::uint32_t>(a.VertexCount());
    a.positions.insert(a.positions.end(), b.positions.begin(), b.positions.end());
    a.normals.insert(a.normals.end(), b.normals.begin(), b.normals.end());
    for (std::uint32_t index : b.indices)
        a.indices.push_back(index + offset);
    return a;
}

// 121 vertices, 80 triangles.
inline PrimitiveMesh CreateArrowHead(const float p[3], float r, float h)
{
    return MergeMeshes(CreateDisc(p, false, r), CreateCone(p, r, h));
}

// 162 vertices, 160 triangles.
inline PrimitiveMesh CreateCylinder(const float p[3], float r, float h)
{
    const float top[3] = {p[0], p[1] + h, p[2]};
    return MergeMeshes(MergeMeshes(CreateDisc(p, false, r), CreateTube(p, r, h)), CreateDisc(top, true, r));
}

// The unit arrow along +y from the origin: a shaft to 0.97 and a head from 0.9215 to the tip at
// 1.0; 283 vertices, 240 triangles.
inline PrimitiveMesh CreateArrow()
{
    const float origin[3] = {0, 0, 0};
    const float headBase[3] = {0, 0.9215f, 0};
    return MergeMeshes(CreateCylinder(origin, 0.02f, 0.97f), CreateArrowHead(headBase, 0.07f, 1.0f - 0.9215f));
}

// Positions through m (divided by w), normals through the transposed inverse's 3x3 block, not
// renormalised. Throws "Matrix is singular" for a singular m.
inline PrimitiveMesh TransformMesh(PrimitiveMesh mesh, const Ulvo::Matrix44f& m)
{
    const Ulvo::Matrix44f inverse = Ulvo::InvertMatrix44(m);
    for (size_t v = 0; v < mesh.VertexCount(); ++v)
    {
        float* p = &mesh.positions[3 * v];
        float* n = &mesh.normals[3 * v];
        float out[4];
        for (int row = 0; row < 4; ++row)
            out[row] = m(row, 0) * p[0] + m(row, 1) * p[1] + m(row, 2) * p[2] + m(row, 3);
        float normal[3];
        for (int row = 0; row < 3; ++row)
            normal[row] = inverse(0, row) * n[0] + inverse(1, row) * n[1] + inverse(2, row) * n[2];
        for (int i = 0; i < 3; ++i)
        {
            p[i] = out[i] / out[3];
            n[i] = normal[i];
        }
    }
    return mesh;
}

// The rotation about the z axis (axis 2) or the x axis (axis 0) by the angle, its sine and cosine
// taken in double precision from the float angle.
inline Ulvo::Matrix44f Rotation(int axis, float angle)
{
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    Ulvo::Matrix44f m = Ulvo::Matrix44f::Identity();
    const int a = axis == 2 ? 0 : 1; // the two coordinates that turn
    const int b = a + 1;
    m(a, a) = c;
    m(a, b) = -s;
    m(b, a) = s;
    m(b, b) = c;
    return m;
}

struct Axes
{
    PrimitiveMesh mesh; // x, then y, then z arrow: 849 vertices, 2160 indices
    std::vector<float> colors; // red, green, blue per arrow, 3 floats per vertex
};

inline Axes CreateAxes()
{
    const float halfPi = static_cast<float>(M_PI / 2);
    const PrimitiveMesh x = TransformMesh(CreateArrow(), Rotation(2, -halfPi));
    const PrimitiveMesh y = CreateArrow();
    const PrimitiveMesh z = TransformMesh(CreateArrow(), Rotation(0, halfPi));
    Axes axes;
    axes.mesh = MergeMeshes(MergeMeshes(x, y), z);
    const size_t k = x.VertexCount();
    for (int arrow = 0; arrow < 3; ++arrow)
        for (size_t v = 0; v < k; ++v)
            for (int c = 0; c < 3; ++c)
                axes.colors.push_back(c == arrow ? 1.0f : 0.0f);
    return axes;
}
} // namespace CoordinateSystemGeometry
} // namespace DivededavGLFilterPack

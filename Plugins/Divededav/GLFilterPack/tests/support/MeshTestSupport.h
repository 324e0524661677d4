// Meshes for the tests of the mesh filters and renderers: a procedural mesh builder, ready-made
// meshes, what the mesh-to-buffers filter must make of a mesh (computed the plain way), buffer
// read-back, and a textured OBJ + MTL + TGA fixture written to a temporary directory.
//
// "OpenGL.MeshToBuffer" hands on, for a mesh:
//   "Positions", "Normals"       GL_ARRAY_BUFFER, 3 floats per vertex, vertex i at byte 12 i
//   "TextureCoordinates"         GL_ARRAY_BUFFER, 2 floats per vertex
//   "IndexBuffer"                GL_ELEMENT_ARRAY_BUFFER, uint32, three per triangle, sorted by
//                                material (ascending), faces in mesh order within a material; a
//                                quad a, b, c, d gives a, b, c, a, c, d
//   "Material Face Indices"      GL_ARRAY_BUFFER, int32 material index per triangle, face order
//   "MaterialGroups"             std::vector<SimpleMaterialGroup>: one range per material index met
//   "Materials"                  std::vector<SimpleMaterial>: one per mesh material
// An empty list gives no buffer (name 0); a face with a corner outside the positions is dropped.
// ExpectedBuffersOf below computes all of it on the CPU for any mesh.
#pragma once

#include "DiveDedav/Mesh.h"
#include "GLRenderDevice/FilterKit/SimpleMaterial.h"
#include "GLRenderDevice/tests/ShaderTestFiles.h"
#include "support/GLBuffers.h"
#include "support/MeshBuilder.h"
#include "support/TgaFile.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// Field by field, so that tests compare groups with EXPECT_EQ and print them readably.
inline bool operator==(const SimpleMaterialGroup& a, const SimpleMaterialGroup& b)
{
    return std::tie(a.m_iMaterialIndex, a.m_uiFirstIndex, a.m_uiIndexCount, a.m_uiMinIndex, a.m_uiMaxIndex,
                    a.m_uiPrimitiveType) == std::tie(b.m_iMaterialIndex, b.m_uiFirstIndex, b.m_uiIndexCount,
                                                     b.m_uiMinIndex, b.m_uiMaxIndex, b.m_uiPrimitiveType);
}
inline void PrintTo(const SimpleMaterialGroup& g, std::ostream* out)
{
    *out << "{material " << g.m_iMaterialIndex << ", first " << g.m_uiFirstIndex << ", count " << g.m_uiIndexCount
         << ", min " << g.m_uiMinIndex << ", max " << g.m_uiMaxIndex << ", primitive " << g.m_uiPrimitiveType << "}";
}
} // namespace OpenGL
} // namespace Ulvo

namespace GLFilterPackTest
{
using UlvoTest::MeshBuilder;
using UlvoTest::Vec2;
using UlvoTest::Vec3;
using Material = Ulvo::GFX::MaterialT<float>;

// A group record as the filter must make it: first and count in indices, min and max over them.
inline Ulvo::OpenGL::SimpleMaterialGroup Group(std::int32_t material, std::uint32_t first, std::uint32_t count,
                                               std::uint32_t minIndex, std::uint32_t maxIndex)
{
    Ulvo::OpenGL::SimpleMaterialGroup group;
    group.m_iMaterialIndex = material;
    group.m_uiFirstIndex = first;
    group.m_uiIndexCount = count;
    group.m_uiMinIndex = minIndex;
    group.m_uiMaxIndex = maxIndex;
    group.m_uiPrimitiveType = GL_TRIANGLES;
    return group;
}

// A material with the colours (opacity, shininess) and textures {path, channel}.
inline std::shared_ptr<Material> MakeMaterial(const std::string& name, Vec3 diffuse, float opacity = 1.0f,
                                              std::vector<std::pair<std::wstring, std::string>> textures = {},
                                              Vec3 ambient = {}, Vec3 specular = {}, Vec3 emissive = {},
                                              float shininess = 1.0f)
{
    auto material = std::make_shared<Material>();
    material->Name = name;
    for (int i = 0; i < 3; ++i)
    {
        material->Ambient[i] = ambient[i];
        material->Diffuse[i] = diffuse[i];
        material->Specular[i] = specular[i];
        material->Emissive[i] = emissive[i];
    }
    material->Opacity = opacity;
    material->Shininess = shininess;
    material->Textures = std::move(textures);
    return material;
}

// A mesh without vertices, faces or materials.
inline Ulvo::GFX::Mesh EmptyMesh()
{
    return Ulvo::GFX::Mesh();
}

// The unit square in z = 0 as one quad 0, 1, 2, 3 (counter-clockwise from (0, 0)), normals +z,
// texture coordinates equal to x and y, with the given material index (the mesh has no materials
// unless the caller adds them).
inline Ulvo::GFX::Mesh QuadMesh(int material = -1)
{
    return MeshBuilder()
        .Vertex({0, 0, 0}, {0, 0, 1}, {0, 0})
        .Vertex({1, 0, 0}, {0, 0, 1}, {1, 0})
        .Vertex({1, 1, 0}, {0, 0, 1}, {1, 1})
        .Vertex({0, 1, 0}, {0, 0, 1}, {0, 1})
        .Quad(material, 0, 1, 2, 3)
        .Build();
}

// One triangle per entry, with that material index, each on three vertices of its own (triangle i
// on vertices 3i, 3i+1, 3i+2, lying in z = 0 at x = i); materialCount materials "Material0" ...
// with distinct diffuse colours.
inline Ulvo::GFX::Mesh TrianglesMesh(const std::vector<int>& materials, int materialCount = 0)
{
    MeshBuilder builder;
    for (size_t i = 0; i < materials.size(); ++i)
    {
        const float x = static_cast<float>(i);
        builder.Vertex({x, 0, 0}, {0, 0, 1}, {0, 0})
            .Vertex({x + 1, 0, 0}, {0, 0, 1}, {1, 0})
            .Vertex({x, 1, 0}, {0, 0, 1}, {0, 1})
            .Triangle(materials[i], int(3 * i), int(3 * i + 1), int(3 * i + 2));
    }
    for (int m = 0; m < materialCount; ++m)
        builder.Material(MakeMaterial("Material" + std::to_string(m), {float(m + 1) / float(materialCount), 0.5f, 0}));
    return builder.Build();
}

// A grid of columns x rows cells covering [-1, 1] x [-1, 1] in z = 0 (shared vertices, row by row
// from the bottom left; normals +z, texture coordinates from 0 to 1), each cell a quad or two
// triangles (lower right, then upper left) counter-clockwise, with the material that materialOf
// gives for (column, row). Renderers draw it as a full-screen target; the benchmark builds large
// ones.
inline Ulvo::GFX::Mesh GridMesh(int columns, int rows, const std::function<int(int, int)>& materialOf,
                                bool quads = false)
{
    MeshBuilder builder;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
        {
            const float u = float(x) / float(columns);
            const float v = float(y) / float(rows);
            builder.Vertex({2 * u - 1, 2 * v - 1, 0}, {0, 0, 1}, {u, v});
        }
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            const int a = y * (columns + 1) + x;
            const int b = a + 1;
            const int c = b + columns + 1;
            const int d = a + columns + 1;
            const int material = materialOf(x, y);
            if (quads)
                builder.Quad(material, a, b, c, d);
            else
                builder.Triangle(material, a, b, c).Triangle(material, a, c, d);
        }
    return builder.Build();
}

// What "OpenGL.MeshToBuffer" must hand on for a mesh, found the plain way: every triangle in face
// order with its material, then a stable sort by material.
struct ExpectedMeshBuffers
{
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> texCoords;
    std::vector<std::uint32_t> indices;
    std::vector<std::int32_t> faceMaterials;
    std::vector<Ulvo::OpenGL::SimpleMaterialGroup> groups;
};

inline ExpectedMeshBuffers ExpectedBuffersOf(const Ulvo::GFX::Mesh& mesh)
{
    ExpectedMeshBuffers expected;
    for (const auto& p : mesh.vPositions)
        expected.positions.insert(expected.positions.end(), {p[0], p[1], p[2]});
    for (const auto& n : mesh.vNormals)
        expected.normals.insert(expected.normals.end(), {n[0], n[1], n[2]});
    for (const auto& t : mesh.vTexCoords)
        expected.texCoords.insert(expected.texCoords.end(), {t[0], t[1]});

    struct Triangle
    {
        int material;
        std::array<std::uint32_t, 3> corners;
    };
    std::vector<Triangle> triangles;
    std::set<int> materialsMet;
    for (const auto& group : mesh.vGroups)
        for (const auto& face : group.vFaces)
        {
            const std::vector<int>& c = face.vIndices;
            const bool inside = std::all_of(c.begin(), c.end(), [&mesh](int i) {
                return i >= 0 && static_cast<size_t>(i) < mesh.vPositions.size();
            });
            if (!inside)
                continue;
            materialsMet.insert(face.iMaterial);
            auto u = [&c](size_t i) { return static_cast<std::uint32_t>(c[i]); };
            if (c.size() == 3 || c.size() == 4)
                triangles.push_back({face.iMaterial, {u(0), u(1), u(2)}});
            if (c.size() == 4)
                triangles.push_back({face.iMaterial, {u(0), u(2), u(3)}});
        }
    for (const Triangle& t : triangles)
        expected.faceMaterials.push_back(t.material);
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const Triangle& a, const Triangle& b) { return a.material < b.material; });
    for (int material : materialsMet)
    {
        auto group = Group(material, std::uint32_t(expected.indices.size()), 0,
                           std::numeric_limits<std::uint32_t>::max(), 0);
        for (const Triangle& t : triangles)
            if (t.material == material)
                for (std::uint32_t corner : t.corners)
                {
                    expected.indices.push_back(corner);
                    group.m_uiMinIndex = std::min(group.m_uiMinIndex, corner);
                    group.m_uiMaxIndex = std::max(group.m_uiMaxIndex, corner);
                }
        group.m_uiIndexCount = std::uint32_t(expected.indices.size()) - group.m_uiFirstIndex;
        expected.groups.push_back(group);
    }
    return expected;
}

using UlvoTest::BufferSize;
using UlvoTest::ReadBuffer;
using UlvoTest::TgaFile;

// A textured OBJ written into a temporary directory of its own (removed with the object):
// "quads.obj" with the library "quads.mtl" and the image "checker.tga".
//   group "Left":  the quad 0..3 on x in [0, 1], material "Red"
//   group "Right": two triangles on x in [1, 2], material "Textured"
//   "Red":      Ka 0.1 0.2 0.3, Kd 1 0 0, Ks 0.5 0.5 0.5, Ke 0 0 0.25, no texture
//   "Textured": Kd 0 1 0, map_Kd checker.tga (channel "Diffuse")
// The reader sorts groups by name, gives each distinct corner a vertex of its own (8 vertices)
// and leaves every material's opacity and shininess at 1; the mesh-to-buffers filter makes the
// groups (0, 0, 6) and (1, 6, 6).
class TexturedObjFixture
{
public:
    static constexpr int TextureSize = 4;

    TexturedObjFixture()
    {
        m_sObj = m_Files.Write("quads.obj", "mtllib quads.mtl\n"
                                            "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                                            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                            "vn 0 0 1\n"
                                            "g Left\nusemtl Red\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
                                            "g Right\nusemtl Textured\nf 2/1/1 5/2/1 6/3/1\nf 2/1/1 6/3/1 3/4/1\n");
        m_Files.Write("quads.mtl", "newmtl Red\nKa 0.1 0.2 0.3\nKd 1 0 0\nKs 0.5 0.5 0.5\nKe 0 0 0.25\n"
                                   "newmtl Textured\nKd 0 1 0\nmap_Kd checker.tga\n");
        m_sTexture = m_Files.Write("checker.tga", TgaFile(TextureSize, TextureSize, Texels()));
    }

    // The image's RGBA bytes, row by row from the bottom: a checkerboard of red and blue with
    // alpha 255, the texel (1, 2) white.
    static std::vector<std::uint8_t> Texels()
    {
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < TextureSize; ++y)
            for (int x = 0; x < TextureSize; ++x)
            {
                const bool white = x == 1 && y == 2;
                const bool red = (x + y) % 2 == 0;
                rgba.insert(rgba.end(), {std::uint8_t(white || red ? 255 : 0), std::uint8_t(white ? 255 : 0),
                                         std::uint8_t(white || !red ? 255 : 0), 255});
            }
        return rgba;
    }

    const std::wstring& ObjPath() const { return m_sObj; }
    const std::wstring& TexturePath() const { return m_sTexture; }
    // More files beside the OBJ (another image, a library), by name; their wide paths.
    std::wstring Write(const std::string& name, const std::string& bytes) const { return m_Files.Write(name, bytes); }
    std::wstring Path(const std::string& name) const { return m_Files.Path(name); }

private:
    UlvoTest::ShaderTestFiles m_Files;
    std::wstring m_sObj;
    std::wstring m_sTexture;
};
} // namespace GLFilterPackTest

// What the filters that turn a mesh into per-group GL index buffers share: the checked faces of a
// group as triangles with their materials and bounding box, buffer uploads, and the materials
// with their textures loaded once per path.
#pragma once

#include "DiveDedav/Mesh.h"
#include "DiveDedav/VectorT.h"
#include "GLRenderDevice/BufferObject.h"
#include "GLRenderDevice/SimpleMaterial.h"
#include "GLRenderDevice/TextureObject.h"
#include "Singleton/Core.h"

#include <GL/glew.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
using Triangle = std::array<std::uint32_t, 3>;

// The triangles of one mesh group: a face of three corners (i0, i1, i2) gives that triangle, a
// face of four (i0, i1, i2, i3) gives (i0, i1, i2) and (i0, i2, i3); faces of any other count are
// left out. Each triangle carries its face's material index (-1 for none). The box spans the
// positions of every corner of the faces taken; without any it keeps its start values, the
// largest float as minimum and its negative as maximum (an empty box).
struct GroupTriangles
{
    GroupTriangles();

    std::vector<Triangle> m_Triangles;
    std::vector<int> m_MaterialIndices;
    Ulvo::Vector3f m_BoundingBoxMin;
    Ulvo::Vector3f m_BoundingBoxMax;
};

// Checks every corner of every face of three or four corners (the faces that become triangles)
// against the mesh's positions and against its normals and texture coordinates where the mesh
// has any: a draw through the index buffers then never reads past a vertex buffer. Throws
// std::out_of_range naming the group, the face and the index at the first corner outside; reads
// nothing but the mesh.
void CheckFaceIndices(const Ulvo::GFX::Mesh& mesh);

// The group's triangles as above. The corners must have passed CheckFaceIndices.
GroupTriangles TriangulateGroup(const Ulvo::GFX::Mesh& mesh, const Ulvo::GFX::MeshGroup& group);

// One new object per group of the mesh, in group order, holding the group's name and its
// TriangulateGroup result; no GL call. Object has the fields m_Name, m_Triangles,
// m_MaterialIndices, m_BoundingBoxMin and m_BoundingBoxMax. The corners must have passed
// CheckFaceIndices.
template <typename Object>
std::vector<std::unique_ptr<Object>> ObjectsOfGroups(const Ulvo::GFX::Mesh& mesh)
{
    std::vector<std::unique_ptr<Object>> objects;
    objects.reserve(mesh.vGroups.size());
    for (const Ulvo::GFX::MeshGroup& group : mesh.vGroups)
    {
        GroupTriangles triangles = TriangulateGroup(mesh, group);
        auto object = std::make_unique<Object>();
        object->m_Name = group.strName;
        object->m_Triangles = std::move(triangles.m_Triangles);
        object->m_MaterialIndices = std::move(triangles.m_MaterialIndices);
        object->m_BoundingBoxMin = triangles.m_BoundingBoxMin;
        object->m_BoundingBoxMax = triangles.m_BoundingBoxMax;
        objects.push_back(std::move(object));
    }
    return objects;
}

// Deletes the objects, and first their m_IndexBuffer and m_MaterialIndexBuffer when a context is
// current (without one the buffers went with their context).
template <typename Object>
void DeleteObjects(const std::vector<Object*>& objects, bool withBuffers)
{
    for (Object* object : objects)
    {
        if (withBuffers)
        {
            object->m_IndexBuffer.Release();
            object->m_MaterialIndexBuffer.Release();
        }
        delete object;
    }
}

// A new buffer, bound to the target and filled with the bytes (GL_STATIC_DRAW); also for no bytes,
// so that the name is never 0. The buffer stays bound.
GLuint NewBuffer(GLenum target, const void* data, std::size_t bytes);

// The same, without a buffer for no bytes: 0 then, and nothing is bound.
GLuint NewBufferUnlessEmpty(GLenum target, const void* data, std::size_t bytes);

// The mesh's positions and normals (three floats each) and texture coordinates (two floats) as
// new GL_ARRAY_BUFFERs, whose names replace those held (the caller frees the old ones); an array
// the mesh lacks gives the name 0.
void NewVertexBuffers(const Ulvo::GFX::Mesh& mesh, BufferObject& positions, BufferObject& normals,
                      BufferObject& texCoords);

// 2D textures of image files by path, each loaded once through the core's image loader, with
// mipmaps built; the cache owns their GL names. A path whose image the loader cannot find or
// read throws the loader's exception, and a path without image (no reader for its extension, an
// empty file) gives an empty pointer; neither is cached, so both are tried again when named again.
class MeshTextureCache
{
public:
    // A context must be current; loading leaves the new texture bound on unit 0.
    std::shared_ptr<TextureObject2D> Get(Core& core, const std::wstring& path);

    // Deletes every texture of the cache and forgets them; their holders keep stale names.
    void Release();

    std::size_t Size() const { return m_Textures.size(); }

private:
    std::map<std::wstring, std::shared_ptr<TextureObject2D>> m_Textures;
};

// The GL-side material of a mesh material: the four colours with the opacity as fourth
// component, the specular exponent as shininess, the name, and each texture of the cache with its
// kind; a texture whose loading throws is left out, one without image keeps its kind with an
// empty pointer. A null material gives a default material.
SimpleMaterial ConvertMaterial(const Ulvo::GFX::MaterialT<float>* material, MeshTextureCache& cache, Core& core);
} // namespace OpenGL
} // namespace Ulvo

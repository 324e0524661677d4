// What the filters that turn a mesh into per-group GL index buffers share: the checked faces of a
// group as triangles with their materials and bounding box, buffer uploads, the materials with
// their textures loaded once per path, and the whole conversion of a mesh into objects.
#pragma once

#include "DiveDedav/Mesh.h"
#include "DiveDedav/VectorT.h"
#include "GLRenderDevice/Device/BufferObject.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/FilterKit/SimpleMaterial.h"
#include "GLRenderDevice/Device/TextureObject.h"
#include "Singleton/Core.h"

#include <GL/glew.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
using Triangle = std::array<std::uint32_t, 3>;
static_assert(sizeof(Triangle) == 12, "triangles are uploaded as tightly packed indices");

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

// A new buffer, bound to the target and filled with the bytes (GL_STATIC_DRAW); also for no bytes,
// so that the name is never 0. The buffer stays bound.
GLuint NewBuffer(GLenum target, const void* data, std::size_t bytes);

// The same, without a buffer for no bytes: 0 then, and nothing is bound.
GLuint NewBufferUnlessEmpty(GLenum target, const void* data, std::size_t bytes);

// 2D textures of image files by path, each loaded once through the core's image loader, with
// mipmaps built; the cache owns their GL names (they go with it, in their context), and hands out
// holders of them. A path whose image the loader cannot find or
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
    struct Texture
    {
        std::shared_ptr<TextureObject2D> m_Holder;
        OwnedTexture m_Owned;
    };
    std::map<std::wstring, Texture> m_Textures;
};

// The GL-side material of a mesh material: the four colours with the opacity as fourth
// component, the specular exponent as shininess, the name, and each texture of the cache with its
// kind; a texture whose loading throws is left out, one without image keeps its kind with an
// empty pointer. A null material gives a default material.
SimpleMaterial ConvertMaterial(const Ulvo::GFX::MaterialT<float>* material, MeshTextureCache& cache, Core& core);

// The mesh's positions and normals (three floats each) and texture coordinates (two floats) as
// new GL_ARRAY_BUFFERs, whose names replace those held (the caller frees the old ones); an array
// the mesh lacks gives the name 0.
void NewVertexBuffers(const Ulvo::GFX::Mesh& mesh, BufferObject& positions, BufferObject& normals,
                      BufferObject& texCoords);

// A mesh made ready to draw group by group: one Object per group, the mesh's vertex arrays as
// shared GL buffers and its materials as GL-side materials (one per mesh material, in order, so a
// triangle's material index addresses them), with the textures of their image paths loaded once.
// It owns the objects, their buffers, the vertex buffers and the textures, and deletes them when it
// goes (in the context they were made in), on Release and when a conversion replaces them; the
// holders the outputs carry show the names. Object has the members
// m_Name, m_Triangles, m_MaterialIndices, m_BoundingBoxMin and m_BoundingBoxMax (filled as
// TriangulateGroup does), and two BufferObjects: m_IndexBuffer (the triangles, three 32-bit
// unsigned indices each, through GL_ELEMENT_ARRAY_BUFFER) and m_MaterialIndexBuffer (the
// material indices, 32-bit, through the target given).
template <typename Object>
class GroupObjectConversion
{
public:
    // buffersWhenEmpty: an object without triangles gets two empty buffers too (else both names
    // are 0).
    GroupObjectConversion(bool buffersWhenEmpty, GLenum materialIndexTarget)
        : m_bBuffersWhenEmpty(buffersWhenEmpty), m_MaterialIndexTarget(materialIndexTarget)
    {
    }
    ~GroupObjectConversion()
    {
        DeleteObjects();
        ResetAll(m_Buffers);
    }
    GroupObjectConversion(const GroupObjectConversion&) = delete;
    GroupObjectConversion& operator=(const GroupObjectConversion&) = delete;

    // Checks the corners first (CheckFaceIndices) and builds the objects' lists on the CPU, so that
    // a faulty mesh throws std::out_of_range with everything as it was; then uploads, converts the
    // materials and frees what it replaced. A context must be current; the buffers made last stay
    // bound.
    void Convert(const Ulvo::GFX::Mesh& mesh, Core& core)
    {
        CheckFaceIndices(mesh);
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

        // Every name made is owned at once, so that nothing is left behind when a step throws.
        std::vector<OwnedBuffer> made;
        made.reserve(3 + 2 * objects.size());
        const GLNameOrigin origin = GLNameOrigin::Current();
        const auto own = [&made, origin](GLuint name) {
            if (name != 0)
                made.emplace_back(name, origin);
            return name;
        };
        BufferObject vertexBuffers[3];
        NewVertexBuffers(mesh, vertexBuffers[0], vertexBuffers[1], vertexBuffers[2]);
        for (const BufferObject& buffer : vertexBuffers)
            own(buffer.m_uiID);
        auto newBuffer = m_bBuffersWhenEmpty ? NewBuffer : NewBufferUnlessEmpty;
        for (std::unique_ptr<Object>& object : objects)
        {
            object->m_IndexBuffer.m_uiID = own(newBuffer(GL_ELEMENT_ARRAY_BUFFER, object->m_Triangles.data(),
                                                         object->m_Triangles.size() * sizeof(Triangle)));
            object->m_MaterialIndexBuffer.m_uiID = own(newBuffer(
                m_MaterialIndexTarget, object->m_MaterialIndices.data(), object->m_MaterialIndices.size() * sizeof(int)));
        }

        m_Materials.clear();
        m_Materials.reserve(mesh.vMaterials.size());
        for (const auto& material : mesh.vMaterials)
            m_Materials.push_back(ConvertMaterial(material.get(), m_TextureCache, core));

        for (Object* object : m_Objects)
            delete object;
        m_Objects.clear();
        m_Objects.reserve(objects.size());
        for (std::unique_ptr<Object>& object : objects)
            m_Objects.push_back(object.release());
        m_PositionBuffer = vertexBuffers[0];
        m_NormalBuffer = vertexBuffers[1];
        m_TexCoordBuffer = vertexBuffers[2];
        // Made before the old ones go, so no new name is one just freed.
        ResetAll(m_Buffers);
        m_Buffers = std::move(made);
    }

    // Deletes every object, buffer and cached texture; the vertex buffers' holders show 0.
    void Release()
    {
        DeleteObjects();
        ResetAll(m_Buffers);
        for (BufferObject* buffer : {&m_PositionBuffer, &m_NormalBuffer, &m_TexCoordBuffer})
            buffer->m_uiID = 0;
        m_Materials.clear();
        m_TextureCache.Release();
    }

    std::vector<Object*> m_Objects;
    BufferObject m_PositionBuffer;
    BufferObject m_NormalBuffer;
    BufferObject m_TexCoordBuffer;
    std::vector<SimpleMaterial> m_Materials;

private:
    void DeleteObjects()
    {
        for (Object* object : m_Objects)
            delete object;
        m_Objects.clear();
    }

    bool m_bBuffersWhenEmpty;
    GLenum m_MaterialIndexTarget;
    MeshTextureCache m_TextureCache;
    // Every buffer of the objects and the vertex buffers.
    std::vector<OwnedBuffer> m_Buffers;
};
} // namespace OpenGL
} // namespace Ulvo

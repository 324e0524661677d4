// "OpenGL.MeshToBuffer": turns a mesh into the GL buffers, draw ranges and materials that the
// mesh renderers read.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/ImageLoader.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::BufferObject;
using Ulvo::OpenGL::SimpleMaterial;
using Ulvo::OpenGL::SimpleMaterialGroup;
using Ulvo::OpenGL::TextureObject2D;

static_assert(sizeof(Ulvo::VectorT<float, 3>) == 12 && sizeof(Ulvo::VectorT<float, 2>) == 8,
              "the vertex arrays are uploaded as tightly packed floats");

// What the outputs carry, which every mesh renderer relies on:
// - "Positions", "Normals" (3 floats per vertex) and "TextureCoordinates" (2 floats): the mesh's
//   vertex arrays as they are, vertex i at element i.
// - "IndexBuffer": 32-bit vertex indices, three per triangle (a quad a, b, c, d is a, b, c,
//   a, c, d); the triangles of the lowest material index first, each material's in mesh face
//   order. A face with a corner outside the position list is dropped: a renderer never fetches
//   past a buffer's end.
// - "Material Face Indices": one 32-bit signed material index per triangle, in mesh face order.
// - "MaterialGroups": one range of the index buffer per material index met (ascending, -1 for
//   faces without material), also for a material whose faces are neither triangles nor quads
//   (count 0, min 0xFFFFFFFF, max 0).
// - "Materials": one entry per mesh material, so a group's material index indexes it directly.
// A list that is empty makes no buffer: its name stays 0. The buffers are uploaded once per
// rebuild with GL_STATIC_DRAW; the filter owns them and the textures, and hands out pointers to
// its members, which stay the same objects across rebuilds.
//
// A rebuild happens in the first run, when the mesh arrives valid, after a check box changed and
// after the resources were released ("Reset", another device or context); only rebuild runs flag
// the outputs valid. A run whose mesh input carries nothing does nothing and keeps a pending
// rebuild for the first run with a mesh. A rebuild leaves the last uploaded buffers bound and,
// with mipmaps, the last texture bound on unit 0.
class FilterMeshToBuffer : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    // The last buffer made stays bound to GL_ARRAY_BUFFER, the last material texture to unit 0 and
    // the unpack alignment at 4 (LoadTexture2D), for the next filter; the index buffers are bound
    // in a vertex array of the filter's own.
    FilterMeshToBuffer(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        using Ulvo::OpenGL::GLState;
        DeclareState(GLState::VertexArray, GLState::ArrayBuffer | GLState::Textures | GLState::PixelStore, 1);
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hMeshIn", hMeshIn);
        serializer.Serialize("hPositionsOut", hPositionsOut);
        serializer.Serialize("hNormalsOut", hNormalsOut);
        serializer.Serialize("hTexCoordOut", hTexCoordOut);
        serializer.Serialize("hIndexBufferOut", hIndexBufferOut);
        serializer.Serialize("hMaterialGroupOut", hMaterialGroupOut);
        serializer.Serialize("hMaterialsOut", hMaterialsOut);
        serializer.Serialize("hMaterialIndicesOut", hMaterialIndicesOut);
        serializer.Serialize("bTexturesAreMutable", m_bTexturesAreMutable);
        serializer.Serialize("bCreateMipMapsOfTextures", m_bCreateMipMapsOfTextures);
    }

    void CreatePorts() override
    {
        using Ulvo::OpenGL::BufferPort;
        AddPort(hMeshIn, std::make_unique<Ulvo::GFX::MeshPort>(PortSettings(Receiving, "Mesh", false)));
        AddPort(hPositionsOut, std::make_unique<BufferPort>(PortSettings(Source, "Positions")));
        AddPort(hNormalsOut, std::make_unique<BufferPort>(PortSettings(Source, "Normals")));
        AddPort(hTexCoordOut, std::make_unique<BufferPort>(PortSettings(Source, "TextureCoordinates")));
        AddPort(hIndexBufferOut, std::make_unique<BufferPort>(PortSettings(Source, "IndexBuffer")));
        AddPort(hMaterialIndicesOut, std::make_unique<BufferPort>(PortSettings(Source, "Material Face Indices")));
        AddPort(hMaterialGroupOut,
                std::make_unique<Ulvo::OpenGL::VecOfMaterialGroupPort>(PortSettings(Source, "MaterialGroups")));
        AddPort(hMaterialsOut, std::make_unique<Ulvo::OpenGL::VecOfMaterials>(PortSettings(Source, "Materials")));
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        BaseFilter::Instrument(instrumenter);
        instrumenter.AddBool("Textures are mutable", &m_bTexturesAreMutable, [this] { m_bNeedsUpdate = true; });
        instrumenter.AddBool("Create Mipmaps", &m_bCreateMipMapsOfTextures, [this] { m_bNeedsUpdate = true; });
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override {}

    // The outputs would otherwise carry buffers named 0 until the mesh happens to arrive valid
    // again (a loaded mesh does so once): the next run rebuilds.
    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        Release();
        m_bNeedsUpdate = true;
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (!HaveData(hMeshIn))
            return;
        const bool bRebuild = hMeshIn->IsValid() || m_bNeedsUpdate;
        if (bRebuild)
        {
            Rebuild(*hMeshIn->GetData());
            m_bNeedsUpdate = false;
        }
        hPositionsOut->SetData(&m_Positions, bRebuild);
        hNormalsOut->SetData(&m_Normals, bRebuild);
        hTexCoordOut->SetData(&m_TexCoords, bRebuild);
        hIndexBufferOut->SetData(&m_Indices, bRebuild);
        hMaterialGroupOut->SetData(&m_MaterialGroups, bRebuild);
        hMaterialsOut->SetData(&m_Materials, bRebuild);
        hMaterialIndicesOut->SetData(&m_MaterialFaceIndices, bRebuild);
    }

private:
    // Deletes the buffers and textures and empties the materials and the texture cache; the
    // groups stay. The holders handed on get the name 0, also a texture's holder that a material
    // shares with the outputs' readers.
    void Release()
    {
        for (auto& cached : m_TextureCache)
            cached.second->m_uiID = 0;
        for (BufferObject* buffer : {&m_Positions, &m_Normals, &m_TexCoords, &m_Indices, &m_MaterialFaceIndices})
            buffer->m_uiID = 0;
        m_GL = {};
        m_Materials.clear();
        m_TextureCache.clear();
    }

    // A new buffer of the values in owned, its name in handedOn; none for no values.
    template <typename T>
    static void Upload(Ulvo::OpenGL::OwnedBuffer& owned, BufferObject& handedOn, GLenum target, const T* values,
                       size_t count)
    {
        if (count == 0)
            return;
        owned = Ulvo::OpenGL::OwnedBuffer::Make();
        handedOn.m_uiID = owned;
        glBindBuffer(target, owned);
        glBufferData(target, static_cast<GLsizeiptr>(count * sizeof(T)), values, GL_STATIC_DRAW);
    }

    void Rebuild(const Ulvo::GFX::Mesh& mesh)
    {
        Release();
        Upload(m_GL.positions, m_Positions, GL_ARRAY_BUFFER, mesh.vPositions.data(), mesh.vPositions.size());
        Upload(m_GL.normals, m_Normals, GL_ARRAY_BUFFER, mesh.vNormals.data(), mesh.vNormals.size());
        Upload(m_GL.texCoords, m_TexCoords, GL_ARRAY_BUFFER, mesh.vTexCoords.data(), mesh.vTexCoords.size());

        const Triangles triangles = BuildTriangles(mesh);
        Upload(m_GL.materialFaceIndices, m_MaterialFaceIndices, GL_ARRAY_BUFFER, triangles.materials.get(),
               triangles.count);
        Upload(m_GL.indices, m_Indices, GL_ELEMENT_ARRAY_BUFFER, triangles.indices.get(), 3 * triangles.count);

        m_Materials.clear();
        m_Materials.reserve(mesh.vMaterials.size());
        for (const auto& material : mesh.vMaterials)
            m_Materials.push_back(material ? Convert(*material) : SimpleMaterial());
    }

    // The triangles of a rebuild: their material in face order, their corners sorted by material.
    struct Triangles
    {
        size_t count = 0;
        std::unique_ptr<std::int32_t[]> materials;
        std::unique_ptr<std::uint32_t[]> indices;
    };

    // Fills the triangle lists and the groups naming the ranges of the index list: the faces are
    // walked once, which checks their corners, lists their triangles in face order and counts
    // each material's indices; the triangles are then placed into their material's range.
    Triangles BuildTriangles(const Ulvo::GFX::Mesh& mesh)
    {
        // Each material index met, ascending, with its group.
        std::map<std::int32_t, SimpleMaterialGroup> groups;
        // Consecutive faces mostly share a material, so the last group found is tried first.
        SimpleMaterialGroup* last = nullptr;
        auto groupOf = [&groups, &last](std::int32_t material) -> SimpleMaterialGroup& {
            if (!last || last->m_iMaterialIndex != material)
            {
                last = &groups[material];
                last->m_iMaterialIndex = material;
            }
            return *last;
        };

        size_t faceCount = 0;
        for (const Ulvo::GFX::MeshGroup& meshGroup : mesh.vGroups)
            faceCount += meshGroup.vFaces.size();
        // At most two triangles per face.
        Triangles triangles;
        triangles.materials.reset(new std::int32_t[2 * faceCount]);
        std::unique_ptr<std::uint32_t[]> inFaceOrder(new std::uint32_t[6 * faceCount]);

        const size_t positionCount = mesh.vPositions.size();
        std::int32_t* material = triangles.materials.get();
        std::uint32_t* corner = inFaceOrder.get();
        for (const Ulvo::GFX::MeshGroup& meshGroup : mesh.vGroups)
            for (const Ulvo::GFX::MeshFace& face : meshGroup.vFaces)
            {
                const std::vector<int>& c = face.vIndices;
                const bool inside = std::all_of(c.begin(), c.end(), [positionCount](int i) {
                    return i >= 0 && static_cast<size_t>(i) < positionCount;
                });
                if (!inside)
                    continue;
                SimpleMaterialGroup& group = groupOf(face.iMaterial);
                if (c.size() != 3 && c.size() != 4)
                    continue;
                *corner++ = static_cast<std::uint32_t>(c[0]);
                *corner++ = static_cast<std::uint32_t>(c[1]);
                *corner++ = static_cast<std::uint32_t>(c[2]);
                *material++ = face.iMaterial;
                group.m_uiIndexCount += 3;
                if (c.size() == 4)
                {
                    *corner++ = static_cast<std::uint32_t>(c[0]);
                    *corner++ = static_cast<std::uint32_t>(c[2]);
                    *corner++ = static_cast<std::uint32_t>(c[3]);
                    *material++ = face.iMaterial;
                    group.m_uiIndexCount += 3;
                }
            }
        triangles.count = static_cast<size_t>(material - triangles.materials.get());

        // Each range's next free place; the smallest and largest index of the current range
        // stay in locals while the material stays the same.
        triangles.indices.reset(new std::uint32_t[3 * triangles.count]);
        std::map<std::int32_t, std::uint32_t*> next;
        std::uint32_t first = 0;
        for (auto& entry : groups)
        {
            SimpleMaterialGroup& group = entry.second;
            group.m_uiFirstIndex = first;
            group.m_uiMinIndex = std::numeric_limits<std::uint32_t>::max();
            group.m_uiMaxIndex = 0;
            group.m_uiPrimitiveType = GL_TRIANGLES;
            next[entry.first] = triangles.indices.get() + first;
            first += group.m_uiIndexCount;
        }
        SimpleMaterialGroup* group = nullptr;
        std::uint32_t* target = nullptr;
        std::uint32_t minIndex = 0;
        std::uint32_t maxIndex = 0;
        auto leave = [&] {
            if (!group)
                return;
            next[group->m_iMaterialIndex] = target;
            group->m_uiMinIndex = minIndex;
            group->m_uiMaxIndex = maxIndex;
        };
        corner = inFaceOrder.get();
        for (size_t t = 0; t < triangles.count; ++t)
        {
            const std::int32_t triangleMaterial = triangles.materials[t];
            if (!group || group->m_iMaterialIndex != triangleMaterial)
            {
                leave();
                group = &groups[triangleMaterial];
                target = next[triangleMaterial];
                minIndex = group->m_uiMinIndex;
                maxIndex = group->m_uiMaxIndex;
            }
            for (int i = 0; i < 3; ++i)
            {
                const std::uint32_t index = *corner++;
                *target++ = index;
                minIndex = std::min(minIndex, index);
                maxIndex = std::max(maxIndex, index);
            }
        }
        leave();

        m_MaterialGroups.clear();
        m_MaterialGroups.reserve(groups.size());
        for (const auto& entry : groups)
            m_MaterialGroups.push_back(entry.second);
        return triangles;
    }

    // Colours with the opacity in w, the shininess, the name, and each texture with its channel.
    SimpleMaterial Convert(const Ulvo::GFX::MaterialT<float>& material)
    {
        auto withOpacity = [&material](const Ulvo::VectorT<float, 3>& color) {
            Ulvo::VectorT<float, 4> value;
            value[0] = color[0];
            value[1] = color[1];
            value[2] = color[2];
            value[3] = material.Opacity;
            return value;
        };
        SimpleMaterial converted;
        converted.m_vAmbient = withOpacity(material.Ambient);
        converted.m_vDiffuse = withOpacity(material.Diffuse);
        converted.m_vSpecular = withOpacity(material.Specular);
        converted.m_vEmission = withOpacity(material.Emissive);
        converted.m_fShininess = material.Shininess;
        converted.m_strName = material.Name;
        for (const auto& texture : material.Textures)
            converted.m_Textures.emplace_back(TextureFor(texture.first), texture.second);
        return converted;
    }

    // Each path is loaded once per rebuild. An image no reader accepts gives an empty pointer and
    // is tried again by the next material naming it; a missing file throws ExceptionFileMissing.
    std::shared_ptr<TextureObject2D> TextureFor(const std::wstring& path)
    {
        const auto cached = m_TextureCache.find(path);
        if (cached != m_TextureCache.end())
            return cached->second;
        std::unique_ptr<Ulvo::GFX::ImageData> image =
            Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(GetCore()).Load(path);
        if (!image)
            return nullptr;
        m_GL.textures.emplace_back(
            Ulvo::OpenGL::LoadTexture2D(*image, m_bTexturesAreMutable, m_bCreateMipMapsOfTextures));
        auto texture = std::make_shared<TextureObject2D>();
        texture->m_uiID = m_GL.textures.back();
        if (m_bCreateMipMapsOfTextures)
        {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture->m_uiID);
            glGenerateMipmap(GL_TEXTURE_2D);
        }
        m_TextureCache[path] = texture;
        return texture;
    }

    bool m_bNeedsUpdate = true;
    bool m_bTexturesAreMutable = false;
    bool m_bCreateMipMapsOfTextures = false;

    PortHandle<Ulvo::GFX::MeshPort> hMeshIn;
    PortHandle<Ulvo::OpenGL::BufferPort> hPositionsOut;
    PortHandle<Ulvo::OpenGL::BufferPort> hNormalsOut;
    PortHandle<Ulvo::OpenGL::BufferPort> hTexCoordOut;
    PortHandle<Ulvo::OpenGL::BufferPort> hIndexBufferOut;
    PortHandle<Ulvo::OpenGL::BufferPort> hMaterialIndicesOut;
    PortHandle<Ulvo::OpenGL::VecOfMaterialGroupPort> hMaterialGroupOut;
    PortHandle<Ulvo::OpenGL::VecOfMaterials> hMaterialsOut;

    // What the filter made; the holders below hand on the buffers' names.
    struct Resources
    {
        Ulvo::OpenGL::OwnedBuffer positions;
        Ulvo::OpenGL::OwnedBuffer normals;
        Ulvo::OpenGL::OwnedBuffer texCoords;
        Ulvo::OpenGL::OwnedBuffer indices;
        Ulvo::OpenGL::OwnedBuffer materialFaceIndices;
        std::vector<Ulvo::OpenGL::OwnedTexture> textures;
    } m_GL;
    BufferObject m_Positions;
    BufferObject m_Normals;
    BufferObject m_TexCoords;
    BufferObject m_Indices;
    BufferObject m_MaterialFaceIndices;
    std::vector<SimpleMaterialGroup> m_MaterialGroups;
    std::vector<SimpleMaterial> m_Materials;
    std::map<std::wstring, std::shared_ptr<TextureObject2D>> m_TextureCache;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.MeshToBuffer", "src\\FilterMeshToBuffer.cpp",
                                             "For converting a GFX::Mesh to OpenGL Buffers", "OpenGL;Mesh;Buffer;",
                                             MakeFilterFactory<FilterMeshToBuffer>()));
} // namespace
} // namespace DivededavGLFilterPack

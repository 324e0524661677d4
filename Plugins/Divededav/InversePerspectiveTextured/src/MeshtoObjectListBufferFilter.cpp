// "MeshtoObjectListBuffer": turns a mesh into one object per group, the shared vertex buffers and
// the GL-side materials that the multi-object layered-perspective renderer draws.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/BaseFilter.h"
#include "GLRenderDevice/GLPortTypes.h"
#include "GLRenderDevice/MeshConversion.h"
#include "Plugins/Divededav/InversePerspectiveTextured/src/KestruneObject.h"

#include <GL/glew.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace InversePerspectivewithTexture
{
// What the outputs carry:
// - "ObjectList": one object per mesh group, in group order (see KestruneObject); a group without
//   triangles has both buffer names 0.
// - "Positions", "Normals" (3 floats per vertex) and "TextureCoord" (2 floats): the mesh's vertex
//   arrays as GL_ARRAY_BUFFERs; an array the mesh lacks gives the name 0.
// - "Materials": one entry per mesh material, so a triangle's material index addresses it
//   directly; textures by image path are loaded once per filter, with mipmaps.
// - "MaterialIndices": a buffer of name 0, never flagged valid; the objects carry their own.
// The conversion runs when the mesh arrives valid, or after "Reset"; such a run flags every output
// but "MaterialIndices" valid, and every other run hands the same members on without a GL call. A
// run whose mesh input carries nothing does nothing. A mesh with a corner outside its vertex
// arrays throws std::out_of_range "invalid vector<T> subscript" before anything changes. The
// filter owns its objects, their buffers, the vertex buffers and the cached textures: a conversion
// frees what it replaces, "Reset" and destruction free everything.
class FilterMeshToObjectListBuffer : public Ulvo::OpenGL::BaseFilter
{
public:
    FilterMeshToObjectListBuffer(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name) {}
    ~FilterMeshToObjectListBuffer() override
    {
        ReleaseResourcesOnDestruction();
        // Without a context the GL objects went with it; the objects are the filter's all the same.
        Ulvo::OpenGL::DeleteObjects(m_ObjectList, false);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hMeshIn", hMeshIn);
        serializer.Serialize("hObjectListOut", hObjectListOut);
        serializer.Serialize("hPositionsOut", hPositionsOut);
        serializer.Serialize("hNormalsOut", hNormalsOut);
        serializer.Serialize("hTexCoordOut", hTexCoordOut);
        serializer.Serialize("hMaterialIndicesOut", hMaterialIndicesOut);
        serializer.Serialize("hMaterialsOut", hMaterialsOut);
    }

    void CreatePorts() override
    {
        using Ulvo::DiveDedav::PortSettings;
        using Ulvo::DiveDedav::Receiving;
        using Ulvo::DiveDedav::Source;
        using Ulvo::OpenGL::BufferPort;
        AddPort(hMeshIn, std::make_unique<Ulvo::GFX::MeshPort>(PortSettings(Receiving, "Mesh", false)));
        AddPort(hObjectListOut, std::make_unique<KestruneObjectListPort>(PortSettings(Source, "ObjectList")));
        AddPort(hPositionsOut, std::make_unique<BufferPort>(PortSettings(Source, "Positions")));
        AddPort(hNormalsOut, std::make_unique<BufferPort>(PortSettings(Source, "Normals")));
        AddPort(hTexCoordOut, std::make_unique<BufferPort>(PortSettings(Source, "TextureCoord")));
        AddPort(hMaterialIndicesOut, std::make_unique<BufferPort>(PortSettings(Source, "MaterialIndices")));
        AddPort(hMaterialsOut, std::make_unique<Ulvo::OpenGL::VecOfMaterials>(PortSettings(Source, "Materials")));
    }

    // Frees every GL object and object; the next run with a mesh converts it again, so the outputs
    // never carry deleted names.
    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        Ulvo::OpenGL::DeleteObjects(m_ObjectList, true);
        m_ObjectList.clear();
        for (BufferObject* buffer : {&m_PositionBuffer, &m_NormalBuffer, &m_TexCoordBuffer})
            buffer->Release();
        m_Materials.clear();
        m_TextureCache.Release();
        m_bRebuild = true;
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(hMeshIn))
            return;
        const bool converting = hMeshIn->IsValid() || m_bRebuild;
        if (converting)
        {
            Convert(*hMeshIn->GetData());
            m_bRebuild = false;
        }
        hObjectListOut->SetData(&m_ObjectList, converting);
        hPositionsOut->SetData(&m_PositionBuffer, converting);
        hNormalsOut->SetData(&m_NormalBuffer, converting);
        hTexCoordOut->SetData(&m_TexCoordBuffer, converting);
        hMaterialIndicesOut->SetData(&m_MaterialIndexBuffer, false);
        hMaterialsOut->SetData(&m_Materials, converting);
    }

private:
    // Checks the corners first and builds the objects' lists on the CPU, so that a faulty mesh
    // leaves the previous conversion as it was; then uploads, and frees what was replaced.
    void Convert(const Ulvo::GFX::Mesh& mesh)
    {
        try
        {
            Ulvo::OpenGL::CheckFaceIndices(mesh);
        }
        catch (const std::out_of_range&)
        {
            // The text consumers of this filter know for a vertex index past the end.
            throw std::out_of_range("invalid vector<T> subscript");
        }
        std::vector<std::unique_ptr<KestruneObject>> objects = Ulvo::OpenGL::ObjectsOfGroups<KestruneObject>(mesh);

        const std::vector<KestruneObject*> replaced = std::move(m_ObjectList);
        const BufferObject replacedBuffers[3] = {m_PositionBuffer, m_NormalBuffer, m_TexCoordBuffer};

        Ulvo::OpenGL::NewVertexBuffers(mesh, m_PositionBuffer, m_NormalBuffer, m_TexCoordBuffer);
        m_ObjectList.clear();
        m_ObjectList.reserve(objects.size());
        for (std::unique_ptr<KestruneObject>& object : objects)
        {
            object->m_IndexBuffer.m_uiID =
                Ulvo::OpenGL::NewBufferUnlessEmpty(GL_ELEMENT_ARRAY_BUFFER, object->m_Triangles.data(),
                                                   object->m_Triangles.size() * sizeof(object->m_Triangles[0]));
            object->m_MaterialIndexBuffer.m_uiID =
                Ulvo::OpenGL::NewBufferUnlessEmpty(GL_ARRAY_BUFFER, object->m_MaterialIndices.data(),
                                                   object->m_MaterialIndices.size() * sizeof(int));
            m_ObjectList.push_back(object.release());
        }

        m_Materials.clear();
        m_Materials.reserve(mesh.vMaterials.size());
        for (const auto& material : mesh.vMaterials)
            m_Materials.push_back(Ulvo::OpenGL::ConvertMaterial(material.get(), m_TextureCache, GetCore()));

        // Made before the old ones go, so no new name is one just freed.
        Ulvo::OpenGL::DeleteObjects(replaced, true);
        for (BufferObject buffer : replacedBuffers)
            buffer.Release();
    }

    template <typename P>
    using PortHandle = Ulvo::DiveDedav::PortHandle<P>;
    using BufferObject = Ulvo::OpenGL::BufferObject;

    PortHandle<Ulvo::GFX::MeshPort> hMeshIn;
    PortHandle<KestruneObjectListPort> hObjectListOut;
    PortHandle<Ulvo::OpenGL::BufferPort> hPositionsOut;
    PortHandle<Ulvo::OpenGL::BufferPort> hNormalsOut;
    PortHandle<Ulvo::OpenGL::BufferPort> hTexCoordOut;
    PortHandle<Ulvo::OpenGL::BufferPort> hMaterialIndicesOut;
    PortHandle<Ulvo::OpenGL::VecOfMaterials> hMaterialsOut;

    BufferObject m_PositionBuffer;
    BufferObject m_NormalBuffer;
    BufferObject m_TexCoordBuffer;
    // What "MaterialIndices" carries: the name 0.
    BufferObject m_MaterialIndexBuffer;
    std::vector<Ulvo::OpenGL::SimpleMaterial> m_Materials;
    // Set by "Reset": the next run with a mesh converts it even when it is not new.
    bool m_bRebuild = false;
    std::vector<KestruneObject*> m_ObjectList;
    Ulvo::OpenGL::MeshTextureCache m_TextureCache;
};
} // namespace InversePerspectivewithTexture

namespace
{
using Ulvo::DiveDedav::FilterDesc;
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(
    FilterDesc("MeshtoObjectListBuffer", "MeshtoObjectListBufferFilter",
               "converting mesh and partiting the groups in the mesh", "OpenGL;Mesh;Object List,Texture;",
               Ulvo::DiveDedav::MakeFilterFactory<InversePerspectivewithTexture::FilterMeshToObjectListBuffer>()));
} // namespace

// "MeshtoObjectListBuffer": turns a mesh into one object per group, the shared vertex buffers and
// the GL-side materials that the multi-object layered-perspective renderer draws.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/FilterKit/MeshConversion.h"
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
    bool ChangesByItself() const override { return false; }
    // A conversion fills its buffers through the array and element bindings and loads its textures
    // on unit 0: the last array buffer and texture stay bound and the unpack alignment at 4 for the
    // next filter, the element buffers go to a vertex array of the filter's own.
    FilterMeshToObjectListBuffer(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        using Ulvo::OpenGL::GLState;
        DeclareState(GLState::VertexArray, GLState::ArrayBuffer | GLState::Textures | GLState::PixelStore, 1);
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
        m_Conversion.Release();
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
        hObjectListOut->SetData(&m_Conversion.m_Objects, converting);
        hPositionsOut->SetData(&m_Conversion.m_PositionBuffer, converting);
        hNormalsOut->SetData(&m_Conversion.m_NormalBuffer, converting);
        hTexCoordOut->SetData(&m_Conversion.m_TexCoordBuffer, converting);
        hMaterialIndicesOut->SetData(&m_MaterialIndexBuffer, false);
        hMaterialsOut->SetData(&m_Conversion.m_Materials, converting);
    }

private:
    // A faulty corner throws before anything changes (the only std::out_of_range of a
    // conversion), with the text consumers of this filter know for a vertex index past the end.
    void Convert(const Ulvo::GFX::Mesh& mesh)
    {
        try
        {
            m_Conversion.Convert(mesh, GetCore());
        }
        catch (const std::out_of_range&)
        {
            throw std::out_of_range("invalid vector<T> subscript");
        }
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

    // The objects, the vertex buffers and the materials the outputs carry; an object without
    // triangles has no buffers, and its material indices go through GL_ARRAY_BUFFER.
    Ulvo::OpenGL::GroupObjectConversion<KestruneObject> m_Conversion{false, GL_ARRAY_BUFFER};
    // What "MaterialIndices" carries: the name 0.
    BufferObject m_MaterialIndexBuffer;
    // Set by "Reset": the next run with a mesh converts it even when it is not new.
    bool m_bRebuild = false;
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

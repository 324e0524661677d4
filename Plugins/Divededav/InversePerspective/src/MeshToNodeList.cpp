// "MeshToNodeList": turns a mesh into one scene node per group, the shared vertex buffers and the
// GL-side materials that the perspective study renderers draw.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/FilterKit/MeshConversion.h"
#include "Plugins/Divededav/InversePerspective/src/Node.h"

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

// What the outputs carry:
// - "Node List": one node per mesh group, in group order (see Node).
// - "Positions", "Normals" (3 floats per vertex) and "TextureCoords" (2 floats): the mesh's vertex
//   arrays as GL_ARRAY_BUFFERs; an array the mesh lacks gives the name 0.
// - "Materials": one entry per mesh material, so a triangle's material index addresses it
//   directly; textures by image path are loaded once per filter, with mipmaps.
// The conversion runs when the mesh arrives valid, or after "Reset"; such a run flags every
// output valid, and every other run hands the same members on without a GL call. A run whose mesh
// input carries nothing does nothing. A mesh with a corner outside its vertex arrays throws
// std::out_of_range before anything changes. The filter owns its nodes, their buffers, the vertex
// buffers and the cached textures: a conversion frees what it replaces, "Reset" and destruction
// free everything.
class MeshToNodeList : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    // A conversion fills its buffers through the array and element bindings and loads its textures
    // on unit 0: the last array buffer and texture stay bound and the unpack alignment at 4 for the
    // next filter, the element buffers go to a vertex array of the filter's own.
    MeshToNodeList(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        using Ulvo::OpenGL::GLState;
        DeclareState(GLState::VertexArray, GLState::ArrayBuffer | GLState::Textures | GLState::PixelStore, 1);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hMeshIn", hMeshIn);
        serializer.Serialize("hNodeListOut", hNodeListOut);
        serializer.Serialize("hMaterialsOut", hMaterialsOut);
        serializer.Serialize("hPositionsOut", hPositionsOut);
        serializer.Serialize("hNormalsOut", hNormalsOut);
        serializer.Serialize("hTexCoordOut", hTexCoordOut);
    }

    void CreatePorts() override
    {
        using Ulvo::OpenGL::BufferPort;
        AddPort(hMeshIn, std::make_unique<Ulvo::GFX::MeshPort>(Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Receiving, "Mesh", false)));
        AddPort(hNodeListOut, std::make_unique<NodeListPort>(Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "Node List")));
        AddPort(hMaterialsOut, std::make_unique<Ulvo::OpenGL::VecOfMaterials>(Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "Materials")));
        AddPort(hPositionsOut, std::make_unique<BufferPort>(Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "Positions")));
        AddPort(hNormalsOut, std::make_unique<BufferPort>(Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "Normals")));
        AddPort(hTexCoordOut, std::make_unique<BufferPort>(Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "TextureCoords")));
    }

    // Frees every GL object and node; the next run with a mesh converts it again, so the outputs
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
            m_Conversion.Convert(*hMeshIn->GetData(), GetCore());
            m_bRebuild = false;
        }
        hNodeListOut->SetData(&m_Conversion.m_Objects, converting);
        hMaterialsOut->SetData(&m_Conversion.m_Materials, converting);
        hPositionsOut->SetData(&m_Conversion.m_PositionBuffer, converting);
        hNormalsOut->SetData(&m_Conversion.m_NormalBuffer, converting);
        hTexCoordOut->SetData(&m_Conversion.m_TexCoordBuffer, converting);
    }

private:
    template <typename P>
    using PortHandle = Ulvo::DiveDedav::PortHandle<P>;

    PortHandle<Ulvo::GFX::MeshPort> hMeshIn;
    PortHandle<NodeListPort> hNodeListOut;
    PortHandle<Ulvo::OpenGL::VecOfMaterials> hMaterialsOut;
    PortHandle<Ulvo::OpenGL::BufferPort> hPositionsOut;
    PortHandle<Ulvo::OpenGL::BufferPort> hNormalsOut;
    PortHandle<Ulvo::OpenGL::BufferPort> hTexCoordOut;

    // The nodes, the vertex buffers and the materials the outputs carry; every node has its two
    // buffers, also without triangles.
    Ulvo::OpenGL::GroupObjectConversion<Node> m_Conversion{true, GL_ELEMENT_ARRAY_BUFFER};
    // Set by "Reset": the next run with a mesh converts it even when it is not new.
    bool m_bRebuild = false;
};

namespace
{
using Ulvo::DiveDedav::FilterDesc;
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(FilterDesc("MeshToNodeList", "MeshToNodeList",
                                                              "Converting an OBJ mesh to a list of nodes", "OpenGL;Mesh;NodeList",
                                                              Ulvo::DiveDedav::MakeFilterFactory<MeshToNodeList>()));
} // namespace

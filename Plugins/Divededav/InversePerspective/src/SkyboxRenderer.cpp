// "SkyboxRenderer": draws the nodes of a node list (a sky mesh) around the viewer, with the
// rotation of the view matrix only and a fixed projection.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Frustum.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "Plugins/Divededav/InversePerspective/src/NodeDrawing.h"
#include "Plugins/Divededav/InversePerspective/src/NodeRenderer.h"

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

using Ulvo::Matrix44f;
using Ulvo::DiveDedav::PortHandle;
using Ulvo::DiveDedav::PortSettings;

// The shaders (Content/kestrune/Perspective.vert and .frag) take the vertex buffers and the
// colour target through the ports they annotate; the filter sets location 0 to the projection
// (60-degree vertical field of view, the depth target's aspect, near 0.1, far 20) and location 1
// to the view matrix with its translation set to 0, so the sky stays centred on the viewer.
//
// Each run draws every node of "Node List" with its first material's "Diffuse" texture on unit 0
// (the rule of the node filters: a material without "Diffuse" skips the node; no usable material
// index, or a "Diffuse" entry without a texture, draws with what unit 0 holds or texture 0),
// depth-tested with GL_LEQUAL against the depth texture handed in; nodes without an index buffer
// are not drawn, and nothing is cleared. The depth test, depth function, depth mask and viewport
// are put back as found.
//
// A run does nothing while a required input carries no data, or while the depth target has no
// size (there is no projection).
class SkyboxRenderer : public NodeRenderer
{
public:
    SkyboxRenderer(Ulvo::Core& core, const std::string& name)
        : NodeRenderer(core, name, L"Content/kestrune/Perspective.vert", L"Content/kestrune/Perspective.frag")
    {}

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        NodeRenderer::Serialize(serializer);
        serializer.Serialize("hMatViewIn", hMatViewIn);
        serializer.Serialize("hNodeListIn", hNodeListIn);
        serializer.Serialize("hMaterialsIn", hMaterialsIn);
        serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
    }

    void CreatePorts() override
    {
        using Ulvo::DiveDedav::Receiving;
        AddPort(hMatViewIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "View Matrix", false)));
        AddPort(hNodeListIn, std::make_unique<NodeListPort>(PortSettings(Receiving, "Node List", false)));
        AddPort(hMaterialsIn,
                std::make_unique<Ulvo::OpenGL::VecOfMaterials>(PortSettings(Receiving, "Materials", false)));
        AddPort(hTextureDepthIn,
                std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Receiving, "Depth Target", false)));
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!BeginRun())
            return;
        const Ulvo::OpenGL::TextureObject2D& depthTarget = *hTextureDepthIn->GetData();
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(depthTarget.m_uiID);
        const float aspect = static_cast<float>(size[0]) / static_cast<float>(size[1]);
        if (size[0] <= 0 || size[1] <= 0 || !Ulvo::MakePerspectiveMatrix(60.0f, aspect, 0.1f, 20.0f, m_mProjection))
            return;
        m_mView = *hMatViewIn->GetData();
        m_mView[12] = 0.0f;
        m_mView[13] = 0.0f;
        m_mView[14] = 0.0f;

        BeginNodes(depthTarget.m_uiID);
        glProgramUniformMatrix4fv(m_GL.program, 0, 1, GL_FALSE, m_mProjection.GetData());
        glProgramUniformMatrix4fv(m_GL.program, 1, 1, GL_FALSE, m_mView.GetData());
        const std::vector<Ulvo::OpenGL::SimpleMaterial>& materials = *hMaterialsIn->GetData();
        for (const Node* node : *hNodeListIn->GetData())
        {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, node->m_IndexBuffer.m_uiID);
            if (BindNodeTexture(*node, materials) && node->m_IndexBuffer.m_uiID != 0)
                DrawTriangles(*node);
        }
        EndNodes();
        m_ShaderHelper.SetOutputs();
    }

private:
    PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    PortHandle<NodeListPort> hNodeListIn;
    PortHandle<Ulvo::OpenGL::VecOfMaterials> hMaterialsIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    Matrix44f m_mView = Matrix44f::Identity();
    Matrix44f m_mProjection = Matrix44f::Identity();
};

namespace
{
using Ulvo::DiveDedav::FilterDesc;
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(FilterDesc("SkyboxRenderer", "SkyboxRenderer", "Rendering the skybox",
                                                              "OpenGL;skybox",
                                                              Ulvo::DiveDedav::MakeFilterFactory<SkyboxRenderer>()));
} // namespace

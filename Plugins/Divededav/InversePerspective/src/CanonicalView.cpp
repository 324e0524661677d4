// "CanonicalView": draws the nodes of a node list and tells its shaders, node by node, whether the
// node is a building to be shown in canonical view, and its building number.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/NormalMatrix.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "Plugins/Divededav/InversePerspective/src/NodeDrawing.h"
#include "Plugins/Divededav/InversePerspective/src/NodeRenderer.h"

#include <GL/glew.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

using Ulvo::Matrix33f;
using Ulvo::Matrix44f;
using Ulvo::DiveDedav::PortHandle;
using Ulvo::DiveDedav::PortSettings;

// The shaders (Content/kestrune/CanonicalView.vert and .frag; the vertex shader's header holds the
// canonical tilt) take the vertex buffers and the colour and number targets through the ports they
// annotate; the filter sets the uniforms by location: 0 projection x view x world, 1 world,
// 2 normal matrix, 3 canonical angle, 4 camera position in model space, and per node 5 the top
// centre and 6 the bottom of its box, 7 its mode (2 for a building while "Canonical" is set, else
// 3) and 8 its building number (CanonicalMarks).
//
// Each run draws every node of "Node List" with its first material's "Diffuse" texture on unit 0
// (a material without "Diffuse" skips the node, which keeps its building number; no usable
// material index, or a "Diffuse" entry without a texture, draws with what unit 0 holds or texture
// 0), depth-tested with GL_LEQUAL against the texture on "Depth Target", which is cleared to 1
// after the drawing. "Id Target" is only required to be connected. The depth test, depth
// function, depth mask and viewport are put back as found.
//
// A run does nothing while a required input carries no data; a singular world or view x world
// matrix throws "Matrix is singular" before anything is bound.
class CanonicalView : public NodeRenderer
{
public:
    CanonicalView(Ulvo::Core& core, const std::string& name)
        : NodeRenderer(core, name, L"Content/kestrune/CanonicalView.vert", L"Content/kestrune/CanonicalView.frag"),
          m_vBuildingPrefixes(BuildingPrefixes())
    {}

    // Its picture settles only over several runs (the depth it tests against is what the run
    // before left).
    bool ChangesByItself() const override { return true; }

    // The angle and the flag follow the handles; a file without them reads the defaults.
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        NodeRenderer::Serialize(serializer);
        serializer.Serialize("hMatWorldIn", hMatWorldIn);
        serializer.Serialize("hMatViewIn", hMatViewIn);
        serializer.Serialize("hMatProjIn", hMatProjIn);
        serializer.Serialize("hNodeListIn", hNodeListIn);
        serializer.Serialize("hCanonicalIn", hCanonicalIn);
        serializer.Serialize("hMaterialsIn", hMaterialsIn);
        serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
        serializer.Serialize("hTextureIdIn", hTextureIdIn);
        serializer.Serialize("hDepthOut", hDepthOut);
        if (serializer.IsWriter())
        {
            serializer.Serialize("fCanonicalAngle", m_fCanonicalAngle);
            serializer.Serialize("bCanonicalView", m_bCanonicalView);
            return;
        }
        float angle = DefaultAngle;
        if (serializer.HasNodeElement("fCanonicalAngle"))
            serializer.Serialize("fCanonicalAngle", angle);
        bool canonical = true;
        if (serializer.HasNodeElement("bCanonicalView"))
            serializer.Serialize("bCanonicalView", canonical);
        // A stored angle outside the pane's range is brought into it; one that is not a number
        // takes the default.
        m_fCanonicalAngle = std::isnan(angle) ? DefaultAngle : std::fmin(std::fmax(angle, 0.0f), MaximumAngle);
        m_bCanonicalView = canonical;
    }

    void CreatePorts() override
    {
        using Ulvo::DiveDedav::Receiving;
        using Ulvo::DiveDedav::Source;
        using Ulvo::OpenGL::TexturePort2D;
        AddPort(hMatWorldIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "World Matrix", true)));
        AddPort(hMatViewIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "View Matrix", false)));
        AddPort(hMatProjIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "Projection Matrix", false)));
        AddPort(hNodeListIn, std::make_unique<NodeListPort>(PortSettings(Receiving, "Node List", false)));
        AddPort(hMaterialsIn,
                std::make_unique<Ulvo::OpenGL::VecOfMaterials>(PortSettings(Receiving, "Materials", false)));
        AddPort(hCanonicalIn, std::make_unique<Ulvo::BoolPort>(PortSettings(Receiving, "Canonical", false)));
        AddPort(hTextureDepthIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Depth Target", false)));
        AddPort(hTextureIdIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Id Target", false)));
        AddPort(hDepthOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Depth", false)));
    }

    // The toggle lasts until the next run reads "Canonical".
    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        BaseFilter::Instrument(instrumenter);
        instrumenter.AddCallback("Toggle canonical view", [this] { m_bCanonicalView = !m_bCanonicalView; });
        instrumenter.AddRangedValue("Canonical angle", &m_fCanonicalAngle, 0.0f, MaximumAngle, 0.01f, {});
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!BeginRun())
            return;

        // Both inverses come first, so that a singular matrix throws before anything is bound.
        const Matrix44f world = ValueOr(hMatWorldIn, m_mWorld);
        const Matrix33f normal = Ulvo::NormalMatrixOf(world);
        const Matrix44f view = *hMatViewIn->GetData();
        const Matrix44f modelToEye = Ulvo::InvertMatrix44(view * world);
        m_mWorld = world;
        m_mNormal = normal;
        m_mView = view;
        m_mProjection = *hMatProjIn->GetData();
        const Matrix44f modelViewProjection = m_mProjection * m_mView * m_mWorld;

        const Ulvo::OpenGL::TextureObject2D& depthTarget = *hTextureDepthIn->GetData();
        BeginNodes(depthTarget.m_uiID);
        glProgramUniformMatrix4fv(m_GL.program, 0, 1, GL_FALSE, modelViewProjection.GetData());
        glProgramUniformMatrix4fv(m_GL.program, 1, 1, GL_FALSE, m_mWorld.GetData());
        glProgramUniformMatrix3fv(m_GL.program, 2, 1, GL_FALSE, m_mNormal.GetData());
        glProgramUniform3fv(m_GL.program, 4, 1, CameraInModelSpace(modelToEye).GetData());
        glProgramUniform1f(m_GL.program, 3, m_fCanonicalAngle);

        m_vNodeList = *hNodeListIn->GetData();
        m_bCanonicalView = *hCanonicalIn->GetData();
        DrawNodes(*hMaterialsIn->GetData());
        // The depth target is cleared after the drawing (the mask is put back with the depth state).
        glDepthMask(GL_TRUE);
        const float farDepth = 1.0f;
        glClearBufferfv(GL_DEPTH, 0, &farDepth);
        EndNodes();

        hDepthOut->SetData(hTextureDepthIn->GetData(), true);
        m_ShaderHelper.SetOutputs();
    }

private:
    static constexpr float DefaultAngle = 0.273f;
    static constexpr float MaximumAngle = 1.5707964f; // pi / 2 as a float

    void DrawNodes(const std::vector<Ulvo::OpenGL::SimpleMaterial>& materials)
    {
        const std::vector<CanonicalMark> marks = CanonicalMarks(m_vNodeList, m_vBuildingPrefixes, m_bCanonicalView);
        for (std::size_t i = 0; i < m_vNodeList.size(); ++i)
        {
            const Node& node = *m_vNodeList[i];
            glProgramUniform1i(m_GL.program, 7, marks[i].mode);
            glProgramUniform1i(m_GL.program, 8, marks[i].number);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, node.m_IndexBuffer.m_uiID);
            if (!BindNodeTexture(node, materials))
                continue;
            const float topCentre[3] = {(node.m_BoundingBoxMin[0] + node.m_BoundingBoxMax[0]) * 0.5f,
                                        node.m_BoundingBoxMax[1],
                                        (node.m_BoundingBoxMin[2] + node.m_BoundingBoxMax[2]) * 0.5f};
            glProgramUniform3fv(m_GL.program, 5, 1, topCentre);
            glProgramUniform1f(m_GL.program, 6, node.m_BoundingBoxMin[1]);
            if (static_cast<GLint>(node.m_IndexBuffer.m_uiID) > 0)
                DrawTriangles(node);
        }
    }

    PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    PortHandle<Ulvo::Matrix44fPort> hMatProjIn;
    PortHandle<NodeListPort> hNodeListIn;
    PortHandle<Ulvo::OpenGL::VecOfMaterials> hMaterialsIn;
    PortHandle<Ulvo::BoolPort> hCanonicalIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureIdIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hDepthOut;
    Matrix44f m_mWorld = Matrix44f::Identity();
    Matrix33f m_mNormal = Matrix33f::Identity();
    Matrix44f m_mView = Matrix44f::Identity();
    Matrix44f m_mProjection = Matrix44f::Identity();
    bool m_bCanonicalView = true;
    float m_fCanonicalAngle = DefaultAngle;
    std::vector<Node*> m_vNodeList;
    std::vector<std::string> m_vBuildingPrefixes;
};

namespace
{
using Ulvo::DiveDedav::FilterDesc;
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(FilterDesc("CanonicalView", "CanonicalView",
                                                              "Displaying buildings in canonical view",
                                                              "OpenGL;CanonicalView",
                                                              Ulvo::DiveDedav::MakeFilterFactory<CanonicalView>()));
} // namespace

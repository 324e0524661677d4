// "DisplayObject": shows the nodes of one name on their own, each centred on its box, turning
// about the vertical axis before a camera at a fixed distance and tilt, and reports the camera's
// elevation above the middle of the node's top.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Frustum.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "Plugins/Divededav/InversePerspective/src/NodeDrawing.h"
#include "Plugins/Divededav/InversePerspective/src/NodeRenderer.h"
#include "Plugins/Divededav/InversePerspective/src/ObjectOrbit.h"

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

using Ulvo::Matrix44f;
using Ulvo::DiveDedav::PortHandle;
using Ulvo::DiveDedav::PortSettings;

// The shaders (Content/kestrune/DisplayObject.vert and .frag) take the vertex buffers and the
// colour target through the ports they annotate; the filter sets the model-view-projection
// matrix at uniform location 0 and binds the node's "Diffuse" texture on unit 0.
//
// Each run draws every node of "Node List" named as "Node Name", moved so that its box centre is
// at the origin, seen through view = T(0, 0, -zoom) x Rx(tilt) x Ry(turn angle) and a 60-degree
// perspective with near 0.001 and far 2.0, depth-tested with GL_LEQUAL against the depth texture
// handed in; nothing is cleared. A node whose material has no "Diffuse" entry is passed over; a
// node without a usable material index keeps what unit 0 holds; a "Diffuse" entry without a
// texture draws with texture 0. The turn angle then advances by the rotation speed, wrapping at
// a full turn. The depth test, function, mask, the viewport and the array-buffer binding are put
// back as found.
//
// "Out String" is the elevation of the last drawn node (std::to_string of the angle), flagged
// valid in the first run and in every run that changed it; where the camera is straight above or
// below the box centre there is no elevation and the text stays. A run does nothing while a
// required input carries no data or the depth target is empty.
class DisplayObject : public NodeRenderer
{
public:
    DisplayObject(Ulvo::Core& core, const std::string& name)
        : NodeRenderer(core, name, L"Content/kestrune/DisplayObject.vert", L"Content/kestrune/DisplayObject.frag",
                       Ulvo::OpenGL::GLState::ArrayBuffer)
    {}

    // The object turns by a step in every run.
    bool ChangesByItself() const override { return true; }

    // The parameters follow the handles; a file without them keeps the defaults.
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        NodeRenderer::Serialize(serializer);
        serializer.Serialize("hNodeName", hNodeName);
        serializer.Serialize("hNodeListIn", hNodeListIn);
        serializer.Serialize("hMaterialsIn", hMaterialsIn);
        serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
        serializer.Serialize("hStringOut", hStringOut);
        m_View.Serialize(serializer);
    }

    void CreatePorts() override
    {
        using Ulvo::DiveDedav::Receiving;
        using Ulvo::DiveDedav::Source;
        AddPort(hNodeName, std::make_unique<Ulvo::StringPort>(PortSettings(Receiving, "Node Name")));
        AddPort(hNodeListIn, std::make_unique<NodeListPort>(PortSettings(Receiving, "Node List")));
        AddPort(hMaterialsIn, std::make_unique<Ulvo::OpenGL::VecOfMaterials>(PortSettings(Receiving, "Materials")));
        AddPort(hTextureDepthIn,
                std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Receiving, "Depth Target")));
        AddPort(hStringOut, std::make_unique<Ulvo::StringPort>(PortSettings(Source, "Out String")));
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        NodeRenderer::Instrument(instrumenter);
        m_View.Instrument(instrumenter);
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!BeginRun())
            return;
        const GLuint depthTarget = hTextureDepthIn->GetData()->m_uiID;
        m_sNodeName = *hNodeName->GetData();
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(depthTarget);
        const float aspect = static_cast<float>(size[0]) / static_cast<float>(size[1]);
        if (!Ulvo::MakePerspectiveMatrix(60.0f, aspect, 0.001f, 2.0f, m_mProjection))
            return;
        const std::vector<Node*> nodes = *hNodeListIn->GetData();
        const std::vector<Ulvo::OpenGL::SimpleMaterial>& materials = *hMaterialsIn->GetData();
        m_mView = m_View.Matrix();
        std::string text = m_AngleText.Text();

        BeginNodes(depthTarget);
        for (const Node* node : nodes)
        {
            if (node->m_Name != m_sNodeName)
                continue;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, node->m_IndexBuffer.m_uiID);
            if (!BindNodeTexture(*node, materials))
                continue;
            float centre[3];
            for (int c = 0; c < 3; ++c)
                centre[c] = (node->m_BoundingBoxMin[c] + node->m_BoundingBoxMax[c]) / 2.0f;
            m_mWorld = Matrix44f::Identity();
            for (int c = 0; c < 3; ++c)
                m_mWorld[12 + c] = -centre[c];
            const Matrix44f modelView = m_mView * m_mWorld;
            float angle = 0.0f;
            if (ObjectOrbit::ElevationAngle(modelView, centre[0], centre[2], node->m_BoundingBoxMax[1], angle))
                text = ObjectOrbit::AngleText(angle);
            const Matrix44f modelViewProjection = m_mProjection * modelView;
            glProgramUniformMatrix4fv(m_GL.program, 0, 1, GL_FALSE, modelViewProjection.GetData());
            if (node->m_IndexBuffer.m_uiID != 0)
                DrawTriangles(*node);
        }
        m_View.Turn();
        EndNodes();
        m_ShaderHelper.SetOutputs();
        m_AngleText.Publish(hStringOut, text);
    }

private:
    PortHandle<Ulvo::StringPort> hNodeName;
    PortHandle<NodeListPort> hNodeListIn;
    PortHandle<Ulvo::OpenGL::VecOfMaterials> hMaterialsIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    Matrix44f m_mWorld = Matrix44f::Identity();
    Matrix44f m_mView = Matrix44f::Identity();
    Matrix44f m_mProjection = Matrix44f::Identity();
    std::string m_sNodeName;
    PortHandle<Ulvo::StringPort> hStringOut;
    ObjectOrbit::AngleOutput m_AngleText;
    ObjectOrbit::View m_View;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "DisplayObject", "DisplayObject", "For displaying one object in a scene", "Render;node;object",
    Ulvo::DiveDedav::MakeFilterFactory<DisplayObject>()));
} // namespace

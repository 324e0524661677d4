// "InversePerspective": draws the nodes of a node list in a layered projection (regular, inverse
// or inception perspective), numbers them and hands on the id colour of one node chosen by name.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "DiveDedav/NormalMatrix.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "GLRenderDevice/FilterKit/LayerMatrices.h"
#include "Plugins/Divededav/InversePerspective/src/NodeDrawing.h"
#include "Plugins/Divededav/InversePerspective/src/NodeRenderer.h"

#include <GL/glew.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using Ulvo::Matrix33f;
using Ulvo::Matrix44f;
using Ulvo::DiveDedav::PortHandle;
using Ulvo::DiveDedav::PortSettings;
using Ulvo::DiveDedav::SimplePortT;

// The shaders (Content/kestrune/InversePerspective.vert and .frag; their header comments hold the
// formulas of the three modes) take the vertex buffers and the colour and id targets through the
// ports they annotate; the filter sets the uniforms by location: 0 world, 1 normal matrix,
// 2 projection, 3 view, 4 layer count, 5 building flag, 6 camera position in model space, 7 to 9
// the node's box centre, minimum and maximum, 10 node id, 11 mode, 20 layer depths, 40 layer
// offsets.
//
// Each run draws every node of "Node List" with its first material's "Diffuse" texture on unit 0,
// depth-tested with GL_LEQUAL against the depth texture handed in; nothing is cleared. A node
// whose material has no "Diffuse" entry is skipped (neither drawn nor numbered); a node without a
// usable material index (none, negative, or past the list) draws with what unit 0 holds, and a
// "Diffuse" entry without a texture with texture 0 (BindNodeTexture). Every other node takes the
// next id, and is drawn when it has an index buffer. The depth test, depth function, depth mask and viewport are put back as found.
//
// A run does nothing while a required input carries no data or the depth target is empty. Layer
// depths that give no projection (first and last equal, or not finite) throw LayerDepthsUnusable
// before anything is bound, and so does a singular world or view x world matrix ("Matrix is
// singular"); the projection and matrices then stay as they were.
class InversePerspective : public NodeRenderer
{
public:
    InversePerspective(Ulvo::Core& core, const std::string& name)
        : NodeRenderer(core, name, L"Content/kestrune/InversePerspective.vert",
                       L"Content/kestrune/InversePerspective.frag"),
          m_vBuildingPrefixes(BuildingPrefixes())
    {}

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        NodeRenderer::Serialize(serializer);
        serializer.Serialize("hNodeName", hNodeName);
        serializer.Serialize("hMatWorldIn", hMatWorldIn);
        serializer.Serialize("hMatViewIn", hMatViewIn);
        serializer.Serialize("hLayerOffsetsX", hLayerOffsetsX);
        serializer.Serialize("hLayerOffsetsY", hLayerOffsetsY);
        serializer.Serialize("hLayerDepthsZ", hLayerDepthsZ);
        serializer.Serialize("hNodeListIn", hNodeListIn);
        serializer.Serialize("hMaterialsIn", hMaterialsIn);
        serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
        serializer.Serialize("hDepthOut", hDepthOut);
        serializer.Serialize("hCorrectColor", hCorrectColor);
        int mode = serializer.IsReader() ? 0 : eProjectionOption;
        serializer.Serialize("eProjectionOption", mode);
        // A stored mode outside the table draws, and shows, as regular perspective.
        eProjectionOption = Ulvo::DiveDedav::TableIndexOr(mode, ModeNames().size(), 0);
    }

    void CreatePorts() override
    {
        using Ulvo::DiveDedav::Receiving;
        using Ulvo::DiveDedav::Source;
        using Ulvo::OpenGL::TexturePort2D;
        AddPort(hNodeName, std::make_unique<Ulvo::StringPort>(PortSettings(Receiving, "Node Name", false)));
        AddPort(hMatWorldIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "World Matrix", true)));
        AddPort(hMatViewIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "View Matrix", false)));
        AddPort(hLayerOffsetsX, std::make_unique<FloatsPort>(PortSettings(Receiving, "Layer Offsets X", false)));
        AddPort(hLayerOffsetsY, std::make_unique<FloatsPort>(PortSettings(Receiving, "Layer Offsets Y", false)));
        AddPort(hLayerDepthsZ, std::make_unique<FloatsPort>(PortSettings(Receiving, "Layer Depths", false)));
        AddPort(hNodeListIn, std::make_unique<NodeListPort>(PortSettings(Receiving, "Node List", false)));
        AddPort(hMaterialsIn,
                std::make_unique<Ulvo::OpenGL::VecOfMaterials>(PortSettings(Receiving, "Materials", false)));
        AddPort(hTextureDepthIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Depth Target", false)));
        AddPort(hDepthOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Depth", false)));
        AddPort(hCorrectColor, std::make_unique<Ulvo::Vector3iPort>(PortSettings(Source, "Correct Color", false)));
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        BaseFilter::Instrument(instrumenter);
        instrumenter.AddOption("Projection mode", ModeNames(), eProjectionOption, [this](int index) {
            eProjectionOption = Ulvo::DiveDedav::TableIndexOr(index, ModeNames().size(), 0);
        });
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!BeginRun())
            return;

        const Ulvo::OpenGL::TextureObject2D& depthTarget = *hTextureDepthIn->GetData();
        m_sNodeName = *hNodeName->GetData();
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(depthTarget.m_uiID);
        if (size[0] <= 0 || size[1] <= 0)
            return;
        const float aspect = static_cast<float>(size[0]) / static_cast<float>(size[1]);

        m_vLayerDepths = *hLayerDepthsZ->GetData();
        const std::vector<float>& offsetsX = *hLayerOffsetsX->GetData();
        const std::vector<float>& offsetsY = *hLayerOffsetsY->GetData();
        m_vLayerOffsets.clear();
        for (size_t i = 0; i < offsetsX.size() && i < offsetsY.size(); ++i)
            m_vLayerOffsets.emplace_back(offsetsX[i], offsetsY[i]);

        // The 60-degree perspective of the layers: f = 1 / tan(pi / 6) (pi / 6 in float, the
        // tangent in double), element 0 = f / aspect and 5 = f.
        const float f = static_cast<float>(1.0 / std::tan(static_cast<double>(static_cast<float>(M_PI / 6.0))));
        Matrix44f projection;
        if (!Ulvo::OpenGL::LayerProjection(f / aspect, f, m_vLayerDepths, projection))
            throw std::runtime_error(LayerDepthsUnusable);

        // Both inverses come first, so that a singular matrix throws before anything is bound.
        const Matrix44f world = ValueOr(hMatWorldIn, m_Matrices.world);
        const Matrix33f normal = Ulvo::NormalMatrixOf(world);
        const Matrix44f view = *hMatViewIn->GetData();
        const Matrix44f modelToEye = Ulvo::InvertMatrix44(view * world);
        m_Matrices = {world, normal, projection, view};

        BeginNodes(depthTarget.m_uiID);
        SetRunUniforms(modelToEye);
        DrawNodes(*hNodeListIn->GetData(), *hMaterialsIn->GetData());
        hCorrectColor->SetData(&m_CorrectColor, true);
        EndNodes();

        hDepthOut->SetData(hTextureDepthIn->GetData(), true);
        m_ShaderHelper.SetOutputs();
    }

    static constexpr const char* LayerDepthsUnusable =
        "Layer Depths give no projection: the first and last depth must be finite and differ";

private:
    using FloatsPort = SimplePortT<std::vector<float>>;

    static const std::vector<std::string>& ModeNames()
    {
        static const std::vector<std::string> names = {"Regular perspective", "Inverse perspective",
                                                       "Inception perspective"};
        return names;
    }

    // The uniforms that hold for every node of the run. Location 40 gets one pair per layer, the
    // layers without an offset pair getting (0, 0).
    void SetRunUniforms(const Matrix44f& modelToEye)
    {
        m_Matrices.Send(m_GL.program);
        m_iLayerCount = static_cast<int>(m_vLayerDepths.size()) - 1;
        glProgramUniform1i(m_GL.program, 4, m_iLayerCount);
        if (!m_vLayerDepths.empty())
            glProgramUniform1fv(m_GL.program, 20, static_cast<GLsizei>(m_vLayerDepths.size()), m_vLayerDepths.data());
        if (m_iLayerCount > 0)
        {
            std::vector<float> pairs(2 * static_cast<size_t>(m_iLayerCount), 0.0f);
            for (size_t i = 0; i < m_vLayerOffsets.size() && i < static_cast<size_t>(m_iLayerCount); ++i)
            {
                pairs[2 * i] = m_vLayerOffsets[i].first;
                pairs[2 * i + 1] = m_vLayerOffsets[i].second;
            }
            glProgramUniform2fv(m_GL.program, 40, m_iLayerCount, pairs.data());
        }
        glProgramUniform1i(m_GL.program, 11, eProjectionOption == 1 || eProjectionOption == 2 ? eProjectionOption : 0);

        glProgramUniform3fv(m_GL.program, 6, 1, CameraInModelSpace(modelToEye).GetData());
    }

    void DrawNodes(const std::vector<Node*>& nodes, const std::vector<Ulvo::OpenGL::SimpleMaterial>& materials)
    {
        int id = 0;
        for (const Node* node : nodes)
        {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, node->m_IndexBuffer.m_uiID);
            if (!BindNodeTexture(*node, materials))
                continue;
            if (node->m_Name == m_sNodeName)
                m_CorrectColor = Ulvo::VectorT<int, 3>{{id % 256, (id / 256) % 256, (id / 65536) % 256}};
            glProgramUniform1i(m_GL.program, 5, BeginsWithOneOf(node->m_Name, m_vBuildingPrefixes) ? 1 : 0);
            float centre[3];
            for (int c = 0; c < 3; ++c)
                centre[c] = (node->m_BoundingBoxMin[c] + node->m_BoundingBoxMax[c]) / 2.0f;
            glProgramUniform3fv(m_GL.program, 7, 1, centre);
            glProgramUniform3fv(m_GL.program, 8, 1, node->m_BoundingBoxMin.GetData());
            glProgramUniform3fv(m_GL.program, 9, 1, node->m_BoundingBoxMax.GetData());
            if (node->m_IndexBuffer.m_uiID != 0)
            {
                glProgramUniform1i(m_GL.program, 10, id);
                DrawTriangles(*node);
            }
            ++id;
        }
    }

    PortHandle<Ulvo::StringPort> hNodeName;
    PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    PortHandle<FloatsPort> hLayerOffsetsX;
    PortHandle<FloatsPort> hLayerOffsetsY;
    PortHandle<FloatsPort> hLayerDepthsZ;
    PortHandle<NodeListPort> hNodeListIn;
    PortHandle<Ulvo::OpenGL::VecOfMaterials> hMaterialsIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hDepthOut;
    PortHandle<Ulvo::Vector3iPort> hCorrectColor;
    Ulvo::OpenGL::LayerMatrices m_Matrices;
    Ulvo::VectorT<int, 3> m_CorrectColor; // (0, 0, 0) until a node matches
    int m_iLayerCount = 1;
    std::vector<float> m_vLayerDepths;
    std::vector<std::pair<float, float>> m_vLayerOffsets;
    std::string m_sNodeName;
    std::vector<std::string> m_vBuildingPrefixes;
    int eProjectionOption = 0;
};

namespace
{
using Ulvo::DiveDedav::FilterDesc;
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(FilterDesc("InversePerspective", "InversePerspective",
                                                              "Rendering certain nodes of an OBJ file in inverse perspective",
                                                              "OpenGL;InversePerspective",
                                                              Ulvo::DiveDedav::MakeFilterFactory<InversePerspective>()));
} // namespace

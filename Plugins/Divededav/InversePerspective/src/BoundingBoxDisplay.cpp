// "Bounding.Box.Display": a box standing for a building of adjustable width and height, turning
// about its vertical axis, filled grey and outlined in red, with the eye's elevation above the
// middle of its top as text.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Frustum.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"
#include "Plugins/Divededav/InversePerspective/src/NodeRenderer.h"
#include "Plugins/Divededav/InversePerspective/src/ObjectOrbit.h"

#include <GL/glew.h>

#include <array>
#include <memory>
#include <string>

using Ulvo::Matrix44f;
using Ulvo::DiveDedav::PortHandle;
using Ulvo::DiveDedav::PortSettings;

// The shaders (Content/kestrune/BoundingBoxDisplay.vert and .frag) take the colour target through
// the port they annotate; the filter feeds the box's vertices to attribute 0 from a buffer of its
// own and sets the model-view-projection matrix at uniform location 0 and the colour at 1.
//
// The box spans x from -0.01 to 0.01 x X scale, y from -0.01 to 0.01 x Y scale and z from -0.01
// to 0.01; it is drawn as six quads (grey, 0.5) and then as one red line loop through the same 24
// vertices (width 2), centred on the origin and seen through T(0, 0, -zoom) x Rx(tilt) x
// Ry(turn angle) and a 60-degree perspective with near 0.001 and far 2.0. The draw uses the
// depth state it finds (so the quads and the outline land in drawing order where the depth test
// is off); the viewport, line width and array-buffer binding are put back. Nothing is cleared.
// The turn angle then advances by the rotation speed, wrapping at a full turn.
//
// "Out String" is the elevation of the eye above the middle of the box's top (its top, or 0.01
// when that is lower), flagged valid in the first run and in every run that changed it; where the
// eye is straight above or below that point the text stays. A run does nothing while a required
// input carries no data or the depth target is empty. This needs a compatibility-profile
// context (quads, wide lines).
class BoundingBoxDisplay : public Ulvo::OpenGL::HookedDrawingFilter
{
public:
    BoundingBoxDisplay(Ulvo::Core& core, const std::string& name)
        : HookedDrawingFilter(core, name, L"Content/kestrune/BoundingBoxDisplay.vert",
                              L"Content/kestrune/BoundingBoxDisplay.frag")
    {
        using Ulvo::OpenGL::GLState;
        DeclareState(Ulvo::OpenGL::DrawingRunState | GLState::Textures | GLState::LineWidth,
                     GLState::None, Ulvo::OpenGL::DrawingRunTextureUnits);
    }

    // The box turns by a step in every run.
    bool ChangesByItself() const override { return true; }

    // The parameters follow the handles; a file without them keeps the defaults.
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        HookedDrawingFilter::Serialize(serializer);
        serializer.Serialize("hStringOut", hStringOut);
        serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
        m_View.Serialize(serializer);
        ObjectOrbit::View::SerializeIfStored(serializer, {{"fXScale", &m_fXScale}, {"fYScale", &m_fYScale}});
    }

    void CreatePorts() override
    {
        AddPort(hTextureDepthIn, std::make_unique<Ulvo::OpenGL::TexturePort2D>(
                                     PortSettings(Ulvo::DiveDedav::Receiving, "Depth Target")));
        AddPort(hStringOut, std::make_unique<Ulvo::StringPort>(PortSettings(Ulvo::DiveDedav::Source, "Out String")));
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        BaseFilter::Instrument(instrumenter);
        m_View.Instrument(instrumenter);
        instrumenter.AddRangedValue("X Scale", &m_fXScale, 0.25f, 8.0f, 1.0f, {});
        instrumenter.AddRangedValue("Y Scale", &m_fYScale, 0.25f, 8.0f, 0.25f, {});
    }

    void ReleaseResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        HookedDrawingFilter::ReleaseResources(device, context);
        m_VertexBuffer.Reset();
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        // The required inputs include the target that the shaders declare.
        if (!BeginRun())
            return;

        const GLuint depthTarget = hTextureDepthIn->GetData()->m_uiID;
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(depthTarget);
        const float aspect = static_cast<float>(size[0]) / static_cast<float>(size[1]);
        if (!Ulvo::MakePerspectiveMatrix(60.0f, aspect, 0.001f, 2.0f, m_mProjection))
            return;

        // The matrices and the angle come before anything is bound, so that a singular matrix
        // throws with the GL state untouched.
        const std::array<float, 72> vertices = BoxVertices();
        const float centre[3] = {(0.01f * m_fXScale - 0.01f) / 2.0f, (0.01f * m_fYScale - 0.01f) / 2.0f, 0.0f};
        for (int c = 0; c < 3; ++c)
            m_mCentring[12 + c] = -centre[c];
        m_mModel = m_View.Matrix();
        const Matrix44f modelView = m_mModel * m_mCentring;
        m_mModelViewProjection = m_mProjection * modelView;
        const float top = 0.01f * m_fYScale >= 0.01f ? 0.01f * m_fYScale : 0.01f;
        std::string text = m_AngleText.Text();
        float angle = 0.0f;
        if (ObjectOrbit::ElevationAngle(modelView, centre[0], centre[2], top, angle))
            text = ObjectOrbit::AngleText(angle);

        RunState().DetachOnThrow(m_GL.frameBuffer);
        BeginDrawing(depthTarget, GL_NONE, FrameBufferIncompleteText, Ulvo::OpenGL::DepthTest::AsFound);

        if (m_VertexBuffer == 0)
            m_VertexBuffer = Ulvo::OpenGL::OwnedBuffer::Make();
        glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices.data(), GL_STATIC_DRAW);

        UseProgram();
        glProgramUniformMatrix4fv(m_GL.program, 0, 1, GL_FALSE, m_mModelViewProjection.GetData());
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glProgramUniform4f(m_GL.program, 1, 0.5f, 0.5f, 0.5f, 1.0f);
        glDrawArrays(GL_QUADS, 0, 24);
        glProgramUniform4f(m_GL.program, 1, 1.0f, 0.0f, 0.0f, 1.0f);
        glLineWidth(2.0f);
        glDrawArrays(GL_LINE_LOOP, 0, 24);
        m_View.Turn();
        EndDrawing();

        m_AngleText.Publish(hStringOut, text);
        m_ShaderHelper.SetOutputs();
    }

private:
    // The six faces as quads: back B C D A, front E F G H, top G C D H, bottom E F B A, left
    // D H E A, right B C G F.
    std::array<float, 72> BoxVertices() const
    {
        const float x0 = -0.01f, x1 = 0.01f * m_fXScale;
        const float y0 = -0.01f, y1 = 0.01f * m_fYScale;
        const float z0 = -0.01f, z1 = 0.01f;
        const float corners[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        enum
        {
            A,
            B,
            C,
            D,
            E,
            F,
            G,
            H
        };
        const int faces[24] = {B, C, D, A, E, F, G, H, G, C, D, H, E, F, B, A, D, H, E, A, B, C, G, F};
        std::array<float, 72> vertices{};
        for (int i = 0; i < 24; ++i)
            for (int c = 0; c < 3; ++c)
                vertices[static_cast<size_t>(3 * i + c)] = corners[faces[i]][c];
        return vertices;
    }

    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    PortHandle<Ulvo::StringPort> hStringOut;
    Matrix44f m_mCentring = Matrix44f::Identity();
    Matrix44f m_mModel = Matrix44f::Identity();
    Matrix44f m_mProjection = Matrix44f::Identity();
    Matrix44f m_mModelViewProjection = Matrix44f::Identity();
    Ulvo::OpenGL::OwnedBuffer m_VertexBuffer;
    ObjectOrbit::AngleOutput m_AngleText;
    float m_fXScale = 1.0f;
    float m_fYScale = 1.0f;
    ObjectOrbit::View m_View;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "Bounding.Box.Display", "BoundingBoxDisplay", "For displaying boudingbox", "Render;node;object",
    Ulvo::DiveDedav::MakeFilterFactory<BoundingBoxDisplay>()));
} // namespace

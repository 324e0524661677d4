// "DrawingFrustum": draws a mesh with simple shading and, as red lines, the outline of a layered
// view frustum given by plane lists, as an observer's camera sees it.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/NormalMatrix.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/FilterKit/SimpleShadingUniforms.h"

#include <GL/glew.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace DrawingFrustum
{
using namespace Ulvo::DiveDedav;
using Ulvo::Matrix33f;
using Ulvo::Matrix44f;

// The mesh goes through the simple-shading shaders (Content/Shader/ShadeSimpleMesh/, whose header
// comments list the ports "Positions", "Normals", "Color-Target"/"Color" and the lighting): MVP
// P x V x W at location 0, W at 1 and the normal matrix at 2, the light, the camera position and
// each group's material by name (the default grey material for an index outside the list).
//
// The frustum is drawn in the eye space of the camera whose view matrix is "PreView-Matrix":
// layer i is the rectangle from (-X[i], -Y[i]) to (X[i], Y[i]) at z = -Z[i]. Red lines, 3 pixels
// wide, join the eye to the corners of layer 1 and those to the corners of layer 2, and outline
// layers 0, 1 and 2; further layers and the rotation list are not drawn. They are drawn with the
// fixed-function pipeline (a compatibility-profile context) under "Projection-Matrix" and
// "View-Matrix" x inverse("PreView-Matrix"); both matrix stacks, the matrix mode, the current
// colour and the line width are put back afterwards.
//
// Lines and mesh are depth-tested (GL_LEQUAL) against "Target Depth"; nothing is cleared. The
// depth test, depth function, depth mask and viewport are put back as found, also when a run
// throws. A run does nothing while a required input carries no data; a plane list of X, Y or Z
// with fewer than three values throws std::out_of_range "invalid vector<T> subscript", and a
// singular world, view or pre-view matrix "Matrix is singular", before any GL call of the run.
class FilterFrustumDisplay : public Ulvo::OpenGL::BaseFilter
{
public:
    FilterFrustumDisplay(Ulvo::Core& core, const std::string& name)
        : BaseFilter(core, name, name), m_ShaderHelper(*this)
    {}
    ~FilterFrustumDisplay() override { ReleaseResourcesOnDestruction(); }

    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
        serializer.Serialize("hMatWorldIn", hMatWorldIn);
        serializer.Serialize("hMatViewIn", hMatViewIn);
        serializer.Serialize("hMatProjIn", hMatProjIn);
        serializer.Serialize("hInLight", hInLight);
        serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
        serializer.Serialize("hIndicesIn", hIndicesIn);
        serializer.Serialize("hMaterialsIn", hMaterialsIn);
        serializer.Serialize("hMaterialGroupIn", hMaterialGroupIn);
        serializer.Serialize("hDepthOut", hDepthOut);
        serializer.Serialize("hMatPreViewIn", hMatPreViewIn);
        serializer.Serialize("hPlanesX", hPlanesX);
        serializer.Serialize("hPlanesY", hPlanesY);
        serializer.Serialize("hPlanesPhi", hPlanesPhi);
        serializer.Serialize("hPlanesZ", hPlanesZ);
    }

    void CreatePorts() override
    {
        using Ulvo::Matrix44fPort;
        using Ulvo::VecOfFloatPort;
        AddPort(hIndicesIn, std::make_unique<Ulvo::OpenGL::BufferPort>(PortSettings(Receiving, "IndexBuffer", false)));
        AddPort(hMatWorldIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "World-Matrix", true)));
        AddPort(hMatViewIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "View-Matrix", false)));
        AddPort(hMatProjIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "Projection-Matrix", false)));
        AddPort(hMatPreViewIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "PreView-Matrix", false)));
        AddPort(hInLight, std::make_unique<Ulvo::GFX::LightSourcePort>(PortSettings(Receiving, "Light Source", false)));
        AddPort(hTextureDepthIn,
                std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Receiving, "Target Depth", false)));
        AddPort(hMaterialsIn,
                std::make_unique<Ulvo::OpenGL::VecOfMaterials>(PortSettings(Receiving, "Materials", false)));
        AddPort(hMaterialGroupIn, std::make_unique<Ulvo::OpenGL::VecOfMaterialGroupPort>(
                                      PortSettings(Receiving, "MaterialGroups", false)));
        AddPort(hPlanesX, std::make_unique<VecOfFloatPort>(PortSettings(Receiving, "Frustum Planes X", false)));
        AddPort(hPlanesY, std::make_unique<VecOfFloatPort>(PortSettings(Receiving, "Frustum Planes Y", false)));
        AddPort(hPlanesPhi, std::make_unique<VecOfFloatPort>(PortSettings(Receiving, "Frustum Planes Rotation", false)));
        AddPort(hPlanesZ, std::make_unique<VecOfFloatPort>(PortSettings(Receiving, "Frustum Planes Z", false)));
        AddPort(hDepthOut, std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Source, "Depth")));
    }

    // A shader that fails to compile or link throws with the driver's text before anything is made.
    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_uiProgram = Ulvo::OpenGL::BuildHookedProgram(
            m_ShaderHelper,
            {{GL_VERTEX_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/ShadeSimpleMesh/ShadeSimpleMesh.vert")},
             {GL_FRAGMENT_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/ShadeSimpleMesh/ShadeSimpleMesh.frag")}});
        glGenFramebuffers(1, &m_uiFBO);
        m_Uniforms = Ulvo::OpenGL::SimpleShadingUniforms::Find(m_uiProgram);
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        Ulvo::OpenGL::DeleteHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        // Without a program (its build failed at the last "Reset") nothing may draw.
        if (m_uiProgram == 0 || !RequiredInputsHaveData(*this))
            return;

        // Everything that may throw comes before the first GL call.
        for (const auto* planes : {&hPlanesX, &hPlanesY, &hPlanesZ})
            if ((*planes)->GetData()->size() < 3)
                throw std::out_of_range("invalid vector<T> subscript");
        const Matrix44f world = ValueOr(hMatWorldIn, Matrix44f::Identity());
        const Matrix44f& view = *hMatViewIn->GetData();
        const Matrix44f& projection = *hMatProjIn->GetData();
        const Matrix33f normalMatrix = Ulvo::NormalMatrixOf(world);
        const Matrix44f viewInverse = Ulvo::InvertMatrix44(view);
        const Matrix44f preViewInverse = Ulvo::InvertMatrix44(*hMatPreViewIn->GetData());
        const Matrix44f mvp = projection * view * world;
        m_vPlanesX = *hPlanesX->GetData();
        m_vPlanesY = *hPlanesY->GetData();
        m_vPlanesPhi = *hPlanesPhi->GetData();
        m_vPlanesZ = *hPlanesZ->GetData();

        m_ShaderHelper.UpdateUniformVariables(m_uiProgram, 0);
        const GLuint depth = hTextureDepthIn->GetData()->m_uiID;
        Ulvo::OpenGL::DrawingRunGuard guard(m_uiFBO);
        glUseProgram(0);
        Ulvo::OpenGL::BeginHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO, depth);
        glDepthFunc(GL_LEQUAL);
        Ulvo::OpenGL::SetLightUniforms(m_uiProgram, *hInLight->GetData());
        m_Uniforms.SetCameraPosition(m_uiProgram, viewInverse);
        // Checked before the lines, so that nothing is drawn through an incomplete framebuffer.
        Ulvo::OpenGL::RequireCompleteFrameBuffer(m_uiFBO);
        DrawFrustumLines(projection, view * preViewInverse);

        glProgramUniformMatrix4fv(m_uiProgram, 0, 1, GL_FALSE, mvp.GetData());
        glProgramUniformMatrix4fv(m_uiProgram, 1, 1, GL_FALSE, world.GetData());
        glProgramUniformMatrix3fv(m_uiProgram, 2, 1, GL_FALSE, normalMatrix.GetData());
        glUseProgram(m_uiProgram);
        m_ShaderHelper.BindAttributes(m_uiProgram);
        m_Uniforms.DrawGroups(m_uiProgram, hIndicesIn->GetData()->m_uiID, *hMaterialGroupIn->GetData(),
                              *hMaterialsIn->GetData());

        Ulvo::OpenGL::EndHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
        guard.RestoreDepthAndViewport();
        guard.Finish();

        hDepthOut->SetData(hTextureDepthIn->GetData(), true);
        m_ShaderHelper.SetOutputs();
    }

private:
    // The outline of layers 0 to 2 in the pre-view camera's eye space, under the projection and
    // the model-view matrix given, with the fixed-function state put back afterwards.
    void DrawFrustumLines(const Matrix44f& projection, const Matrix44f& modelView) const
    {
        GLint matrixMode = GL_MODELVIEW;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        GLfloat lineWidth = 1.0f;
        glGetFloatv(GL_LINE_WIDTH, &lineWidth);

        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadMatrixf(projection.GetData());
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadMatrixf(modelView.GetData());

        const std::vector<float>& x = m_vPlanesX;
        const std::vector<float>& y = m_vPlanesY;
        const std::vector<float>& z = m_vPlanesZ;
        // The corners of layer i: lower left, lower right, upper right, upper left.
        auto corner = [&](size_t i, int c) {
            const float sx = (c == 0 || c == 3) ? -1.0f : 1.0f;
            const float sy = c < 2 ? -1.0f : 1.0f;
            glVertex3f(sx * x[i], sy * y[i], -z[i]);
        };
        glColor3f(1.0f, 0.0f, 0.0f);
        glLineWidth(3.0f);
        glBegin(GL_LINES);
        for (int c = 0; c < 4; ++c)
        {
            glVertex3f(0.0f, 0.0f, 0.0f);
            corner(1, c);
        }
        for (int c = 0; c < 4; ++c)
        {
            corner(1, c);
            corner(2, c);
        }
        for (size_t i = 0; i < 3; ++i)
        {
            corner(i, 0);
            corner(i, 1);
            corner(i, 2);
            corner(i, 3);
            corner(i, 2);
            corner(i, 1);
            corner(i, 3);
            corner(i, 0);
        }
        glEnd();

        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(static_cast<GLenum>(matrixMode));
        glColor4fv(colour);
        glLineWidth(lineWidth);
    }

    PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    PortHandle<Ulvo::Matrix44fPort> hMatProjIn;
    PortHandle<Ulvo::Matrix44fPort> hMatPreViewIn;
    PortHandle<Ulvo::VecOfFloatPort> hPlanesX;
    PortHandle<Ulvo::VecOfFloatPort> hPlanesY;
    PortHandle<Ulvo::VecOfFloatPort> hPlanesPhi;
    PortHandle<Ulvo::VecOfFloatPort> hPlanesZ;
    PortHandle<Ulvo::GFX::LightSourcePort> hInLight;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    PortHandle<Ulvo::OpenGL::BufferPort> hIndicesIn;
    PortHandle<Ulvo::OpenGL::VecOfMaterialGroupPort> hMaterialGroupIn;
    PortHandle<Ulvo::OpenGL::VecOfMaterials> hMaterialsIn;
    Ulvo::OpenGL::SimpleShadingUniforms m_Uniforms;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hDepthOut;
    GLuint m_uiFBO = 0;
    GLuint m_uiProgram = 0;
    Ulvo::OpenGL::GLSLShaderPortHooker m_ShaderHelper;
    std::vector<float> m_vPlanesX;
    std::vector<float> m_vPlanesY;
    std::vector<float> m_vPlanesPhi;
    std::vector<float> m_vPlanesZ;
};
} // namespace DrawingFrustum

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(
    Ulvo::DiveDedav::FilterDesc("DrawingFrustum", "DrawingFrustumFilter", "For drawing frustum", "OpenGL;frustum;filter;",
                                Ulvo::DiveDedav::MakeFilterFactory<DrawingFrustum::FilterFrustumDisplay>()));
} // namespace

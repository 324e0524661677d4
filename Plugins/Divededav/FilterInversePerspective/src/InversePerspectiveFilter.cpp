// "InversePerspective" of the layered-perspective projection plug-in (also registered as
// "InversePerspective.FrustumPlanes"): draws a lit mesh through the layers of four plane lists.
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

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace InversePerspective
{
using namespace Ulvo::DiveDedav;
using Ulvo::Matrix33f;
using Ulvo::Matrix44f;

// The shaders (Content/kestrune/FilterInversePerspective.vert and .frag; their header comments
// hold the layer mapping, what the rotation list does and the ports "Positions", "Normals",
// "Color-Target"/"Color") take the uniforms by location: 0 world, 1 normal matrix, 2 projection,
// 3 view, 5 the layer count L = min(20, |X|, |Y|, |Rotation|, |Z|), the first L values of X, Y,
// Rotation and Z at 6, 26, 46 and 66, and 86 = 0 before every draw; the light, the camera
// position and each group's material (the default grey one for an index outside the list) by
// name.
//
// The projection has near = Z's first and far = Z's last value (0.1 and 20 for an empty Z):
// elements 0 and 5 are 1, 10 is (far + near) / (near - far), 11 is -1 and 14 is
// 2 far near / (near - far). The mesh is depth-tested (GL_LEQUAL) against "Target-Depth", which
// is handed on as "Depth" and detached afterwards; nothing is cleared. The depth test, depth
// function, depth mask and viewport are put back as found, also when a run throws.
//
// A run does nothing while a required input carries no data, and draws nothing and hands nothing
// on when near equals far (there is no projection); a singular world or view matrix throws
// "Matrix is singular" before anything is bound. Without data on "World-Matrix" the last world
// matrix received stays (the identity at first).
class FilterInversePerspective : public Ulvo::OpenGL::BaseFilter
{
public:
    FilterInversePerspective(Ulvo::Core& core, const std::string& name)
        : BaseFilter(core, name, name), m_ShaderHelper(*this)
    {}
    ~FilterInversePerspective() override { ReleaseResourcesOnDestruction(); }

    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
        serializer.Serialize("hMatWorldIn", hMatWorldIn);
        serializer.Serialize("hMatViewIn", hMatViewIn);
        serializer.Serialize("hInLight", hInLight);
        serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
        serializer.Serialize("hIndicesIn", hIndicesIn);
        serializer.Serialize("hMaterialsIn", hMaterialsIn);
        serializer.Serialize("hMaterialGroupIn", hMaterialGroupIn);
        serializer.Serialize("hDepthOut", hDepthOut);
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
        AddPort(hInLight, std::make_unique<Ulvo::GFX::LightSourcePort>(PortSettings(Receiving, "Light Source", false)));
        AddPort(hTextureDepthIn,
                std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Receiving, "Target-Depth", false)));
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
            {{GL_VERTEX_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/kestrune/FilterInversePerspective.vert")},
             {GL_FRAGMENT_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/kestrune/FilterInversePerspective.frag")}});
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
        const std::vector<float>& z = *hPlanesZ->GetData();
        const float nearPlane = z.empty() ? 0.1f : z.front();
        const float farPlane = z.empty() ? 20.0f : z.back();
        if (nearPlane == farPlane)
            return;
        const Matrix44f world = ValueOr(hMatWorldIn, m_mWorld);
        const Matrix33f normalMatrix = Ulvo::NormalMatrixOf(world);
        const Matrix44f& view = *hMatViewIn->GetData();
        const Matrix44f viewInverse = Ulvo::InvertMatrix44(view);
        m_mWorld = world;
        m_mNormal = normalMatrix;
        m_mView = view;
        m_mProjection = Matrix44f();
        m_mProjection[0] = 1.0f;
        m_mProjection[5] = 1.0f;
        m_mProjection[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
        m_mProjection[11] = -1.0f;
        m_mProjection[14] = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
        m_vPlanesX = *hPlanesX->GetData();
        m_vPlanesY = *hPlanesY->GetData();
        m_vPlanesPhi = *hPlanesPhi->GetData();
        m_vPlanesZ = z;

        m_ShaderHelper.UpdateUniformVariables(m_uiProgram, 0);
        SetProjectionUniforms();

        Ulvo::OpenGL::DrawingRunGuard guard(m_uiFBO);
        Ulvo::OpenGL::BeginHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO, hTextureDepthIn->GetData()->m_uiID);
        glDepthFunc(GL_LEQUAL);
        Ulvo::OpenGL::SetLightUniforms(m_uiProgram, *hInLight->GetData());
        m_Uniforms.SetCameraPosition(m_uiProgram, viewInverse);
        Ulvo::OpenGL::RequireCompleteFrameBuffer(m_uiFBO);

        glUseProgram(m_uiProgram);
        m_ShaderHelper.BindAttributes(m_uiProgram);
        m_Uniforms.DrawGroups(m_uiProgram, hIndicesIn->GetData()->m_uiID, *hMaterialGroupIn->GetData(),
                              *hMaterialsIn->GetData(), [this] { glProgramUniform1i(m_uiProgram, 86, 0); });

        Ulvo::OpenGL::EndHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
        guard.RestoreDepthAndViewport();
        guard.Finish();

        hDepthOut->SetData(hTextureDepthIn->GetData(), true);
        m_ShaderHelper.SetOutputs();
    }

private:
    // The matrices, the layer count and the first L values of each list.
    void SetProjectionUniforms()
    {
        glProgramUniformMatrix4fv(m_uiProgram, 2, 1, GL_FALSE, m_mProjection.GetData());
        glProgramUniformMatrix4fv(m_uiProgram, 0, 1, GL_FALSE, m_mWorld.GetData());
        glProgramUniformMatrix3fv(m_uiProgram, 1, 1, GL_FALSE, m_mNormal.GetData());
        glProgramUniformMatrix4fv(m_uiProgram, 3, 1, GL_FALSE, m_mView.GetData());
        size_t layers = 20;
        for (const std::vector<float>* planes : {&m_vPlanesX, &m_vPlanesY, &m_vPlanesPhi, &m_vPlanesZ})
            layers = std::min(layers, planes->size());
        m_iLayerCount = static_cast<int>(layers);
        glProgramUniform1i(m_uiProgram, 5, m_iLayerCount);
        if (m_iLayerCount == 0)
            return;
        glProgramUniform1fv(m_uiProgram, 6, m_iLayerCount, m_vPlanesX.data());
        glProgramUniform1fv(m_uiProgram, 26, m_iLayerCount, m_vPlanesY.data());
        glProgramUniform1fv(m_uiProgram, 46, m_iLayerCount, m_vPlanesPhi.data());
        glProgramUniform1fv(m_uiProgram, 66, m_iLayerCount, m_vPlanesZ.data());
    }

    PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    int m_iLayerCount = 0;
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
    Matrix44f m_mWorld = Matrix44f::Identity();
    Matrix33f m_mNormal = Matrix33f::Identity();
    Matrix44f m_mView = Matrix44f::Identity();
    Matrix44f m_mProjection = Matrix44f::Identity();
    std::vector<float> m_vPlanesX;
    std::vector<float> m_vPlanesY;
    std::vector<float> m_vPlanesPhi;
    std::vector<float> m_vPlanesZ;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hDepthOut;
    GLuint m_uiFBO = 0;
    GLuint m_uiProgram = 0;
    Ulvo::OpenGL::GLSLShaderPortHooker m_ShaderHelper;
};
} // namespace InversePerspective

namespace
{
using Ulvo::DiveDedav::FilterDesc;
using Ulvo::DiveDedav::MakeFilterFactory;
// The study plug-in registers another filter as "InversePerspective"; the second name reaches
// this one whichever plug-in the name ends up with.
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(FilterDesc("InversePerspective", "InversePerspectiveFilter",
                                                              "For defining projection matrix", "OpenGL;reverse;filter;",
                                                              MakeFilterFactory<InversePerspective::FilterInversePerspective>()));
const Ulvo::DiveDedav::FilterRegistrar s_FrustumPlanesRegistrar(
    FilterDesc("InversePerspective.FrustumPlanes", "InversePerspectiveFilter", "For defining projection matrix",
               "OpenGL;reverse;filter;", MakeFilterFactory<InversePerspective::FilterInversePerspective>()));
} // namespace

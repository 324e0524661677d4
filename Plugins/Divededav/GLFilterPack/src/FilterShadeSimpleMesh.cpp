// "OpenGL.Shade.SimpleMesh": draws the mesh buffers of "OpenGL.MeshToBuffer" in one forward pass
// with one light and each group's material colours, into the graph's depth and colour targets.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/FilterKit/SimpleShadingUniforms.h"
#include "Plugins/Divededav/GLFilterPack/src/common/NormalMatrix.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::Matrix33f;
using Ulvo::Matrix44f;
using Ulvo::OpenGL::SimpleMaterial;
using Ulvo::OpenGL::SimpleMaterialGroup;
using Ulvo::OpenGL::TextureObject2D;

// The shaders (their header comments list the ports and the lighting formula) take the vertex
// buffers ("Positions", "Normals") and the colour target ("Color-Target", handed on as "Color")
// through ports they annotate; the filter sets the matrices at locations 0 (MVP), 1 (world) and
// 2 (normal matrix), the light, the camera position and each group's material.
//
// Nothing is cleared: depth testing runs against what the depth target holds. After a run the
// depth test stays enabled, the viewport stays at the depth target's size and the index buffer
// stays bound to GL_ELEMENT_ARRAY_BUFFER, for the next drawing filter; framebuffer 0 is bound and
// no program is in use, also after a run that throws (an incomplete framebuffer or a singular
// matrix), which leaves no texture attached.
//
// Groups without indices are not drawn (a material whose faces are neither triangles nor quads
// gives one), nor is anything drawn from an index buffer named 0 (an empty mesh): such a run still
// sets the framebuffer up, tests it and hands on its outputs.
class FilterShadeSimpleMesh : public Ulvo::OpenGL::BaseFilter
{
public:
    FilterShadeSimpleMesh(Ulvo::Core& core, const std::string& name)
        : BaseFilter(core, name, name), m_ShaderHelper(*this)
    {}
    ~FilterShadeSimpleMesh() override { ReleaseResourcesOnDestruction(); }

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
    }

    void CreatePorts() override
    {
        using Ulvo::Matrix44fPort;
        AddPort(hIndicesIn, std::make_unique<Ulvo::OpenGL::BufferPort>(PortSettings(Receiving, "IndexBuffer", false)));
        AddPort(hMatWorldIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "World-Matrix", true)));
        AddPort(hMatViewIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "View-Matrix", false)));
        AddPort(hMatProjIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "Projection-Matrix", false)));
        AddPort(hInLight, std::make_unique<Ulvo::GFX::LightSourcePort>(PortSettings(Receiving, "Light Source", false)));
        AddPort(hTextureDepthIn,
                std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Receiving, "Target Depth", false)));
        AddPort(hMaterialsIn,
                std::make_unique<Ulvo::OpenGL::VecOfMaterials>(PortSettings(Receiving, "Materials", false)));
        AddPort(hMaterialGroupIn, std::make_unique<Ulvo::OpenGL::VecOfMaterialGroupPort>(
                                      PortSettings(Receiving, "MaterialGroups", false)));
        AddPort(hDepthOut, std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Source, "Depth")));
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        glGenFramebuffers(1, &m_uiFBO);
        m_uiProgram = Ulvo::OpenGL::BuildHookedProgram(
            m_ShaderHelper,
            {{GL_VERTEX_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/ShadeSimpleMesh/ShadeSimpleMesh.vert")},
             {GL_FRAGMENT_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/ShadeSimpleMesh/ShadeSimpleMesh.frag")}});
        m_Uniforms = Ulvo::OpenGL::SimpleShadingUniforms::Find(m_uiProgram);
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        Ulvo::OpenGL::DeleteHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        // Without a program (its build failed at the last "Reset") nothing may draw.
        if (m_uiProgram == 0 ||
            !HaveData(hIndicesIn, hMatViewIn, hMatProjIn, hInLight, hTextureDepthIn, hMaterialsIn, hMaterialGroupIn))
            return;
        m_ShaderHelper.UpdateUniformVariables(m_uiProgram, 0);

        // Both inverses come first, so that a singular matrix throws before anything is bound.
        const Matrix44f world = ValueOr(hMatWorldIn, Matrix44f::Identity());
        const Matrix44f& view = *hMatViewIn->GetData();
        const Matrix44f mvp = *hMatProjIn->GetData() * view * world;
        const Matrix33f normalMatrix = NormalMatrixOf(world);
        const Matrix44f viewInverse = Ulvo::InvertMatrix44(view);

        const TextureObject2D& depth = *hTextureDepthIn->GetData();
        const std::vector<SimpleMaterialGroup>& groups = *hMaterialGroupIn->GetData();
        const std::vector<SimpleMaterial>& materials = *hMaterialsIn->GetData();

        Ulvo::OpenGL::DrawingRunGuard guard(m_uiFBO);
        Ulvo::OpenGL::BeginHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO, depth.m_uiID);

        Ulvo::OpenGL::SetLightUniforms(m_uiProgram, *hInLight->GetData());
        m_Uniforms.SetCameraPosition(m_uiProgram, viewInverse);
        Ulvo::OpenGL::RequireCompleteFrameBuffer(m_uiFBO);

        glProgramUniformMatrix4fv(m_uiProgram, 0, 1, GL_FALSE, mvp.GetData());
        glProgramUniformMatrix4fv(m_uiProgram, 1, 1, GL_FALSE, world.GetData());
        glProgramUniformMatrix3fv(m_uiProgram, 2, 1, GL_FALSE, normalMatrix.GetData());
        glUseProgram(m_uiProgram);
        m_ShaderHelper.BindAttributes(m_uiProgram);
        m_Uniforms.DrawGroups(m_uiProgram, hIndicesIn->GetData()->m_uiID, groups, materials);

        Ulvo::OpenGL::EndHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
        guard.Finish();

        hDepthOut->SetData(hTextureDepthIn->GetData(), true);
        m_ShaderHelper.SetOutputs();
    }

private:
    PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    PortHandle<Ulvo::Matrix44fPort> hMatProjIn;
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
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.Shade.SimpleMesh", "src\\FilterShadeSimpleMesh.cpp",
                                             "For shading a mesh (without textures)", "OpenGL;Mesh;Shading;",
                                             MakeFilterFactory<FilterShadeSimpleMesh>()));
} // namespace
} // namespace DivededavGLFilterPack

// "OpenGL.Shade.SimpleMesh": draws the mesh buffers of "OpenGL.MeshToBuffer" in one forward pass
// with one light and each group's material colours, into the graph's depth and colour targets.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/BaseFilter.h"
#include "GLRenderDevice/DrawingRun.h"
#include "GLRenderDevice/GLPortTypes.h"
#include "GLRenderDevice/GLSLShaderPortHooker.h"
#include "GLRenderDevice/ProgramBuilder.h"

#include <GL/glew.h>

#include <cstdint>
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
        m_iEmissionLocation = glGetUniformLocation(m_uiProgram, "u_Material.m_vEmission");
        m_iAmbientLocation = glGetUniformLocation(m_uiProgram, "u_Material.m_vAmbient");
        m_iDiffuseLocation = glGetUniformLocation(m_uiProgram, "u_Material.m_vDiffuse");
        m_iSpecularLocation = glGetUniformLocation(m_uiProgram, "u_Material.m_vSpecular");
        m_iShininessLocation = glGetUniformLocation(m_uiProgram, "u_Material.m_fShininess");
        m_iCameraPositionLocation = glGetUniformLocation(m_uiProgram, "CameraPosition");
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
        const Matrix44f worldInverse = Ulvo::InvertMatrix44(world);
        Matrix33f normalMatrix;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                normalMatrix(row, column) = worldInverse(column, row);
        const Matrix44f viewInverse = Ulvo::InvertMatrix44(view);

        const TextureObject2D& depth = *hTextureDepthIn->GetData();
        const std::vector<SimpleMaterialGroup>& groups = *hMaterialGroupIn->GetData();
        const std::vector<SimpleMaterial>& materials = *hMaterialsIn->GetData();

        Ulvo::OpenGL::DrawingRunGuard guard(m_uiFBO);
        Ulvo::OpenGL::BeginHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO, depth.m_uiID);

        SetLight(*hInLight->GetData());
        SetCameraPosition(viewInverse);
        Ulvo::OpenGL::RequireCompleteFrameBuffer(m_uiFBO);

        glProgramUniformMatrix4fv(m_uiProgram, 0, 1, GL_FALSE, mvp.GetData());
        glProgramUniformMatrix4fv(m_uiProgram, 1, 1, GL_FALSE, world.GetData());
        glProgramUniformMatrix3fv(m_uiProgram, 2, 1, GL_FALSE, normalMatrix.GetData());
        glUseProgram(m_uiProgram);
        m_ShaderHelper.BindAttributes(m_uiProgram);
        const GLuint indexBuffer = hIndicesIn->GetData()->m_uiID;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        // Without an index buffer a draw would read indices from client memory at address 0.
        if (indexBuffer != 0)
            for (const SimpleMaterialGroup& group : groups)
                DrawGroup(group, materials);

        Ulvo::OpenGL::EndHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
        guard.Finish();

        hDepthOut->SetData(hTextureDepthIn->GetData(), true);
        m_ShaderHelper.SetOutputs();
    }

private:
    // The light's members, looked up by name in every run.
    void SetLight(const Ulvo::GFX::LightSource& light) const
    {
        auto location = [this](const char* member) {
            return glGetUniformLocation(m_uiProgram, (std::string("LightSources[0].") + member).c_str());
        };
        glProgramUniform1i(m_uiProgram, location("m_iLightType"), light.m_iLightType);
        glProgramUniform4fv(m_uiProgram, location("m_vPosition"), 1, light.m_vPosition.GetData());
        glProgramUniform4fv(m_uiProgram, location("m_vColor"), 1, light.m_vColor.GetData());
        glProgramUniform3fv(m_uiProgram, location("m_vAttenuation"), 1, light.m_vAttenuation.GetData());
        glProgramUniform1f(m_uiProgram, location("m_fSpotCutoff"), light.m_fSpotCutoff);
        glProgramUniform3fv(m_uiProgram, location("m_vSpotDirection"), 1, light.m_vSpotDirection.GetData());
    }

    // The camera sits where the inverse view matrix takes the origin; a w of 0 is not divided by.
    void SetCameraPosition(const Matrix44f& viewInverse) const
    {
        const float w = viewInverse[15];
        Ulvo::VectorT<float, 3> camera;
        for (int i = 0; i < 3; ++i)
            camera[i] = w != 0.0f ? viewInverse[12 + i] / w : viewInverse[12 + i];
        glProgramUniform3fv(m_uiProgram, m_iCameraPositionLocation, 1, camera.GetData());
    }

    // The group's material, or the default material for an index outside the list; a group
    // without indices is skipped, since its empty range (min above max) is an invalid draw.
    void DrawGroup(const SimpleMaterialGroup& group, const std::vector<SimpleMaterial>& materials) const
    {
        if (group.m_uiIndexCount == 0)
            return;
        if (group.m_iMaterialIndex >= 0 && static_cast<size_t>(group.m_iMaterialIndex) < materials.size())
        {
            const SimpleMaterial& material = materials[static_cast<size_t>(group.m_iMaterialIndex)];
            glProgramUniform4fv(m_uiProgram, m_iEmissionLocation, 1, material.m_vEmission.GetData());
            glProgramUniform4fv(m_uiProgram, m_iAmbientLocation, 1, material.m_vAmbient.GetData());
            glProgramUniform4fv(m_uiProgram, m_iDiffuseLocation, 1, material.m_vDiffuse.GetData());
            glProgramUniform4fv(m_uiProgram, m_iSpecularLocation, 1, material.m_vSpecular.GetData());
            glProgramUniform1f(m_uiProgram, m_iShininessLocation, material.m_fShininess);
        }
        else
        {
            glProgramUniform4f(m_uiProgram, m_iEmissionLocation, 0.0f, 0.0f, 0.0f, 1.0f);
            glProgramUniform4f(m_uiProgram, m_iAmbientLocation, 0.0f, 0.0f, 0.0f, 1.0f);
            glProgramUniform4f(m_uiProgram, m_iDiffuseLocation, 0.8f, 0.8f, 0.8f, 1.0f);
            glProgramUniform4f(m_uiProgram, m_iSpecularLocation, 1.0f, 1.0f, 1.0f, 1.0f);
            glProgramUniform1f(m_uiProgram, m_iShininessLocation, 0.4f);
        }
        glDrawRangeElements(GL_TRIANGLES, group.m_uiMinIndex, group.m_uiMaxIndex,
                            static_cast<GLsizei>(group.m_uiIndexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(group.m_uiFirstIndex) * 4u));
    }

    PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    PortHandle<Ulvo::Matrix44fPort> hMatProjIn;
    PortHandle<Ulvo::GFX::LightSourcePort> hInLight;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    PortHandle<Ulvo::OpenGL::BufferPort> hIndicesIn;
    PortHandle<Ulvo::OpenGL::VecOfMaterialGroupPort> hMaterialGroupIn;
    PortHandle<Ulvo::OpenGL::VecOfMaterials> hMaterialsIn;
    GLint m_iEmissionLocation = -1;
    GLint m_iAmbientLocation = -1;
    GLint m_iDiffuseLocation = -1;
    GLint m_iSpecularLocation = -1;
    GLint m_iShininessLocation = -1;
    GLint m_iCameraPositionLocation = -1;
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

// "OpenGL.CubeMapVisualizer": draws one indexed mesh with a cube map bound, so that a cube map can
// be looked at on a mesh, into the graph's depth target and the surfaces its shaders annotate.
#include "common/NormalMatrix.h"

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include <GL/glew.h>

#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::Matrix33f;
using Ulvo::Matrix44f;

// The shaders (their header comments list the ports) take the vertex buffers and the colour
// surfaces through annotations; the filter sets MVP at location 0, the world matrix at 1, the
// normal matrix at 2 and "CameraPosition" by name, and binds the cube map on unit 0 with the
// incoming sampler, or its own (repeat, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR) when none arrives.
//
// Nothing is cleared; after a run the depth test stays enabled, the viewport at the depth target's
// size and the cube map and sampler bound on unit 0, for the next filter; framebuffer 0 is bound
// and no program is in use, also after a run that throws. An index buffer named 0 (an empty mesh)
// draws nothing but the targets are still attached, tested, detached and handed on.
class FilterCubeMapVisualizer : public Ulvo::OpenGL::BaseFilter
{
public:
    FilterCubeMapVisualizer(Ulvo::Core& core, const std::string& name)
        : BaseFilter(core, name, name), m_ShaderHelper(*this)
    {}
    ~FilterCubeMapVisualizer() override { ReleaseResourcesOnDestruction(); }

    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
        serializer.Serialize("hMatWorldIn", hMatWorldIn);
        serializer.Serialize("hMatViewIn", hMatViewIn);
        serializer.Serialize("hMatProjIn", hMatProjIn);
        serializer.Serialize("hTextureCubeIn", hTextureCubeIn);
        serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
        serializer.Serialize("hIndicesIn", hIndicesIn);
        serializer.Serialize("hSamplerState", hSamplerState);
        serializer.Serialize("hDepthOut", hDepthOut);
    }

    void CreatePorts() override
    {
        using Ulvo::Matrix44fPort;
        using Ulvo::OpenGL::TexturePort2D;
        AddPort(hIndicesIn, std::make_unique<Ulvo::OpenGL::BufferPort>(PortSettings(Receiving, "IndexBuffer", false)));
        AddPort(hMatWorldIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "World-Matrix", true)));
        AddPort(hMatViewIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "View-Matrix", false)));
        AddPort(hMatProjIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "Projection-Matrix", false)));
        AddPort(hTextureDepthIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Target Depth", false)));
        AddPort(hTextureCubeIn,
                std::make_unique<Ulvo::OpenGL::TexturePortCube>(PortSettings(Receiving, "Cube Map", false)));
        AddPort(hSamplerState, std::make_unique<Ulvo::OpenGL::GLuintPort>(PortSettings(Receiving, "Sampler State", true)));
        AddPort(hDepthOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Depth")));
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        glGenFramebuffers(1, &m_uiFBO);
        glGenSamplers(1, &m_uiSampler);
        glSamplerParameteri(m_uiSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(m_uiSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glSamplerParameteri(m_uiSampler, GL_TEXTURE_WRAP_R, GL_REPEAT);
        glSamplerParameteri(m_uiSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR);
        glSamplerParameteri(m_uiSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameterf(m_uiSampler, GL_TEXTURE_MIN_LOD, -1000.0f);
        glSamplerParameterf(m_uiSampler, GL_TEXTURE_MAX_LOD, 1000.0f);
        glSamplerParameterf(m_uiSampler, GL_TEXTURE_LOD_BIAS, 0.0f);
        m_uiProgram = Ulvo::OpenGL::BuildHookedProgram(
            m_ShaderHelper,
            {{GL_VERTEX_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/CubeMapVisualizer/CubeMapVisualizer.vert")},
             {GL_FRAGMENT_SHADER,
              Ulvo::OpenGL::ShaderPath(L"Content/Shader/CubeMapVisualizer/CubeMapVisualizer.frag")}});
        m_iCameraPositionLocation = glGetUniformLocation(m_uiProgram, "CameraPosition");
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        if (m_uiSampler != 0)
        {
            glDeleteSamplers(1, &m_uiSampler);
            m_uiSampler = 0;
        }
        Ulvo::OpenGL::DeleteHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        // Without a program (its build failed at the last "Reset") nothing may draw.
        if (m_uiProgram == 0 || !RequiredInputsHaveData(*this))
            return;
        m_ShaderHelper.UpdateUniformVariables(m_uiProgram, 0);

        // Both inverses come first, so that a singular matrix throws before anything is bound.
        const Matrix44f world = ValueOr(hMatWorldIn, Matrix44f::Identity());
        const Matrix44f& view = *hMatViewIn->GetData();
        const Matrix44f mvp = *hMatProjIn->GetData() * view * world;
        const Matrix33f normalMatrix = NormalMatrixOf(world);
        const Matrix44f viewInverse = Ulvo::InvertMatrix44(view);
        // The camera sits where the inverse view takes the origin; a w of 0 is not divided by.
        const float w = viewInverse[15] != 0.0f ? viewInverse[15] : 1.0f;
        const float camera[3] = {viewInverse[12] / w, viewInverse[13] / w, viewInverse[14] / w};
        const GLuint* incoming = hSamplerState->GetData();
        const GLuint sampler = incoming ? *incoming : m_uiSampler;

        Ulvo::OpenGL::DrawingRunGuard guard(m_uiFBO);
        Ulvo::OpenGL::BeginHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO, hTextureDepthIn->GetData()->m_uiID);
        glProgramUniform3fv(m_uiProgram, m_iCameraPositionLocation, 1, camera);
        Ulvo::OpenGL::RequireCompleteFrameBuffer(m_uiFBO);
        glProgramUniformMatrix4fv(m_uiProgram, 0, 1, GL_FALSE, mvp.GetData());
        glProgramUniformMatrix4fv(m_uiProgram, 1, 1, GL_FALSE, world.GetData());
        glProgramUniformMatrix3fv(m_uiProgram, 2, 1, GL_FALSE, normalMatrix.GetData());
        glUseProgram(m_uiProgram);
        m_ShaderHelper.BindAttributes(m_uiProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, hTextureCubeIn->GetData()->m_uiID);
        glBindSampler(0, sampler);
        const GLuint indexBuffer = hIndicesIn->GetData()->m_uiID;
        // Without an index buffer a draw would read indices from client memory at address 0.
        if (indexBuffer != 0)
        {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            GLint bytes = 0;
            glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
            glDrawElements(GL_TRIANGLES, bytes / 4, GL_UNSIGNED_INT, nullptr);
        }
        Ulvo::OpenGL::EndHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
        guard.Finish();

        hDepthOut->SetData(hTextureDepthIn->GetData(), true);
        m_ShaderHelper.SetOutputs();
    }

private:
    PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    PortHandle<Ulvo::Matrix44fPort> hMatProjIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    PortHandle<Ulvo::OpenGL::TexturePortCube> hTextureCubeIn;
    PortHandle<Ulvo::OpenGL::BufferPort> hIndicesIn;
    PortHandle<Ulvo::OpenGL::GLuintPort> hSamplerState;
    GLint m_iCameraPositionLocation = -1;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hDepthOut;
    GLuint m_uiFBO = 0;
    GLuint m_uiProgram = 0;
    GLuint m_uiSampler = 0;
    Ulvo::OpenGL::GLSLShaderPortHooker m_ShaderHelper;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.CubeMapVisualizer", "src\\FilterCubeMapVisualizer.cpp",
                                             "For visualizing a cubemap", "OpenGL;CubeMap;",
                                             MakeFilterFactory<FilterCubeMapVisualizer>()));
} // namespace
} // namespace DivededavGLFilterPack

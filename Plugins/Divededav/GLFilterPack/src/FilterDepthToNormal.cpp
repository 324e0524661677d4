// "OpenGL.Texture.DepthToNormal": the view-space normals of the surface a depth texture shows,
// drawn in one full-screen pass into the target.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "common/ProjectionValues.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// Ports: "Target Texture", "Projection Matrix" (receiving, required), "ViewSpace Normal", then
// those of the shaders (the depth texture). Stored: the hooker's state straight into the filter's
// element, "hTargetTexture", "hTextureOut", "hProjectionMatrix".
//
// A run draws a four-vertex strip over the current viewport into the filter's framebuffer, with
// the target on colour attachment 0, last in the draw-buffer list, and depth testing off; it then
// binds framebuffer 0, enables depth testing and hands the target object on, valid. The target
// stays attached to the filter's framebuffer. A run whose target cannot be rendered to throws
// "OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )" with framebuffer 0 bound, nothing attached
// and depth state and viewport as it found them. A run does nothing while an input carries no
// data or the matrix gives frustum values that are not finite. The filter owns its program and
// framebuffer, which go when they are replaced, on "Reset" and with the filter.
class FilterDepthToNormal : public Ulvo::OpenGL::BaseFilter
{
public:
    FilterDepthToNormal(Ulvo::Core& core, const std::string& name)
        : BaseFilter(core, name, name), m_ShaderHelper(*this)
    {
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        m_ShaderHelper.Serialize(serializer);
        serializer.Serialize("hTargetTexture", hTargetTexture);
        serializer.Serialize("hTextureOut", hTextureOut);
        serializer.Serialize("hProjectionMatrix", hProjectionMatrix);
    }

    void CreatePorts() override
    {
        using Ulvo::OpenGL::TexturePort2D;
        AddPort(hTargetTexture, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Target Texture", false)));
        AddPort(hProjectionMatrix,
                std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "Projection Matrix", false)));
        AddPort(hTextureOut, std::make_unique<TexturePort2D>(PortSettings(Source, "ViewSpace Normal")));
    }

    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        ReleaseResources(device, context);
        m_GL.program = Ulvo::OpenGL::OwnedProgram(Ulvo::OpenGL::BuildHookedProgram(
            m_ShaderHelper,
            {{GL_VERTEX_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/DepthToNormal/DepthToNormal.vert")},
             {GL_FRAGMENT_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/DepthToNormal/DepthToNormal.frag")}}));
        m_GL.frameBuffer = Ulvo::OpenGL::OwnedFrameBuffer::Make();
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_ShaderHelper.RemoveHooks(m_GL.program);
        m_GL = {};
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        const GLuint program = m_GL.program;
        const GLuint frameBuffer = m_GL.frameBuffer;
        if (program == 0 || !RequiredInputsHaveData(*this) ||
            !SetProjectionUniforms(program, *hProjectionMatrix->GetData()))
            return;
        Ulvo::OpenGL::TextureObject2D* target = hTargetTexture->GetData();

        using Ulvo::OpenGL::GLState;
        Ulvo::OpenGL::GLStateScope state(GLState::Depth | GLState::Viewport);
        state.DetachOnThrow(frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        std::vector<GLenum> drawBuffers = Ulvo::OpenGL::BindSurfaceAttachments(m_ShaderHelper, program, frameBuffer);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target->m_uiID, 0);
        drawBuffers.push_back(GL_COLOR_ATTACHMENT0);
        glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
        glDisable(GL_DEPTH_TEST);
        Ulvo::OpenGL::RequireCompleteFrameBuffer(frameBuffer);

        glUseProgram(program);
        const int samplerUnits = m_ShaderHelper.UpdateUniformVariables(program, 0);
        // A sampler object left on the depth texture's unit by an earlier filter would replace the
        // texture's own parameters.
        if (samplerUnits > 0)
            glBindSamplers(0, samplerUnits, nullptr);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

        glUseProgram(0);
        m_ShaderHelper.UnbindSurfaces(program, frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glEnable(GL_DEPTH_TEST);
        state.Keep(GLState::Depth | GLState::Viewport);

        m_ShaderHelper.SetOutputs();
        hTextureOut->SetData(target, true);
    }

private:
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTargetTexture;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOut;
    PortHandle<Ulvo::Matrix44fPort> hProjectionMatrix;
    struct Resources
    {
        Ulvo::OpenGL::OwnedProgram program;
        Ulvo::OpenGL::OwnedFrameBuffer frameBuffer;
    } m_GL;
    Ulvo::OpenGL::GLSLShaderPortHooker m_ShaderHelper;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.Texture.DepthToNormal", "src\\FilterDepthToNormal.cpp",
                                             "For deriving the normals from the depth buffer",
                                             "OpenGL;Texture;Normals;Depth",
                                             MakeFilterFactory<FilterDepthToNormal>()));
} // namespace
} // namespace DivededavGLFilterPack

// "OpenGL.FXAA": fast approximate anti-aliasing of "Input Texture", drawn in one full-screen pass
// into the target.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/FilterKit/FullScreenQuad.h"
#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// Ports: "Input Texture", "Target Texture" (receiving, required), "Out", then those of the
// shaders. Stored: the hooker's state inside "ShaderHelper", "hTextureIn", "hTextureTargetIn",
// "hTextureOut".
//
// Initialisation needs GL_EXT_texture_filter_anisotropic and makes nothing without it. A run
// samples the input on texture unit 0 through the filter's sampler (linear filtering, anisotropy
// 4), sets the viewport to the input's size and uniform location 0 to (1 / width, 1 / height),
// and draws the filter's quad (attribute 0) into the target, which takes the colour attachment
// after the shaders' surfaces. Afterwards framebuffer 0 is bound and nothing is attached to the
// filter's, depth testing and depth writes are on, and the viewport, the sampler on unit 0 and
// the quad buffer on GL_ARRAY_BUFFER stay for the next filter. A run whose target cannot be
// rendered to throws "OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )" with framebuffer 0
// bound, nothing attached and depth state and viewport as it found them. A run does nothing while
// an input carries no data. The filter owns its framebuffer, quad buffer, program and sampler,
// which go when they are replaced, on "Reset" and with the filter.
class FilterFXAA : public Ulvo::OpenGL::BaseFilter
{
public:
    FilterFXAA(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name), m_ShaderHelper(*this) {}

    void Serialize(Serialization::Serializer& serializer) override
    {
        Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
        serializer.Serialize("hTextureIn", hTextureIn);
        serializer.Serialize("hTextureTargetIn", hTextureTargetIn);
        serializer.Serialize("hTextureOut", hTextureOut);
    }

    void CreatePorts() override
    {
        using Ulvo::OpenGL::TexturePort2D;
        AddPort(hTextureIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Input Texture", false)));
        AddPort(hTextureTargetIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Target Texture", false)));
        AddPort(hTextureOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Out")));
    }

    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        if (!Ulvo::OpenGL::HasExtension("GL_EXT_texture_filter_anisotropic"))
            throw std::runtime_error("FXAA requires support for anisotropic filtering. You don't have that "
                                     "(GL_EXT_texture_filter_anisotropic)!");
        ReleaseResources(device, context);
        m_GL.program = Ulvo::OpenGL::OwnedProgram(Ulvo::OpenGL::BuildHookedProgram(
            m_ShaderHelper, {{GL_VERTEX_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/FXAA/TinyFxaa.vert")},
                             {GL_FRAGMENT_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/FXAA/TinyFxaa.frag")}}));

        m_GL.sampler = Ulvo::OpenGL::OwnedSampler(Ulvo::OpenGL::CreateDefaultSamplerState());
        glSamplerParameterf(m_GL.sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4.0f);
        glSamplerParameteri(m_GL.sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(m_GL.sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        // Clip-space corners drawn as a triangle strip over the whole viewport.
        m_GL.quadBuffer = Ulvo::OpenGL::OwnedBuffer(Ulvo::OpenGL::MakeFullScreenQuadBuffer());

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
        if (program == 0 || !RequiredInputsHaveData(*this))
            return;
        Ulvo::OpenGL::TextureObject2D* target = hTextureTargetIn->GetData();
        const GLuint input = hTextureIn->GetData()->m_uiID;
        m_ShaderHelper.UpdateUniformVariables(program, 0);

        using Ulvo::OpenGL::GLState;
        Ulvo::OpenGL::GLStateScope state(GLState::Depth | GLState::Viewport);
        state.DetachOnThrow(frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        std::vector<GLenum> drawBuffers = Ulvo::OpenGL::BindSurfaceAttachments(m_ShaderHelper, program, frameBuffer);
        const GLenum targetAttachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(drawBuffers.size());
        glFramebufferTexture(GL_FRAMEBUFFER, targetAttachment, target->m_uiID, 0);
        drawBuffers.push_back(targetAttachment);
        glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(input);
        glViewport(0, 0, size[0], size[1]);
        const GLfloat rcpFrame[2] = {1.0f / static_cast<float>(size[0]), 1.0f / static_cast<float>(size[1])};
        glProgramUniform2fv(program, 0, 1, rcpFrame);
        Ulvo::OpenGL::RequireCompleteFrameBuffer(frameBuffer);

        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, input);
        glBindSampler(0, m_GL.sampler);
        Ulvo::OpenGL::DrawFullScreenQuad(m_GL.quadBuffer);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisableVertexAttribArray(0);
        glUseProgram(0);

        glFramebufferTexture(GL_FRAMEBUFFER, targetAttachment, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        state.Keep(GLState::Depth | GLState::Viewport);

        m_ShaderHelper.SetOutputs();
        hTextureOut->SetData(target, true);
    }

private:
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureTargetIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOut;
    struct Resources
    {
        Ulvo::OpenGL::OwnedFrameBuffer frameBuffer;
        Ulvo::OpenGL::OwnedProgram program;
        Ulvo::OpenGL::OwnedBuffer quadBuffer;
        Ulvo::OpenGL::OwnedSampler sampler;
    } m_GL;
    Ulvo::OpenGL::GLSLShaderPortHooker m_ShaderHelper;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.FXAA", "src\\FilterFXAA.cpp", "FXAA Antialiasing pass",
                                             "OpenGL;FXAA;Antialiasing;PostProcess",
                                             MakeFilterFactory<FilterFXAA>()));
} // namespace
} // namespace DivededavGLFilterPack

// "OpenGL.SSAO": darkens the colour result of a deferred renderer in place by the screen-space
// ambient occlusion of its position and normal textures, and hands that very texture on.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/FilterKit/FullScreenQuad.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <cmath>
#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::TextureObject2D;

// One full-screen quad drawn into "Color" with the blend function (GL_DST_COLOR, GL_ZERO), so the
// fragment output multiplies what the texture holds. The shaders read the positions on texture
// unit 0 and the normals on unit 1 (through a nearest, edge-clamped sampler) and take location 0
// the maximum distance, 1 the number of samples, 2 tan(vertical field of view / 2) (45 degrees
// while "Field of View" carries nothing) and 3 the view matrix. After a run the program stays in
// use, the quad's buffer bound to GL_ARRAY_BUFFER, the blend function set and the viewport at the
// colour texture's size; blending is off, framebuffer 0 bound and the colour texture detached. A
// colour texture that cannot be rendered to throws before anything is drawn.
class FilterAmbientOcclusion : public Ulvo::OpenGL::BaseFilter
{
public:
    FilterAmbientOcclusion(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        // The viewport stays at the colour texture's size, the program in use, the quad's buffer
        // bound and the blend function set (blending itself off) for the next filter.
        using Ulvo::OpenGL::GLState;
        DeclareState(GLState::FrameBuffers | GLState::Textures | GLState::VertexArray,
                     GLState::Viewport | GLState::Program | GLState::ArrayBuffer | GLState::Blend, 2);
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        BaseFilter::Instrument(pane);
        pane.AddInfoText("This is an implementation of SSAO.");
        pane.AddBool("Bypass", &bBypass, nullptr);
        pane.AddValue("Max occlusion distance", &fDMax, nullptr);
        pane.AddRangedValue("Number of samples", &iNumSamples, 1, MaximumSamples, 1, nullptr);
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hFOVIn", hFOVIn);
        serializer.Serialize("hViewMatIn", hViewMatIn);
        serializer.Serialize("hColorIn", hColorIn);
        serializer.Serialize("hPositionIn", hPositionIn);
        serializer.Serialize("hNormalIn", hNormalIn);
        serializer.Serialize("hColorOut", hColorOut);
        serializer.Serialize("bBypass", bBypass);
        serializer.Serialize("fDMax", fDMax);
        // The shader loops once per sample: a stored count is kept within the pane's range.
        SerializeWithin(serializer, "iNumSamples", iNumSamples, 1, MaximumSamples);
    }

    void CreatePorts() override
    {
        using Ulvo::OpenGL::TexturePort2D;
        AddPort(hFOVIn, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "Field of View", false)));
        AddPort(hViewMatIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "View Matrix", false)));
        AddPort(hColorIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Color", false)));
        AddPort(hNormalIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Normal", false)));
        AddPort(hPositionIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "WorldSpace", false)));
        AddPort(hColorOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Color Out")));
    }

    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        ReleaseResources(device, context);
        m_GL.program = Ulvo::OpenGL::OwnedProgram(Ulvo::OpenGL::BuildProgramFromFiles(
            {{GL_VERTEX_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/SSAO/SSAO.vert")},
             {GL_FRAGMENT_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/SSAO/SSAO.frag")}}));

        m_GL.vertexBuffer = Ulvo::OpenGL::OwnedBuffer(Ulvo::OpenGL::MakeFullScreenQuadBuffer());

        m_GL.sampler = Ulvo::OpenGL::OwnedSampler::Make();
        glSamplerParameteri(m_GL.sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(m_GL.sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(m_GL.sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(m_GL.sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        m_GL.frameBuffer = Ulvo::OpenGL::OwnedFrameBuffer::Make();
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override { m_GL = {}; }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (m_GL.program == 0 || !HaveData(hViewMatIn, hColorIn, hNormalIn, hPositionIn))
            return;
        TextureObject2D* color = hColorIn->GetData();
        if (!bBypass)
            Draw(color->m_uiID);
        hColorOut->SetData(color, true);
    }

private:
    static constexpr int MaximumSamples = 64;

    void Draw(GLuint color)
    {
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(color);
        // Half the angle in single precision, its tangent in double.
        const float* fov = hFOVIn->GetData();
        const float halfAngle = fov ? *fov * 0.017453292f * 0.5f : 0.39269909262657166f;
        const float tanHalfFov = static_cast<float>(std::tan(static_cast<double>(halfAngle)));

        const GLuint frameBuffer = m_GL.frameBuffer;
        RunState().DetachOnThrow(frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        Ulvo::OpenGL::RequireCompleteFrameBuffer(frameBuffer);

        glViewport(0, 0, size[0], size[1]);
        glUseProgram(m_GL.program);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glEnable(GL_BLEND);
        glBindSampler(0, m_GL.sampler);
        glBindSampler(1, m_GL.sampler);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, hPositionIn->GetData()->m_uiID);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, hNormalIn->GetData()->m_uiID);
        glUniform1f(0, fDMax);
        glUniform1i(1, iNumSamples);
        glUniform1f(2, tanHalfFov);
        glUniformMatrix4fv(3, 1, GL_FALSE, hViewMatIn->GetData()->GetData());

        Ulvo::OpenGL::DrawFullScreenQuad(m_GL.vertexBuffer);

        glDisable(GL_BLEND);
        // The colour texture is detached, so that the framebuffer keeps no deleted texture alive.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    }

    PortHandle<Ulvo::FloatPort> hFOVIn;
    PortHandle<Ulvo::Matrix44fPort> hViewMatIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hColorIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hPositionIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hNormalIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hColorOut;
    struct Resources
    {
        Ulvo::OpenGL::OwnedFrameBuffer frameBuffer;
        Ulvo::OpenGL::OwnedBuffer vertexBuffer;
        Ulvo::OpenGL::OwnedSampler sampler;
        Ulvo::OpenGL::OwnedProgram program;
    } m_GL;
    bool bBypass = false;
    float fDMax = 3.5f;
    int iNumSamples = 64;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.SSAO", "src\\FilterAmbientOcclusion.cpp",
                                             "Multiplies texture by SSAO contribution", "OpenGL;Deferred;Effects;",
                                             MakeFilterFactory<FilterAmbientOcclusion>()));
} // namespace
} // namespace DivededavGLFilterPack

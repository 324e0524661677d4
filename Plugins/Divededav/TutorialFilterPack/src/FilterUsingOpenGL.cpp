// A filter that shows how an OpenGL filter makes and frees its resources: a framebuffer, a texture
// loaded from an image file, a sampler and a program of two shader files. It draws nothing.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/ImageData.h"
#include "DiveDedav/ImageLoader.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StringConversion.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "Singleton/DependentSingleton.h"

#include <GL/glew.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace Tutorial
{
// Its output "OutputTexture" is never set: the filter only holds its objects between
// initialisation and release. It keeps them in one struct of owned names: each deletes its object
// when it is replaced, when the struct is reset ("Reset") and when the filter goes, so the filter
// needs no destructor.
class FilterUsingOpenGL : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterUsingOpenGL(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, "MySuperFilter") {}

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hTextureOut", m_hTextureOut);
    }

    void CreatePorts() override
    {
        AddPort(m_hTextureOut, std::make_unique<Ulvo::OpenGL::TexturePort2D>(
                                   Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "OutputTexture")));
    }

    // A second initialisation replaces what the first made. An image no reader can read, a
    // shader that fails to compile or a program that fails to link throws; what was made until
    // then stays the filter's and goes with ReleaseResources.
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        using namespace Ulvo::OpenGL;
        ReleaseResources(device, context);
        m_GL.frameBuffer = OwnedFrameBuffer::Make();
        {
            // The name becomes a framebuffer object when it is first bound.
            GLStateScope state(GLState::FrameBuffers);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_GL.frameBuffer);
        }

        const std::wstring imagePath = Ulvo::OpenGL::ShaderPath(L"Content/Test/background.tga");
        {
            std::unique_ptr<Ulvo::GFX::ImageData> image =
                Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(GetCore()).Load(imagePath);
            if (!image)
                throw std::runtime_error("No image could be read from " + Ulvo::WStringToString(imagePath));
            // The loader's new name is the caller's: the owned name takes it over at once.
            m_GL.texture = OwnedTexture(LoadTexture2D(*image, false, false));
        }

        m_GL.sampler = OwnedSampler::Make();
        glSamplerParameteri(m_GL.sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(m_GL.sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glSamplerParameteri(m_GL.sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(m_GL.sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameterf(m_GL.sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, 16.0f);

        m_GL.program = OwnedProgram(
            BuildProgramFromFiles({{GL_VERTEX_SHADER, ShaderPath(L"Content/Shader/SampleVertexShader.vert")},
                                   {GL_FRAGMENT_SHADER, ShaderPath(L"Content/Shader/SampleFragmentShader.frag")}},
                                  [](GLuint program) {
                                      glBindAttribLocation(program, 0, "Position");
                                      glBindAttribLocation(program, 1, "TexCoord");
                                      glBindFragDataLocation(program, 2, "o_FragData");
                                  }));
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override { m_GL = {}; }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override {}

    void Instrument(Ulvo::Instrumenter& instrumenter) override { BaseFilter::Instrument(instrumenter); }

private:
    struct Resources
    {
        Ulvo::OpenGL::OwnedFrameBuffer frameBuffer;
        Ulvo::OpenGL::OwnedTexture texture;
        Ulvo::OpenGL::OwnedSampler sampler;
        Ulvo::OpenGL::OwnedProgram program;
    } m_GL;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> m_hTextureOut;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "Tutorial.FilterUsingOpenGL", "src\\FilterUsingOpenGL.cpp", "Tutorial on Divededav Filter using OpenGL",
    "Tutorial;", Ulvo::DiveDedav::MakeFilterFactory<FilterUsingOpenGL>()));
} // namespace
} // namespace Tutorial

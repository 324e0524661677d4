// "OpenGL.FXAA": fast approximate anti-aliasing of "Input Texture", drawn in one full-screen pass
// into the target.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"

#include <GL/glew.h>

#include <stdexcept>
#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

namespace
{
// The filter's quad, drawn with depth writes off; the texture on unit 0 is put back, and the
// sampler there and the quad buffer stay for the next filter.
using Ulvo::OpenGL::GLState;
using Ulvo::OpenGL::PassStep;
const Ulvo::OpenGL::FullScreenPassSteps Steps{PassStep::Quad | PassStep::DepthWritesOff, GLState::Textures,
                                              GLState::ArrayBuffer | GLState::Samplers};
} // namespace

// Ports: "Input Texture", "Target Texture" (receiving, required), "Out", then those of the
// shaders. Stored: the hooker's state inside "ShaderHelper", "hTextureIn", "hTextureTargetIn",
// "hTextureOut".
//
// Initialisation needs GL_EXT_texture_filter_anisotropic and makes nothing without it. A run (the
// pass of FullScreenPassFilter) samples the input on texture unit 0 through the filter's sampler
// (linear filtering, anisotropy 4), sets the viewport to the input's size and uniform location 0
// to (1 / width, 1 / height), and draws the filter's quad (attribute 0) into the target, which
// takes the colour attachment after the shaders' surfaces. Afterwards depth testing and depth
// writes are on, and the viewport, the sampler on unit 0 and the quad buffer on GL_ARRAY_BUFFER
// stay for the next filter; the input is taken off unit 0.
class FilterFXAA : public Ulvo::OpenGL::FullScreenPassFilter
{
public:
    FilterFXAA(Ulvo::Core& core, const std::string& name)
        : FullScreenPassFilter(core, name, L"Content/Shader/FXAA/TinyFxaa.vert", L"Content/Shader/FXAA/TinyFxaa.frag",
                               Steps)
    {
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
        serializer.Serialize("hTextureIn", hTextureIn);
        serializer.Serialize("hTextureTargetIn", hTargetTexture);
        serializer.Serialize("hTextureOut", hTextureOut);
    }

    void CreatePorts() override
    {
        AddPort(hTextureIn,
                std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Receiving, "Input Texture", false)));
        AddTargetPort();
        AddOutputPort("Out");
    }

    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        if (!Ulvo::OpenGL::HasExtension("GL_EXT_texture_filter_anisotropic"))
            throw std::runtime_error("FXAA requires support for anisotropic filtering. You don't have that "
                                     "(GL_EXT_texture_filter_anisotropic)!");
        FullScreenPassFilter::InitResources(device, context);
        glSamplerParameterf(m_GL.sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4.0f);
        glSamplerParameteri(m_GL.sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(m_GL.sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }

protected:
    bool Prepare(const Ulvo::OpenGL::TextureObject2D&) override
    {
        m_InputSize = Ulvo::OpenGL::GetImageSize2D(hTextureIn->GetData()->m_uiID);
        const GLfloat rcpFrame[2] = {1.0f / static_cast<float>(m_InputSize[0]),
                                     1.0f / static_cast<float>(m_InputSize[1])};
        glProgramUniform2fv(m_GL.program, 0, 1, rcpFrame);
        return true;
    }

    void Draw(const Ulvo::OpenGL::TextureObject2D& target) override
    {
        glViewport(0, 0, m_InputSize[0], m_InputSize[1]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, hTextureIn->GetData()->m_uiID);
        glBindSampler(0, m_GL.sampler);
        FullScreenPassFilter::Draw(target);
    }

private:
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureIn;
    Ulvo::VectorT<int, 2> m_InputSize;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.FXAA", "src\\FilterFXAA.cpp", "FXAA Antialiasing pass",
                                             "OpenGL;FXAA;Antialiasing;PostProcess",
                                             MakeFilterFactory<FilterFXAA>()));
} // namespace
} // namespace DivededavGLFilterPack

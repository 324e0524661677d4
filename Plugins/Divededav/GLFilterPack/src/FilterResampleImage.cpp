// "OpenGL.ResampleImage": "Texture In" resampled to the target's size and written into it.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/Device/GLName.h"
#include "common/SampledComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
const SampledOperatorLayout Layout{L"Content/Shader/ResampleImage/ResampleImage.comp", "Resampled", false};
} // namespace

// The program's "invFrame" is (1 / width, 1 / height) of the target. Its own sampler repeats,
// filters linearly when enlarging and takes the nearest texel of the two nearest mipmap levels
// when shrinking.
class FilterResampleImage : public SampledComputeFilter
{
public:
    FilterResampleImage(Ulvo::Core& core, const std::string& name) : SampledComputeFilter(core, name, Layout) {}

protected:
    void FindUniforms(GLuint program) override { m_iInvFrameLocation = glGetUniformLocation(program, "invFrame"); }

    // The base owns the sampler it gets.
    GLuint MakeOwnSampler() override
    {
        Ulvo::OpenGL::OwnedSampler sampler = Ulvo::OpenGL::OwnedSampler::Make();
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_REPEAT);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, -1000.0f);
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, 1000.0f);
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, 0.0f);
        return sampler.Release();
    }

    void SetUniforms(GLuint program, int width, int height) override
    {
        const GLfloat invFrame[2] = {1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height)};
        glProgramUniform2fv(program, m_iInvFrameLocation, 1, invFrame);
    }

private:
    GLint m_iInvFrameLocation = -1;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar
    s_Registrar(Ulvo::DiveDedav::FilterDesc("OpenGL.ResampleImage", "src\\FilterResampleImage.cpp",
                                            "Copy a texture with resampling", "OpenGL;Texture;Copy;Resample",
                                            Ulvo::DiveDedav::MakeFilterFactory<FilterResampleImage>()));
} // namespace
} // namespace DivededavGLFilterPack

// The multisample targets of the convex-hull mode.
#include "Plugins/Divededav/StochasticShading/src/MultisampleTargets.h"

namespace Ombrix
{
namespace
{
// Upper bound on both paths: the coverage call requests it outright, the ordinary path may go
// lower.
constexpr GLsizei MostSamples = 8;
}

std::vector<std::string> DriverExtensions()
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    std::vector<std::string> extensions;
    // Core profiles give extension names only one at a time by index; a null name is skipped,
    // since a string cannot be built from it.
    for (GLint i = 0; i < count; ++i)
        if (const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))
            extensions.emplace_back(reinterpret_cast<const char*>(name));
    return extensions;
}

Ulvo::OpenGL::OwnedTexture MakeMultisampleTarget(GLenum internalFormat, int width, int height, bool coverage)
{
    Ulvo::OpenGL::OwnedTexture texture = Ulvo::OpenGL::OwnedTexture::Make();
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
    if (coverage)
    {
        glTexImage2DMultisampleCoverageNV(GL_TEXTURE_2D_MULTISAMPLE, MostSamples, MostSamples,
                                          static_cast<GLint>(internalFormat), width, height, GL_TRUE);
    }
    else
    {
        GLint colorSamples = 0;
        GLint depthSamples = 0;
        glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &colorSamples);
        glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &depthSamples);
        // Colour and depth targets come from separate calls but need equal sample counts to share
        // a framebuffer, so both limits apply whatever the format: limits of 8 and 4 give 4 for
        // each. Zero samples would be a GL error, hence the floor of 1.
        const GLsizei samples = std::max<GLsizei>(1, std::min({MostSamples, colorSamples, depthSamples}));
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, internalFormat, width, height, GL_TRUE);
    }
    return texture;
}

GLsizei SamplesOf(GLuint texture)
{
    GLint samples = 0;
    // Queried by name, so no binding changes; the driver may have allocated more samples than
    // requested.
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_SAMPLES, &samples);
    return samples;
}
} // namespace Ombrix

// Binding a compute filter's target texture as a writable image.
#include "GLRenderDevice/FilterKit/ImageBinding.h"

#include <algorithm>
#include <iterator>

namespace Ulvo
{
namespace OpenGL
{
namespace
{
const GLenum ImageFormats[] = {
    // clang-format off
    GL_RGBA32F,  GL_RGBA16F,     GL_RG32F,        GL_RG16F,       GL_R11F_G11F_B10F, GL_R32F,
    GL_R16F,     GL_RGBA32UI,    GL_RGBA16UI,     GL_RGB10_A2UI,  GL_RGBA8UI,        GL_RG32UI,
    GL_RG16UI,   GL_RG8UI,       GL_R32UI,        GL_R16UI,       GL_R8UI,           GL_RGBA32I,
    GL_RGBA16I,  GL_RGBA8I,      GL_RG32I,        GL_RG16I,       GL_RG8I,           GL_R32I,
    GL_R16I,     GL_R8I,         GL_RGBA16,       GL_RGB10_A2,    GL_RGBA8,          GL_RG16,
    GL_RG8,      GL_R16,         GL_R8,           GL_RGBA16_SNORM, GL_RGBA8_SNORM,   GL_RG16_SNORM,
    GL_RG8_SNORM, GL_R16_SNORM,  GL_R8_SNORM,
    // clang-format on
};

// The internal format of level 0, read by name, so no binding changes.
GLenum InternalFormatOf(GLuint texture)
{
    GLint format = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    return static_cast<GLenum>(format);
}
} // namespace

bool IsImageFormat(GLenum internalFormat)
{
    return std::find(std::begin(ImageFormats), std::end(ImageFormats), internalFormat) != std::end(ImageFormats);
}

void BindTargetImage(GLuint unit, GLuint texture)
{
    const GLenum format = InternalFormatOf(texture);
    glBindImageTexture(unit, texture, 0, GL_FALSE, 0, GL_WRITE_ONLY, IsImageFormat(format) ? format : GL_RGBA8);
}
} // namespace OpenGL
} // namespace Ulvo

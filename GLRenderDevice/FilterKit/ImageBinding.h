// Binding a compute filter's target texture as a writable image.
#pragma once

#include <GL/glew.h>

namespace Ulvo
{
namespace OpenGL
{
// True for the internal formats that image load and store accept (the sized formats of
// OpenGL 4.3's image format table).
bool IsImageFormat(GLenum internalFormat);

// Binds level 0 of the 2D texture, not layered, write-only, to the image unit. The format is
// the texture's own internal format when that is an image format, and GL_RGBA8 otherwise: the
// shaders declare their writeonly images without a format qualifier, so a float target keeps
// its precision. Every GL binding other than the image unit's is left as it was.
void BindTargetImage(GLuint unit, GLuint texture);
} // namespace OpenGL
} // namespace Ulvo

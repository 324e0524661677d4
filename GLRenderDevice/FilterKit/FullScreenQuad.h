// The full-screen quad that the screen-space passes draw: the four corners of clip space,
// (-1, 1), (-1, -1), (1, 1), (1, -1), as a triangle strip from attribute 0.
#pragma once

#include <GL/glew.h>

namespace Ulvo
{
namespace OpenGL
{
// A new array buffer holding the eight floats of the corners (32 bytes, GL_STATIC_DRAW); the
// array-buffer binding is left as found. The caller owns the buffer, as it owns the names the
// program builder and the texture loaders return: m_GL.quad = OwnedBuffer(MakeFullScreenQuadBuffer()).
GLuint MakeFullScreenQuadBuffer();

// Draws the quad of the buffer: attribute 0 enabled and fed two floats per vertex (not
// normalised, stride 0, offset 0) from the buffer, bound to GL_ARRAY_BUFFER, and a
// GL_TRIANGLE_STRIP of four vertices drawn. Attribute 0 stays enabled and the buffer bound.
void DrawFullScreenQuad(GLuint buffer);
} // namespace OpenGL
} // namespace Ulvo

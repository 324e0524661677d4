// The full-screen quad that the screen-space passes draw.
#include "GLRenderDevice/FilterKit/FullScreenQuad.h"

namespace Ulvo
{
namespace OpenGL
{
GLuint MakeFullScreenQuadBuffer()
{
    static const GLfloat Corners[8] = {-1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, -1.0f};
    GLint found = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &found);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Corners), Corners, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(found));
    return buffer;
}

void DrawFullScreenQuad(GLuint buffer)
{
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
} // namespace OpenGL
} // namespace Ulvo

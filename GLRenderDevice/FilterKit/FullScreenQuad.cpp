// The full-screen quad that the screen-space passes draw.
#include "GLRenderDevice/FilterKit/FullScreenQuad.h"

#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLStateScope.h"

namespace Ulvo
{
namespace OpenGL
{
// Fills a vertex buffer once and then draws from it, with whatever program and vertex array are
// bound at the time.
GLuint MakeFullScreenQuadBuffer()
{
    static const GLfloat Corners[8] = {-1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, -1.0f};
    GLStateScope state(GLState::ArrayBuffer);
    OwnedBuffer buffer = OwnedBuffer::Make();
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Corners), Corners, GL_STATIC_DRAW);
    return buffer.Release();
}

void DrawFullScreenQuad(GLuint buffer)
{
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Records the buffer bound to GL_ARRAY_BUFFER at this moment, so the bind must come first.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
} // namespace OpenGL
} // namespace Ulvo

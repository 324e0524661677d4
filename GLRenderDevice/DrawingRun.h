// What the drawing filters share around a draw into their own framebuffer.
#pragma once

#include <GL/glew.h>

namespace Ulvo
{
namespace OpenGL
{
// Throws std::runtime_error "OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )" when the
// framebuffer bound to GL_FRAMEBUFFER is incomplete (CheckFrameBufferStatus without a logger).
void RequireCompleteFrameBuffer(GLuint frameBuffer);

// Made at the start of a drawing run, before the filter binds its framebuffer and changes the
// depth state or the viewport. When the run leaves early (a throw, such as an incomplete
// framebuffer), its destructor detaches every texture from the framebuffer, binds framebuffer 0
// and puts back the depth test, depth function, depth mask and viewport it found, so that a
// failed run leaves no texture attached and no state changed. A run that ends normally calls
// Finish() after its own last steps, and the guard then does nothing.
//     DrawingRunGuard guard(m_uiFBO);
//     glBindFramebuffer(GL_FRAMEBUFFER, m_uiFBO); ... draw ...; detach; bind 0;
//     guard.Finish();
class DrawingRunGuard
{
public:
    explicit DrawingRunGuard(GLuint frameBuffer);
    ~DrawingRunGuard();
    DrawingRunGuard(const DrawingRunGuard&) = delete;
    DrawingRunGuard& operator=(const DrawingRunGuard&) = delete;

    void Finish() { m_bFinished = true; }

    // Puts back the depth test, function and mask and the viewport as found (for filters that
    // must leave them as they were also after a normal run).
    void RestoreDepthAndViewport() const;

private:
    GLuint m_uiFrameBuffer;
    bool m_bFinished = false;
    GLboolean m_bDepthTest;
    GLint m_iDepthFunc = GL_LESS;
    GLboolean m_bDepthMask = GL_TRUE;
    GLint m_Viewport[4] = {};
};
} // namespace OpenGL
} // namespace Ulvo

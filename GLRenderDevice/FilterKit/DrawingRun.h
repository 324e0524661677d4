// What the drawing filters share around a draw into their own framebuffer.
#pragma once

#include <GL/glew.h>

#include <vector>

namespace Ulvo
{
namespace OpenGL
{
class GLSLShaderPortHooker;

// Throws std::runtime_error with the failure text when the framebuffer bound to GL_FRAMEBUFFER
// is incomplete (CheckFrameBufferStatus without a logger). Most filters say
// "OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )"; the study filters give their own text.
void RequireCompleteFrameBuffer(GLuint frameBuffer,
                                const char* failureText = "OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )");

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

// The start of a run of a filter that draws with a hooked program (BuildHookedProgram) into the
// graph's targets, its shaders' surfaces and a depth texture: the viewport at the depth texture's
// level-0 size, the filter's framebuffer bound with the surfaces and the depth texture attached,
// the draw buffers set to the surfaces, and the depth test enabled. Made after a DrawingRunGuard,
// which undoes it when the run throws.
void BeginHookedDrawing(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer, GLuint depthTexture);
// Its end, after the draw: the hooked attribute arrays disabled, no program in use, the surfaces
// and the depth texture detached and framebuffer 0 bound.
void EndHookedDrawing(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer);
// Attaches the program's surfaces (BindSurfaces) to the bound framebuffer and returns their
// draw-buffer list up to the last colour attachment a surface takes (the hooker's list always has
// eight entries, GL_NONE where no surface is): empty without surfaces, so that a filter may append
// the attachments of its own targets after it.
std::vector<GLenum> BindSurfaceAttachments(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer);
// Deletes the framebuffer and the hooked program (DeleteHookedProgram) of such a filter; each name
// becomes 0, and 0 is passed over.
void DeleteHookedDrawing(GLSLShaderPortHooker& hooker, GLuint& program, GLuint& frameBuffer);
} // namespace OpenGL
} // namespace Ulvo

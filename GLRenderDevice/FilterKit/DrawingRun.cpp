// What the drawing filters share around a draw into their own framebuffer.
#include "GLRenderDevice/FilterKit/DrawingRun.h"

#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <stdexcept>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
void RequireCompleteFrameBuffer(GLuint frameBuffer, const char* failureText)
{
    if (!CheckFrameBufferStatus(frameBuffer, nullptr))
        throw std::runtime_error(failureText);
}

DrawingRunGuard::DrawingRunGuard(GLuint frameBuffer)
    : m_uiFrameBuffer(frameBuffer), m_bDepthTest(glIsEnabled(GL_DEPTH_TEST))
{
    glGetIntegerv(GL_DEPTH_FUNC, &m_iDepthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &m_bDepthMask);
    glGetIntegerv(GL_VIEWPORT, m_Viewport);
}

DrawingRunGuard::~DrawingRunGuard()
{
    if (m_bFinished)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, m_uiFrameBuffer);
    GLint colourAttachments = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &colourAttachments);
    for (GLint attachment = 0; attachment < colourAttachments; ++attachment)
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(attachment), 0, 0);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    RestoreDepthAndViewport();
}

void DrawingRunGuard::RestoreDepthAndViewport() const
{
    if (m_bDepthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(static_cast<GLenum>(m_iDepthFunc));
    glDepthMask(m_bDepthMask);
    glViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
}

void BeginHookedDrawing(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer, GLuint depthTexture)
{
    const VectorT<int, 2> size = GetImageSize2D(depthTexture);
    glViewport(0, 0, size[0], size[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    const std::vector<GLenum> drawBuffers = hooker.BindSurfaces(program, frameBuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depthTexture, 0);
    glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
    glEnable(GL_DEPTH_TEST);
}

void EndHookedDrawing(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer)
{
    hooker.UnbindAttributes(program);
    glUseProgram(0);
    hooker.UnbindSurfaces(program, frameBuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<GLenum> BindSurfaceAttachments(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer)
{
    std::vector<GLenum> drawBuffers = hooker.BindSurfaces(program, frameBuffer);
    while (!drawBuffers.empty() && drawBuffers.back() == GL_NONE)
        drawBuffers.pop_back();
    return drawBuffers;
}

void DeleteHookedDrawing(GLSLShaderPortHooker& hooker, GLuint& program, GLuint& frameBuffer)
{
    if (frameBuffer != 0)
    {
        glDeleteFramebuffers(1, &frameBuffer);
        frameBuffer = 0;
    }
    DeleteHookedProgram(hooker, program);
}
} // namespace OpenGL
} // namespace Ulvo

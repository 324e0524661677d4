// What the drawing filters share around a draw into their own framebuffer.
#include "GLRenderDevice/FilterKit/DrawingRun.h"

#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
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

void BeginHookedDrawing(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer, GLuint depthTexture,
                        DepthTest depthTest)
{
    const VectorT<int, 2> size = GetImageSize2D(depthTexture);
    glViewport(0, 0, size[0], size[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    const std::vector<GLenum> drawBuffers = hooker.BindSurfaces(program, frameBuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depthTexture, 0);
    glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
    if (depthTest == DepthTest::On)
        glEnable(GL_DEPTH_TEST);
}

void EndHookedDrawing(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer)
{
    hooker.UnbindAttributes(program);
    hooker.UnbindSurfaces(program, frameBuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);
}

std::vector<GLenum> BindSurfaceAttachments(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer)
{
    std::vector<GLenum> drawBuffers = hooker.BindSurfaces(program, frameBuffer);
    while (!drawBuffers.empty() && drawBuffers.back() == GL_NONE)
        drawBuffers.pop_back();
    return drawBuffers;
}
} // namespace OpenGL
} // namespace Ulvo

// What the drawing filters share around a draw into their own framebuffer.
#include "GLRenderDevice/FilterKit/DrawingRun.h"

#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"

#include <stdexcept>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// Lets a filter draw into its own framebuffer in three steps: attach, draw, detach.
// BeginHookedDrawing attaches the targets and EndHookedDrawing takes them off, so the two belong
// in pairs. The completeness check says something about the targets only once they are attached.
void RequireCompleteFrameBuffer(GLuint frameBuffer, const char* failureText)
{
    if (!CheckFrameBufferStatus(frameBuffer, nullptr))
        throw std::runtime_error(failureText);
}

VectorT<int, 2> TargetSize(GLuint texture)
{
    VectorT<int, 2> size{{0, 0}};
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &size[0]);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &size[1]);
    return size;
}

void BeginHookedDrawing(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer, GLuint depthTexture,
                        DepthTest depthTest)
{
    // The depth texture alone decides the viewport; surfaces of another size do not change it.
    const VectorT<int, 2> size = TargetSize(depthTexture);
    glViewport(0, 0, size[0], size[1]);
    // Bound first, because glFramebufferTexture attaches to whatever framebuffer the target holds.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    const std::vector<GLenum> drawBuffers = hooker.BindSurfaces(program, frameBuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depthTexture, 0);
    glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
    if (depthTest == DepthTest::On)
        glEnable(GL_DEPTH_TEST);
}

void EndHookedDrawing(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer)
{
    hooker.UnbindSurfaces(program, frameBuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);
}

std::vector<GLenum> BindSurfaceAttachments(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer)
{
    std::vector<GLenum> drawBuffers = hooker.BindSurfaces(program, frameBuffer);
    // Only trailing GL_NONE entries go. Surfaces on outputs 0 and 2 leave three entries, with the
    // GL_NONE at 1 kept, since the position is the fragment output's index.
    while (!drawBuffers.empty() && drawBuffers.back() == GL_NONE)
        drawBuffers.pop_back();
    return drawBuffers;
}
} // namespace OpenGL
} // namespace Ulvo

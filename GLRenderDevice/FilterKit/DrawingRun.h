// What the drawing filters share around a draw into their own framebuffer.
#pragma once

#include "GLRenderDevice/Device/GLStateScope.h"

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

// The state scope of a drawing run (a configuration of GLStateScope): made before the filter binds
// its framebuffer and changes the depth state or the viewport, it saves the depth test, function
// and mask, the viewport and what `also` names. A run that throws (an incomplete framebuffer)
// leaves every texture detached from the framebuffer, framebuffer 0 bound and that state put back.
// Finish() hands the depth state and the viewport on to the next filter; without it they are put
// back when the run ends.
//     DrawingRunGuard guard(m_GL.frameBuffer);
//     ... BeginHookedDrawing, draw, EndHookedDrawing ...
//     guard.Finish();
class DrawingRunGuard : public GLStateScope
{
public:
    explicit DrawingRunGuard(GLuint frameBuffer, GLState also = GLState::None, GLuint textureUnits = 0)
        : GLStateScope(GLState::Depth | GLState::Viewport | also, textureUnits)
    {
        DetachOnThrow(frameBuffer);
    }

    void Finish() { Keep(GLState::Depth | GLState::Viewport); }

    // Puts back now what the run saved and ends the guard.
    void RestoreDepthAndViewport() { Restore(); }
};

// The start of a run of a filter that draws with a hooked program (HookedProgram.h) into the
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
} // namespace OpenGL
} // namespace Ulvo

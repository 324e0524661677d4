// What the drawing filters share around a draw into their own framebuffer.
#pragma once

#include "DiveDedav/VectorT.h"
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

// The state a drawing run changes (declared with BaseFilter::DeclareState): the depth test,
// function and mask, the viewport, the framebuffer bindings, the program, the vertex array (the
// filter's own, which BaseFilter makes, binds and empties) and the array buffer through which the
// attribute arrays are pointed. A run also asks its state scope to take every texture off its
// framebuffer when it throws (an incomplete framebuffer), so that a failed run keeps no target of
// the graph attached.
constexpr GLState DrawingRunState = GLState::Depth | GLState::Viewport | GLState::FrameBuffers | GLState::Program |
                                    GLState::VertexArray | GLState::ArrayBuffer;
// The texture units whose bindings a drawing run's state covers when it names Textures or
// Samplers: those its shaders' samplers take.
constexpr GLuint DrawingRunTextureUnits = 8;

// Level 0's width and height of a 2D texture, read without binding it (GetImageSize2D binds it to
// the active unit and leaves that unit without a 2D texture).
VectorT<int, 2> TargetSize(GLuint texture);

// Whether the start of a drawing turns the depth test on, or leaves it as it finds it (a filter
// whose drawing follows the depth test of the filters before it).
enum class DepthTest
{
    On,
    AsFound,
};

// The start of a run of a filter that draws with a hooked program (HookedProgram.h) into the
// graph's targets, its shaders' surfaces and a depth texture: the viewport at the depth texture's
// level-0 size, the filter's framebuffer bound with the surfaces and the depth texture attached,
// the draw buffers set to the surfaces, and the depth test enabled (or left as found). Made inside a
// state scope of DrawingRunState, which undoes it.
void BeginHookedDrawing(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer, GLuint depthTexture,
                        DepthTest depthTest = DepthTest::On);
// Its end, after the draw, with the framebuffer still bound: the surfaces and the depth texture
// detached. The scope puts the program and the framebuffer bindings back and empties the filter's
// vertex array, attribute arrays included.
void EndHookedDrawing(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer);
// Attaches the program's surfaces (BindSurfaces) to the bound framebuffer and returns their
// draw-buffer list up to the last colour attachment a surface takes (the hooker's list always has
// eight entries, GL_NONE where no surface is): empty without surfaces, so that a filter may append
// the attachments of its own targets after it.
std::vector<GLenum> BindSurfaceAttachments(GLSLShaderPortHooker& hooker, GLuint program, GLuint frameBuffer);
} // namespace OpenGL
} // namespace Ulvo

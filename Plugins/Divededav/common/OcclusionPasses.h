// What the two ambient occlusion filters share: the objects their full-screen passes draw with,
// their programs of a vertex and a fragment shader, and the GL state a frame of passes changes.
#pragma once

#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/FilterKit/FullScreenQuad.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include <GL/glew.h>

#include <string>

namespace Ombrix
{
// The full-screen quad the passes draw and the filter's two framebuffers.
struct OcclusionPassObjects
{
    Ulvo::OpenGL::OwnedBuffer quadBuffer;
    Ulvo::OpenGL::OwnedFrameBuffer frameBuffer1;
    Ulvo::OpenGL::OwnedFrameBuffer frameBuffer2;

    static OcclusionPassObjects Make()
    {
        OcclusionPassObjects objects;
        objects.quadBuffer = Ulvo::OpenGL::OwnedBuffer(Ulvo::OpenGL::MakeFullScreenQuadBuffer());
        objects.frameBuffer1 = Ulvo::OpenGL::OwnedFrameBuffer::Make();
        objects.frameBuffer2 = Ulvo::OpenGL::OwnedFrameBuffer::Make();
        return objects;
    }

    void DrawQuad() const { Ulvo::OpenGL::DrawFullScreenQuad(quadBuffer); }
};

// The program of "<folder><name>.vert" and "<folder><name>.frag" below the content root; a
// shader that fails throws the compiler's text.
inline Ulvo::OpenGL::OwnedProgram BuildOcclusionProgram(const std::wstring& folder, const std::wstring& name)
{
    const std::wstring stem = Ulvo::OpenGL::ShaderPath(folder + name);
    return Ulvo::OpenGL::OwnedProgram(Ulvo::OpenGL::BuildProgramFromFiles(
        {{GL_VERTEX_SHADER, stem + L".vert"}, {GL_FRAGMENT_SHADER, stem + L".frag"}}));
}

// What a frame of occlusion passes changes, which the filter declares (BaseFilter::DeclareState)
// and its run's state scope puts back: the active texture unit and, on units 0 to
// OcclusionPassUnits - 1 (the units the passes bind), the textures and samplers; the program, the
// viewport, the read and draw framebuffers, the array buffer and the vertex array (the filter's own,
// from which the quad is drawn).
constexpr Ulvo::OpenGL::GLState OcclusionFrameState =
    Ulvo::OpenGL::GLState::Textures | Ulvo::OpenGL::GLState::Program | Ulvo::OpenGL::GLState::Viewport |
    Ulvo::OpenGL::GLState::FrameBuffers | Ulvo::OpenGL::GLState::ArrayBuffer | Ulvo::OpenGL::GLState::VertexArray;
constexpr GLuint OcclusionPassUnits = 5;

// The start of a frame of occlusion passes in the run's state scope: both framebuffers of the
// filter are left without attachments when the run ends, normally or by a throw, so that neither
// keeps a texture of the graph alive; the passes start on unit 0.
inline void BeginOcclusionFrame(Ulvo::OpenGL::GLStateScope& run, const OcclusionPassObjects& objects)
{
    run.DetachAtEnd(objects.frameBuffer1);
    run.DetachAtEnd(objects.frameBuffer2);
    glActiveTexture(GL_TEXTURE0);
}
} // namespace Ombrix

// The base of the filters that draw the nodes of a node list.
#include "Plugins/Divededav/InversePerspective/src/NodeRenderer.h"

#include <utility>

NodeRenderer::NodeRenderer(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                           std::wstring fragmentShader, Ulvo::OpenGL::GLState alsoChanges)
    : HookedDrawingFilter(core, name, std::move(vertexShader), std::move(fragmentShader))
{
    // A derived filter must name any further state it touches in alsoChanges, or it falls outside
    // what is put back.
    DeclareState(Ulvo::OpenGL::DrawingRunState | Ulvo::OpenGL::GLState::Textures | alsoChanges,
                 Ulvo::OpenGL::GLState::None, Ulvo::OpenGL::DrawingRunTextureUnits);
}

void NodeRenderer::BeginNodes(GLuint depthTexture)
{
    // Set up before BeginDrawing, which can throw on an incomplete framebuffer.
    RunState().DetachOnThrow(m_GL.frameBuffer);
    BeginDrawing(depthTexture, GL_LEQUAL, FrameBufferIncompleteText);
    UseProgram();
}

void NodeRenderer::DrawTriangles(const Node& node)
{
    // The triangle list supplies only the count: 12 triangles give 36 indices, read from offset 0
    // of the element buffer the caller bound.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * node.m_Triangles.size()), GL_UNSIGNED_INT, nullptr);
}

void NodeRenderer::EndNodes()
{
    EndDrawing();
}

// The base of the filters that draw the nodes of a node list.
#include "Plugins/Divededav/InversePerspective/src/NodeRenderer.h"

#include "GLRenderDevice/Shaders/ProgramBuilder.h"

void NodeRenderer::BeginDrawing(GLuint depthTexture)
{
    Ulvo::OpenGL::BeginHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO, depthTexture);
    glDepthFunc(GL_LEQUAL);
    Ulvo::OpenGL::RequireCompleteFrameBuffer(m_uiFBO, FrameBufferIncompleteText);
    glUseProgram(m_uiProgram);
    m_ShaderHelper.BindAttributes(m_uiProgram);
}

void NodeRenderer::DrawTriangles(const Node& node)
{
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * node.m_Triangles.size()), GL_UNSIGNED_INT, nullptr);
}

void NodeRenderer::EndDrawing(Ulvo::OpenGL::DrawingRunGuard& guard)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    Ulvo::OpenGL::EndHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
    guard.RestoreDepthAndViewport();
    guard.Finish();
}

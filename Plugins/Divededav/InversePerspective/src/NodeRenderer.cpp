// The base of the filters that draw the nodes of a node list.
#include "Plugins/Divededav/InversePerspective/src/NodeRenderer.h"

void NodeRenderer::BeginNodes(GLuint depthTexture)
{
    BeginDrawing(depthTexture, GL_LEQUAL, FrameBufferIncompleteText);
    UseProgram();
}

void NodeRenderer::DrawTriangles(const Node& node)
{
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * node.m_Triangles.size()), GL_UNSIGNED_INT, nullptr);
}

void NodeRenderer::EndNodes()
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    EndDrawing();
}

// The base of the filters that draw the nodes of a node list (a hooked drawing filter): how a
// run draws nodes into its shaders' targets and a depth texture handed in.
#pragma once

#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"
#include "Plugins/Divededav/InversePerspective/src/Node.h"

#include <GL/glew.h>

// What the study's drawing filters throw when their framebuffer is incomplete.
inline constexpr const char* FrameBufferIncompleteText = "CheckFrameBufferStatus( m_uiFBO, nullptr )";

// A run draws inside a DrawingRunGuard of m_GL.frameBuffer, which puts the depth test, depth
// function, depth mask and viewport back as found when the run ends:
//     Ulvo::OpenGL::DrawingRunGuard guard(m_GL.frameBuffer);
//     BeginNodes(depthTexture); ... DrawTriangles(node) ...; EndNodes();
class NodeRenderer : public Ulvo::OpenGL::HookedDrawingFilter
{
public:
    using HookedDrawingFilter::HookedDrawingFilter;

protected:
    // The viewport at the depth texture's size, the framebuffer bound with the shaders' surfaces
    // and the depth texture attached, the depth test on with GL_LEQUAL, the framebuffer checked
    // (throws when incomplete); then the program in use with its attribute buffers bound. The
    // default sampler is not bound.
    void BeginNodes(GLuint depthTexture);
    // One draw of the node's triangles from its bound index buffer.
    static void DrawTriangles(const Node& node);
    // Texture unit 0 emptied; attributes, program, surfaces and framebuffer unbound.
    void EndNodes();
};

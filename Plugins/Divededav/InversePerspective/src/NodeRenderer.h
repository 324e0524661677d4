// The base of the filters that draw the nodes of a node list (a hooked drawing filter): how a
// run draws nodes into its shaders' targets and a depth texture handed in.
#pragma once

#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"
#include "Plugins/Divededav/InversePerspective/src/Node.h"

#include <GL/glew.h>

// What the study's drawing filters throw when their framebuffer is incomplete.
inline constexpr const char* FrameBufferIncompleteText = "CheckFrameBufferStatus( m_uiFBO, nullptr )";

// A run draws in the base's state scope of DrawingRunState, the textures of units 0 to 7 and what
// the filter names besides, all of which is put back as found when the run ends:
//     BeginNodes(depthTexture); ... DrawTriangles(node) ...; EndNodes();
class NodeRenderer : public Ulvo::OpenGL::HookedDrawingFilter
{
public:
    NodeRenderer(Ulvo::Core& core, const std::string& name, std::wstring vertexShader, std::wstring fragmentShader,
                 Ulvo::OpenGL::GLState alsoChanges = Ulvo::OpenGL::GLState::None);

protected:
    // The viewport at the depth texture's size, the framebuffer bound with the shaders' surfaces
    // and the depth texture attached, the depth test on with GL_LEQUAL, the framebuffer checked
    // (throws when incomplete, taking every texture off the framebuffer); then the program in use
    // with its attribute buffers bound. The default sampler is not bound.
    void BeginNodes(GLuint depthTexture);
    // One draw of the node's triangles from its bound index buffer.
    static void DrawTriangles(const Node& node);
    // The attributes, the surfaces and the depth texture unbound.
    void EndNodes();
};

// The base of the filters that draw the nodes of a node list: a program of a vertex and a fragment
// shader file whose annotations become ports, a framebuffer of its own through which it draws
// into its shaders' targets and a depth texture handed in, and a default sampler state made and
// deleted with them.
#pragma once

#include "GLRenderDevice/BaseFilter.h"
#include "GLRenderDevice/DrawingRun.h"
#include "GLRenderDevice/GLSLShaderPortHooker.h"
#include "Plugins/Divededav/InversePerspective/src/Node.h"

#include <GL/glew.h>

#include <string>

class NodeRenderer : public Ulvo::OpenGL::BaseFilter
{
public:
    // The shader files are paths below the content root ("Content/kestrune/Perspective.vert").
    NodeRenderer(Ulvo::Core& core, const std::string& name, std::wstring vertexShader, std::wstring fragmentShader);
    ~NodeRenderer() override;

    // The base's values, then the shaders' ports under "ShaderHelper".
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;

    // The program first: a shader that fails to compile or link throws with the driver's text
    // before anything is made. Then the framebuffer and the sampler.
    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override;
    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override;

protected:
    // Whether a run may draw: the resources are made and every required input (those the shaders
    // declare too) carries data. When it may, the shaders' uniform ports are loaded.
    bool BeginRun();

    // The drawing's start, after a DrawingRunGuard of m_uiFBO: the viewport at the depth texture's
    // size, the framebuffer bound with the shaders' surfaces and the depth texture attached, the
    // depth test on with GL_LEQUAL, the framebuffer checked (throws when incomplete); then the
    // program in use with its attribute buffers bound.
    void BeginDrawing(GLuint depthTexture);
    // One draw of the node's triangles from its bound index buffer.
    static void DrawTriangles(const Node& node);
    // The drawing's end: texture unit 0 emptied, attributes, program, surfaces and framebuffer
    // unbound, the depth state and viewport put back as the guard found them.
    void EndDrawing(Ulvo::OpenGL::DrawingRunGuard& guard);

    GLuint m_uiFBO = 0;
    GLuint m_uiProgram = 0;
    GLuint m_uiSampler = 0; // made and deleted with the resources; the drawing does not bind it
    Ulvo::OpenGL::GLSLShaderPortHooker m_ShaderHelper;

private:
    std::wstring m_sVertexShader;
    std::wstring m_sFragmentShader;
};

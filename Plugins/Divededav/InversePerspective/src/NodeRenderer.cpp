// The base of the filters that draw the nodes of a node list.
#include "Plugins/Divededav/InversePerspective/src/NodeRenderer.h"

#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/ProgramBuilder.h"
#include "GLRenderDevice/TextureFunctions.h"

#include <utility>

NodeRenderer::NodeRenderer(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                           std::wstring fragmentShader)
    : BaseFilter(core, name, name), m_ShaderHelper(*this), m_sVertexShader(std::move(vertexShader)),
      m_sFragmentShader(std::move(fragmentShader))
{}

NodeRenderer::~NodeRenderer()
{
    ReleaseResourcesOnDestruction();
}

void NodeRenderer::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    BaseFilter::Serialize(serializer);
    Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
}

void NodeRenderer::InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&)
{
    m_uiProgram = Ulvo::OpenGL::BuildHookedProgram(
        m_ShaderHelper, {{GL_VERTEX_SHADER, Ulvo::OpenGL::ShaderPath(m_sVertexShader)},
                         {GL_FRAGMENT_SHADER, Ulvo::OpenGL::ShaderPath(m_sFragmentShader)}});
    glGenFramebuffers(1, &m_uiFBO);
    m_uiSampler = Ulvo::OpenGL::CreateDefaultSamplerState();
}

void NodeRenderer::ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&)
{
    Ulvo::OpenGL::DeleteHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
    if (m_uiSampler != 0)
    {
        glDeleteSamplers(1, &m_uiSampler);
        m_uiSampler = 0;
    }
}

bool NodeRenderer::BeginRun()
{
    if (m_uiProgram == 0 || !Ulvo::DiveDedav::RequiredInputsHaveData(*this))
        return false;
    m_ShaderHelper.UpdateUniformVariables(m_uiProgram, 0);
    return true;
}

void NodeRenderer::BeginDrawing(GLuint depthTexture)
{
    Ulvo::OpenGL::BeginHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO, depthTexture);
    glDepthFunc(GL_LEQUAL);
    Ulvo::OpenGL::RequireCompleteFrameBuffer(m_uiFBO);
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

// The base of the two layered-perspective renderers.
#include "Plugins/Divededav/InversePerspectiveTextured/src/LayeredRenderer.h"

#include "DiveDedav/PortData.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <cmath>

namespace InversePerspectivewithTexture
{
void LayeredRenderer::InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context)
{
    HookedDrawingFilter::InitResources(device, context);
    m_iTextureLocation = glGetUniformLocation(m_uiProgram, "sampTexture");
}

void LayeredRenderer::ReleaseResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context)
{
    HookedDrawingFilter::ReleaseResources(device, context);
    m_iTextureLocation = -1;
}

bool LayeredRenderer::TakeLayerProjection(const std::vector<float>& depths, float element5)
{
    const float nearDepth = depths.empty() ? 0.1f : depths.front();
    const float farDepth = depths.empty() ? 20.0f : depths.back();
    Ulvo::Matrix44f projection;
    for (int i = 0; i < 16; ++i)
        projection[i] = 0.0f;
    projection[0] = 1.0f;
    projection[5] = element5;
    projection[10] = (farDepth + nearDepth) / (nearDepth - farDepth);
    projection[11] = -1.0f;
    projection[14] = 2.0f * farDepth * nearDepth / (nearDepth - farDepth);
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(projection[i]))
            return false;
    m_mProjection = projection;
    return true;
}

void LayeredRenderer::TakeMatrices(const Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort>& world,
                                   const Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort>& view)
{
    const Ulvo::Matrix44f newWorld = Ulvo::DiveDedav::ValueOr(world, m_mWorld);
    const Ulvo::Matrix44f worldInverse = Ulvo::InvertMatrix44(newWorld);
    m_mWorld = newWorld;
    m_mView = *view->GetData();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m_mNormal(row, column) = worldInverse(column, row);
}

GLuint LayeredRenderer::SamplerOf(const Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::GLuintPort>& input) const
{
    const GLuint* sampler = input->GetData();
    return sampler ? *sampler : m_uiSampler;
}

void LayeredRenderer::BeginDrawing(GLuint depthTexture)
{
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_SAMPLER_BINDING, &m_iSamplerFound);
    Ulvo::OpenGL::BeginHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO, depthTexture);
    Ulvo::OpenGL::RequireCompleteFrameBuffer(m_uiFBO);
    glUseProgram(m_uiProgram);
    m_ShaderHelper.BindAttributes(m_uiProgram);
    if (m_iTextureLocation >= 0)
        glUniform1i(m_iTextureLocation, 0);
}

bool LayeredRenderer::BindDiffuse(const Ulvo::OpenGL::SimpleMaterial& material, GLuint sampler) const
{
    for (const auto& texture : material.m_Textures)
        if (texture.second == "Diffuse")
        {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture.first ? texture.first->m_uiID : 0);
            glBindSampler(0, sampler);
            return true;
        }
    return false;
}

void LayeredRenderer::EndDrawing(Ulvo::OpenGL::DrawingRunGuard& guard)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindSampler(0, static_cast<GLuint>(m_iSamplerFound));
    Ulvo::OpenGL::EndHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
    guard.RestoreDepthAndViewport();
    guard.Finish();
}

void LayeredRenderer::SendList(GLint location, const std::vector<float>& values, int count) const
{
    if (!values.empty() && count > 0)
        glProgramUniform1fv(m_uiProgram, location, count, values.data());
}

void LayeredRenderer::SendMatrices() const
{
    glProgramUniformMatrix4fv(m_uiProgram, 2, 1, GL_FALSE, m_mProjection.GetData());
    glProgramUniformMatrix4fv(m_uiProgram, 0, 1, GL_FALSE, m_mWorld.GetData());
    glProgramUniformMatrix3fv(m_uiProgram, 1, 1, GL_FALSE, m_mNormal.GetData());
    glProgramUniformMatrix4fv(m_uiProgram, 3, 1, GL_FALSE, m_mView.GetData());
}
} // namespace InversePerspectivewithTexture

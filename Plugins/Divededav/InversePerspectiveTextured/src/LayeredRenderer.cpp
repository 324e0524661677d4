// The base of the two layered-perspective renderers.
#include "Plugins/Divededav/InversePerspectiveTextured/src/LayeredRenderer.h"

#include "DiveDedav/NormalMatrix.h"
#include "DiveDedav/PortData.h"

#include <utility>

namespace InversePerspectivewithTexture
{
LayeredRenderer::LayeredRenderer(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                                 std::wstring fragmentShader)
    : HookedDrawingFilter(core, name, std::move(vertexShader), std::move(fragmentShader))
{
    DeclareState(Ulvo::OpenGL::DrawingRunState | Ulvo::OpenGL::GLState::Textures, Ulvo::OpenGL::GLState::None, 1);
}

void LayeredRenderer::InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context)
{
    HookedDrawingFilter::InitResources(device, context);
    // The lookup needs the program that the base call has just set up; GL answers -1 when the
    // program has no active uniform of that name, and BeginLayers then skips it.
    m_iTextureLocation = glGetUniformLocation(m_GL.program, "sampTexture");
}

void LayeredRenderer::ReleaseResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context)
{
    HookedDrawingFilter::ReleaseResources(device, context);
    m_iTextureLocation = -1;
}

bool LayeredRenderer::TakeLayerProjection(const std::vector<float>& depths, float element5)
{
    return Ulvo::OpenGL::LayerProjection(1.0f, element5, depths, m_Matrices.projection);
}

void LayeredRenderer::TakeMatrices(const Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort>& world,
                                   const Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort>& view)
{
    // Kept in a local because NormalMatrixOf can throw: no member is assigned until it has
    // succeeded.
    const Ulvo::Matrix44f newWorld = Ulvo::DiveDedav::ValueOr(world, m_Matrices.world);
    m_Matrices.normal = Ulvo::NormalMatrixOf(newWorld);
    m_Matrices.world = newWorld;
    // Dereferenced without a check, so callers make sure that the view input carries data first.
    m_Matrices.view = *view->GetData();
}

GLuint LayeredRenderer::SamplerOf(const Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::GLuintPort>& input) const
{
    const GLuint* sampler = input->GetData();
    // Only a null pointer selects the filter's own sampler; a name of 0 on the input is passed on
    // as it is.
    return sampler ? *sampler : m_GL.sampler.Get();
}

void LayeredRenderer::BeginLayers(GLuint depthTexture, GLenum depthFunction)
{
    // Must precede BeginDrawing, which throws on an incomplete framebuffer.
    RunState().DetachOnThrow(m_GL.frameBuffer);
    BeginDrawing(depthTexture, depthFunction);
    UseProgram();
    // glUniform1i writes to the program in use, so this has to follow UseProgram.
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
            // Takes the plain unit index 0, unlike glActiveTexture with its GL_TEXTURE0 enum.
            glBindSampler(0, sampler);
            return true;
        }
    return false;
}

void LayeredRenderer::EndLayers()
{
    EndDrawing();
}

void LayeredRenderer::SendList(GLint location, const std::vector<float>& values, int count) const
{
    // GL reads count floats from the list, so count must not exceed its size. SendLayers passes
    // the shortest length, capped at 20: four bounds of 6 and 5 depths send 5 each.
    if (!values.empty() && count > 0)
        glProgramUniform1fv(m_GL.program, location, count, values.data());
}
} // namespace InversePerspectivewithTexture

// The base of the two layered-perspective renderers (hooked drawing filters): the "sampTexture"
// location, the projection and matrices of the layers, the sampler a run uses, and how a run draws
// into the shaders' targets and a depth texture handed in.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/MatrixT.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLuintPort.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"
#include "GLRenderDevice/FilterKit/LayerMatrices.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace InversePerspectivewithTexture
{
// At most this many layer boundaries reach the program.
constexpr std::size_t MaxLayerCount = 20;

class LayeredRenderer : public Ulvo::OpenGL::HookedDrawingFilter
{
public:
    // A run changes DrawingRunState and unit 0's texture and sampler, and puts all of it back.
    LayeredRenderer(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                    std::wstring fragmentShader);

    // The hooked drawing resources, then the location of "sampTexture".
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override;
    void ReleaseResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override;

protected:
    // The projection of the layers into m_Matrices (LayerProjection with element 0 = 1 and
    // element 5 as given). False, keeping the previous projection, when there is none (one depth,
    // equal first and last depths, a depth that is not finite): the run then draws nothing and
    // flags no output.
    bool TakeLayerProjection(const std::vector<float>& depths, float element5);

    // The world matrix (kept when the input carries nothing), the view matrix and the normal
    // matrix of the world matrix: a singular world matrix throws "Matrix is singular" and keeps the
    // three as they were.
    void TakeMatrices(const Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort>& world,
                      const Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort>& view);

    // The sampler on the input, or the filter's own when it carries nothing.
    GLuint SamplerOf(const Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::GLuintPort>& input) const;

    // The drawing's start: the viewport at the depth texture's size, the framebuffer bound with
    // the shaders' surfaces and the depth texture attached, the depth test on (with the depth
    // function when given), the framebuffer checked (throws when incomplete, taking every texture
    // off the framebuffer); then the program in use with its attribute buffers bound and
    // "sampTexture" on unit 0.
    void BeginLayers(GLuint depthTexture, GLenum depthFunction = GL_NONE);
    // Binds the texture of the material's first "Diffuse" entry (texture 0 for an entry without
    // one) and the sampler to unit 0; false, with nothing bound, when there is no such entry.
    bool BindDiffuse(const Ulvo::OpenGL::SimpleMaterial& material, GLuint sampler) const;
    // The drawing's end: attributes, surfaces and the depth texture unbound; the run's state scope
    // then puts back the rest.
    void EndLayers();

    // Sends the list's first count values to the array at the location; an empty list is not sent.
    void SendList(GLint location, const std::vector<float>& values, int count) const;

    GLint m_iTextureLocation = -1;
    Ulvo::OpenGL::LayerMatrices m_Matrices;
};
} // namespace InversePerspectivewithTexture

// The base of the two layered-perspective renderers (hooked drawing filters): the "sampTexture"
// location, the projection and matrices of the layers, the sampler a run uses, and how a run draws
// into the shaders' targets and a depth texture handed in.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/MatrixT.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLuintPort.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"

#include <GL/glew.h>

#include <vector>

namespace InversePerspectivewithTexture
{
// At most this many layer boundaries reach the program.
constexpr std::size_t MaxLayerCount = 20;

class LayeredRenderer : public Ulvo::OpenGL::HookedDrawingFilter
{
public:
    using HookedDrawingFilter::HookedDrawingFilter;

    // The hooked drawing resources, then the location of "sampTexture".
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override;
    void ReleaseResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override;

protected:
    // The projection of the layers into m_mProjection: element 0 = 1, element 5 as given, elements
    // 10 and 14 from near = the first and far = the last depth (0.1 and 20 without depths),
    // element 11 = -1. False, keeping the previous projection, when an element would not be
    // finite (one depth, equal first and last depths, a depth that is not finite): the run then
    // draws nothing and flags no output.
    bool TakeLayerProjection(const std::vector<float>& depths, float element5);

    // The world matrix (kept when the input carries nothing), the view matrix and the normal
    // matrix from the inverse of the world matrix: a singular world matrix throws "Matrix is
    // singular" and keeps the three as they were.
    void TakeMatrices(const Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort>& world,
                      const Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort>& view);

    // The sampler on the input, or the filter's own when it carries nothing.
    GLuint SamplerOf(const Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::GLuintPort>& input) const;

    // The drawing's start, after a DrawingRunGuard of m_uiFBO: unit 0's sampler binding noted,
    // the viewport at the depth texture's size, the framebuffer bound with the shaders' surfaces
    // and the depth texture attached, the depth test on, the framebuffer checked (throws when
    // incomplete); then the program in use with its attribute buffers bound.
    void BeginDrawing(GLuint depthTexture);
    // Binds the texture of the material's first "Diffuse" entry (texture 0 for an entry without
    // one) and the sampler to unit 0; false, with nothing bound, when there is no such entry.
    bool BindDiffuse(const Ulvo::OpenGL::SimpleMaterial& material, GLuint sampler) const;
    // The drawing's end: texture 0 on unit 0 and unit 0's sampler as found, attributes, program,
    // surfaces and framebuffer unbound, the depth state and viewport put back as the guard found
    // them.
    void EndDrawing(Ulvo::OpenGL::DrawingRunGuard& guard);

    // Sends the list's first count values to the array at the location; an empty list is not sent.
    void SendList(GLint location, const std::vector<float>& values, int count) const;
    // The projection, world, normal and view matrices to locations 2, 0, 1 and 3.
    void SendMatrices() const;

    GLint m_iTextureLocation = -1;
    Ulvo::Matrix44f m_mWorld = Ulvo::Matrix44f::Identity();
    Ulvo::Matrix33f m_mNormal = Ulvo::Matrix33f::Identity();
    Ulvo::Matrix44f m_mView = Ulvo::Matrix44f::Identity();
    Ulvo::Matrix44f m_mProjection = Ulvo::Matrix44f::Identity();

private:
    GLint m_iSamplerFound = 0;
};
} // namespace InversePerspectivewithTexture

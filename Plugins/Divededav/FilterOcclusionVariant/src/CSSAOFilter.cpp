// "Ombrix.CSSAOFilter": ambient occlusion by convolution. A map pass turns the depth image into
// the Fourier basis of a depth step, two frequency components per layer of a layered texture; the
// occlusion pass blurs that stack through its mipmap chain with cubic B-spline filtering and
// reconstructs, for each visible point moved along its normal, which share of its neighbourhood
// lies in front of it. The occlusion is written into the "SSAO Target" texture, and that very
// texture is handed on as "SSAO".
#include "Plugins/Divededav/FilterOcclusionVariant/src/CubicBSplineTable.h"
#include "Plugins/Divededav/common/OcclusionPasses.h"

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Ombrix
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::OwnedProgram;
using Ulvo::OpenGL::OwnedTexture;
using Ulvo::OpenGL::TexturePort2D;

namespace
{
const wchar_t* const ShaderFolder = L"Content/Ombrix/Shader/CSSAO/";

// The layer texture's layers, and the most the map pass writes in one draw.
constexpr int LayerCount = 16;
constexpr int LayersPerDraw = 8;

// What one frame takes from its matrices and values.
struct FrameTerms
{
    float m_fNear = 0.0f;
    float m_fFar = 0.0f;
    float m_fSigma = 0.0f; // the depth sigma over the far clipping range
    Ulvo::Matrix44f m_ModelViewProjection;
};

// The terms of a frame: near := P[14] / (P[10] - 1), far := P[14] / (P[10] + 1), the depth sigma
// over the far clipping range and P x V x W. False, leaving the terms as they were, when they give
// no depth range (P[10] = 1 or -1, near equal to far) or anything comes out infinite or NaN: such
// a frame must not run.
bool ComputeFrameTerms(const Ulvo::Matrix44f& projection, const Ulvo::Matrix44f& view, const Ulvo::Matrix44f& world,
                       float sigma, float farClip, FrameTerms& terms)
{
    const float* p = projection.GetData();
    // P[10] = 1 or -1 leaves near or far undefined; equal ones leave no depth range.
    if (p[10] == 1.0f || p[10] == -1.0f)
        return false;
    FrameTerms next;
    next.m_fNear = p[14] / (p[10] - 1.0f);
    next.m_fFar = p[14] / (p[10] + 1.0f);
    next.m_fSigma = sigma / farClip;
    next.m_ModelViewProjection = projection * view * world;
    if (!std::isfinite(next.m_fNear) || !std::isfinite(next.m_fFar) || next.m_fNear == next.m_fFar ||
        !std::isfinite(next.m_fSigma) || !std::isfinite(farClip))
        return false;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(next.m_ModelViewProjection[i]))
            return false;
    terms = next;
    return true;
}
} // namespace

// The shaders' encoding of the frequency components, their uniforms and texture units are listed
// in the header comments of "Content/Ombrix/Shader/CSSAO/ConvolutionBasis.glsl", "cssaomap.frag"
// and "cssao.frag".
class CSSAOFilter : public Ulvo::OpenGL::BaseFilter
{
public:
    CSSAOFilter(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        DeclareState(OcclusionFrameState, Ulvo::OpenGL::GLState::None, OcclusionPassUnits);
    }

    void CreatePorts() override
    {
        AddPort(hDepthBufferIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Depth Buffer", false)));
        AddPort(hPositionBufferIn,
                std::make_unique<TexturePort2D>(PortSettings(Receiving, "Position Buffer", false)));
        AddPort(hNormalBufferIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Normal Buffer", false)));
        AddPort(hSSAOTargetIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "SSAO Target", false)));
        AddPort(hSSAOTargetOut, std::make_unique<TexturePort2D>(PortSettings(Source, "SSAO", false)));
        AddPort(hWorldMatrix, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "World Matrix", true)));
        AddPort(hViewMatrix, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "View Matrix", false)));
        AddPort(hProjectionMatrix,
                std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "Projection Matrix", false)));
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hDepthBufferIn", hDepthBufferIn);
        serializer.Serialize("hPositionBufferIn", hPositionBufferIn);
        serializer.Serialize("hNormalBufferIn", hNormalBufferIn);
        serializer.Serialize("hSSAOTargetIn", hSSAOTargetIn);
        serializer.Serialize("hSSAOTargetOut", hSSAOTargetOut);
        serializer.Serialize("hWorldMatrix", hWorldMatrix);
        serializer.Serialize("hViewMatrix", hViewMatrix);
        serializer.Serialize("hProjectionMatrix", hProjectionMatrix);
        // Two components a layer and eight layers a draw: a stored count keeps to the pane's
        // range, so that no frame addresses more layers than the texture has.
        SerializeWithin(serializer, "iComponents", iComponents, MinimumComponents, MaximumComponents);
        serializer.Serialize("fRadius", fRadius);
        serializer.Serialize("fSigma", fSigma);
        serializer.Serialize("fFarClip", fFarClip);
        serializer.Serialize("fNormalOffset", fNormalOffset);
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        BaseFilter::Instrument(pane);
        pane.AddInfoText("This is a WIP implementation of CSSAO, an Ambient Occlusion\nmethod based on Convolution "
                         "Shadow Mapping.");
        pane.AddRangedValue("Number of frequency components (typically 16)", &iComponents, MinimumComponents,
                            MaximumComponents, 4, nullptr);
        pane.AddRangedValue("Blurring sigma (meters)", &fRadius, 0.0f, 4.0f, 0.01f, nullptr);
        pane.AddRangedValue("Depth sigma (meters)", &fSigma, 0.1f, 4.0f, 0.01f, nullptr);
        pane.AddRangedValue("Far Clipping Range (meters)", &fFarClip, 1.0f, 200.0f, 0.1f, nullptr);
        pane.AddRangedValue("Normal offset (meters)", &fNormalOffset, 0.1f, 10.0f, 0.01f, nullptr);
    }

    // A second initialisation replaces everything the first made.
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        ReleaseResources(device, context);
        Resources made;
        made.mapProgram = BuildOcclusionProgram(ShaderFolder, L"cssaomap");
        made.occlusionProgram = BuildOcclusionProgram(ShaderFolder, L"cssao");
        made.passes = OcclusionPassObjects::Make();

        // Written through its name: no texture unit's binding changes.
        const auto table = MakeCubicBSplineTable();
        made.basisTexture = OwnedTexture::Make(GL_TEXTURE_2D);
        glTextureStorage2D(made.basisTexture, 1, GL_RGB16, CubicBSplineEntries, 1);
        glTextureSubImage2D(made.basisTexture, 0, 0, 0, CubicBSplineEntries, 1, GL_RGB, GL_FLOAT, table.data());
        glTextureParameteri(made.basisTexture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(made.basisTexture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTextureParameteri(made.basisTexture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(made.basisTexture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_GL = std::move(made);
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_GL = {};
        m_LayerTexture.Reset();
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (!m_GL.mapProgram || !m_GL.occlusionProgram ||
            !HaveData(hDepthBufferIn, hPositionBufferIn, hNormalBufferIn, hSSAOTargetIn, hViewMatrix,
                      hProjectionMatrix))
            return;
        const Ulvo::Matrix44f projection = *hProjectionMatrix->GetData();
        const Ulvo::Matrix44f view = *hViewMatrix->GetData();
        const Ulvo::Matrix44f world = ValueOr(hWorldMatrix, Ulvo::Matrix44f::Identity());
        FrameTerms terms;
        if (!ComputeFrameTerms(projection, view, world, fSigma, fFarClip, terms))
            return;

        Ulvo::OpenGL::TextureObject2D* target = hSSAOTargetIn->GetData();
        BeginOcclusionFrame(RunState(), m_GL.passes);
        // Both passes read their inputs with their own parameters, whatever sampler a filter before
        // left on the units.
        glBindSamplers(0, OcclusionPassUnits, nullptr);
        const Ulvo::Vector2i size = Ulvo::OpenGL::GetImageSize2D(target->m_uiID);
        // The blur radius in pixels at unit depth.
        const float radius = fRadius * projection[0] * float(size[0]) * 0.5f;
        if (!std::isfinite(radius))
            return;
        if (m_LayerTexture == 0 || m_LayerSize[0] != size[0] || m_LayerSize[1] != size[1])
            AllocateLayers(size);
        MapPass(terms, size);
        OcclusionPass(terms, size, radius, target->m_uiID);
        hSSAOTargetOut->SetData(target, true);
    }

private:
    static constexpr int MinimumComponents = 4;
    static constexpr int MaximumComponents = 32;

    // The 16 layers at the size, RGBA in half floats (the basis values are signed), filtered
    // through their mipmap chain; any earlier layer texture goes. Bound on unit 0, which the
    // frame's scope puts back.
    void AllocateLayers(const Ulvo::Vector2i& size)
    {
        m_LayerTexture = OwnedTexture::Make();
        glBindTexture(GL_TEXTURE_2D_ARRAY, m_LayerTexture);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA16F, size[0], size[1], LayerCount, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        m_LayerSize = size;
    }

    // Attaches the count layers from the first one as colour attachments 0 on, and draws to them.
    void AttachLayers(int first, int count) const
    {
        std::vector<GLenum> drawBuffers;
        for (int i = 0; i < count; ++i)
        {
            const GLenum attachment = GL_COLOR_ATTACHMENT0 + GLenum(i);
            glFramebufferTextureLayer(GL_FRAMEBUFFER, attachment, m_LayerTexture, 0, first + i);
            drawBuffers.push_back(attachment);
        }
        glDrawBuffers(GLsizei(drawBuffers.size()), drawBuffers.data());
    }

    static void SetDepthUniforms(GLuint program, float farClip, const FrameTerms& terms, int layers)
    {
        glUniform1f(glGetUniformLocation(program, "farclip"), farClip);
        glUniform1f(glGetUniformLocation(program, "camera_near"), terms.m_fNear);
        glUniform1f(glGetUniformLocation(program, "camera_far"), terms.m_fFar);
        glUniform1i(glGetUniformLocation(program, "numlayers"), layers);
        glUniform1f(glGetUniformLocation(program, "sigma"), terms.m_fSigma);
    }

    // The basis layers of the "Depth Buffer": eight layers a draw, a second draw from layer 8
    // when there are more components than sixteen.
    void MapPass(const FrameTerms& terms, const Ulvo::Vector2i& size) const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_GL.passes.frameBuffer1);
        const int layers = std::min(iComponents / 2, LayersPerDraw);
        AttachLayers(0, layers);
        glViewport(0, 0, size[0], size[1]);
        if (!Ulvo::OpenGL::CheckFrameBufferStatus(m_GL.passes.frameBuffer1, nullptr))
            throw std::runtime_error("OpenGL::CheckFrameBufferStatus( m_uiFrameBuffer1, nullptr )");
        glUseProgram(m_GL.mapProgram);
        SetDepthUniforms(m_GL.mapProgram, fFarClip, terms, layers);
        const GLint layerOffset = glGetUniformLocation(m_GL.mapProgram, "layeroffset");
        glUniform1i(layerOffset, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, hDepthBufferIn->GetData()->m_uiID);
        m_GL.passes.DrawQuad();

        if (iComponents > 2 * LayersPerDraw)
        {
            const int more = iComponents / 2 - LayersPerDraw;
            AttachLayers(LayersPerDraw, more);
            glUniform1i(glGetUniformLocation(m_GL.mapProgram, "numlayers"), more);
            glUniform1i(layerOffset, LayersPerDraw);
            m_GL.passes.DrawQuad();
        }
    }

    // The occlusion of every texel of the target, from depth, positions and normals (units 0 to
    // 2), the layer stack with its new mipmap chain (unit 3) and the B-spline table (unit 4).
    void OcclusionPass(const FrameTerms& terms, const Ulvo::Vector2i& size, float radius, GLuint target) const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_GL.passes.frameBuffer2);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &drawBuffer);
        glViewport(0, 0, size[0], size[1]);
        if (!Ulvo::OpenGL::CheckFrameBufferStatus(m_GL.passes.frameBuffer2, nullptr))
            throw std::runtime_error("OpenGL::CheckFrameBufferStatus( m_uiFrameBuffer2, nullptr )");
        glUseProgram(m_GL.occlusionProgram);
        SetDepthUniforms(m_GL.occlusionProgram, fFarClip, terms, iComponents / 2);
        glUniform1f(glGetUniformLocation(m_GL.occlusionProgram, "radius"), radius);
        glUniform1f(glGetUniformLocation(m_GL.occlusionProgram, "normaloffset"), fNormalOffset);
        glUniformMatrix4fv(glGetUniformLocation(m_GL.occlusionProgram, "modelviewprojection"), 1, GL_FALSE,
                           terms.m_ModelViewProjection.GetData());

        const GLuint inputs[3] = {hDepthBufferIn->GetData()->m_uiID, hPositionBufferIn->GetData()->m_uiID,
                                  hNormalBufferIn->GetData()->m_uiID};
        for (GLuint unit = 0; unit < 3; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, inputs[unit]);
        }
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D_ARRAY, m_LayerTexture);
        glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, m_GL.basisTexture);

        m_GL.passes.DrawQuad();
    }

    PortHandle<TexturePort2D> hDepthBufferIn;
    PortHandle<TexturePort2D> hPositionBufferIn;
    PortHandle<TexturePort2D> hNormalBufferIn;
    PortHandle<TexturePort2D> hSSAOTargetIn;
    PortHandle<TexturePort2D> hSSAOTargetOut;
    PortHandle<Ulvo::Matrix44fPort> hWorldMatrix;
    PortHandle<Ulvo::Matrix44fPort> hViewMatrix;
    PortHandle<Ulvo::Matrix44fPort> hProjectionMatrix;
    // Made by InitResources. Framebuffer 1 is the map pass's, framebuffer 2 the occlusion pass's.
    struct Resources
    {
        OwnedProgram mapProgram; // "cssaomap"
        OwnedProgram occlusionProgram; // "cssao"
        OcclusionPassObjects passes;
        OwnedTexture basisTexture; // 256 x 1 GL_RGB16, the cubic B-spline table
    } m_GL;
    OwnedTexture m_LayerTexture; // GL_TEXTURE_2D_ARRAY of 16 layers, GL_RGBA16F, made by a frame
    Ulvo::Vector2i m_LayerSize = Ulvo::Vector2i{{0, 0}};
    int iComponents = 16;
    float fRadius = 0.6f;
    float fSigma = 0.6f;
    float fFarClip = 20.0f;
    float fNormalOffset = 1.0f;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Ombrix.CSSAOFilter", "CSSAOFilter", "WIP Convolution SSAO",
                                             "Ombrix;CSSAO;", MakeFilterFactory<CSSAOFilter>()));
} // namespace
} // namespace Ombrix

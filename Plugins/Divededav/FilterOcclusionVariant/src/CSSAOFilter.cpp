// "Ombrix.CSSAOFilter": ambient occlusion by convolution. A map pass turns the depth image into
// the Fourier basis of a depth step, two frequency components per layer of a layered texture; the
// occlusion pass blurs that stack through its mipmap chain with cubic B-spline filtering and
// reconstructs, for each visible point moved along its normal, which share of its neighbourhood
// lies in front of it. The occlusion is written into the "SSAO Target" texture, and that very
// texture is handed on as "SSAO".
#include "Plugins/Divededav/FilterOcclusionVariant/src/CubicBSplineTable.h"

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/FullScreenQuad.h"
#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace Ombrix
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::TexturePort2D;

namespace
{
// The layer texture's layers, and the most the map pass writes in one draw.
constexpr int LayerCount = 16;
constexpr int LayersPerDraw = 8;
// The texture units the passes bind (0 to 4).
constexpr GLuint PassUnits = 5;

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

// The GL state a frame changes, taken before anything is bound and put back when the frame ends,
// normally or by a throw: the active texture unit and, on units 0 to 4, the 2D and 2D array
// textures and the sampler; the program, the viewport, the read and draw framebuffers, the array
// buffer and whether attribute 0 is enabled. Both framebuffers of the filter are left without
// attachments, so that neither keeps a texture of the graph (or a replaced layer texture) alive.
class FrameState
{
public:
    FrameState(GLuint mapFrameBuffer, GLuint occlusionFrameBuffer)
        : m_uiMapFrameBuffer(mapFrameBuffer), m_uiOcclusionFrameBuffer(occlusionFrameBuffer)
    {
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_iActiveTexture);
        for (GLuint unit = 0; unit < PassUnits; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_Textures[unit]);
            glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &m_ArrayTextures[unit]);
            glGetIntegerv(GL_SAMPLER_BINDING, &m_Samplers[unit]);
        }
        // The frame binds only on units 0 to 4, starting at unit 0.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_iProgram);
        glGetIntegerv(GL_VIEWPORT, m_Viewport);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_iDrawFrameBuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_iReadFrameBuffer);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_iArrayBuffer);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &m_iAttribute0);
    }

    ~FrameState()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiMapFrameBuffer);
        for (GLenum i = 0; i < GLenum(LayersPerDraw); ++i)
            glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiOcclusionFrameBuffer);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);

        for (GLuint unit = 0; unit < PassUnits; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, GLuint(m_Textures[unit]));
            glBindTexture(GL_TEXTURE_2D_ARRAY, GLuint(m_ArrayTextures[unit]));
            glBindSampler(unit, GLuint(m_Samplers[unit]));
        }
        glActiveTexture(GLenum(m_iActiveTexture));
        glUseProgram(GLuint(m_iProgram));
        glViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(m_iDrawFrameBuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(m_iReadFrameBuffer));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(m_iArrayBuffer));
        if (m_iAttribute0)
            glEnableVertexAttribArray(0);
        else
            glDisableVertexAttribArray(0);
    }

    FrameState(const FrameState&) = delete;
    FrameState& operator=(const FrameState&) = delete;

private:
    GLuint m_uiMapFrameBuffer;
    GLuint m_uiOcclusionFrameBuffer;
    GLint m_iActiveTexture = GL_TEXTURE0;
    GLint m_Textures[PassUnits] = {};
    GLint m_ArrayTextures[PassUnits] = {};
    GLint m_Samplers[PassUnits] = {};
    GLint m_iProgram = 0;
    GLint m_Viewport[4] = {};
    GLint m_iDrawFrameBuffer = 0;
    GLint m_iReadFrameBuffer = 0;
    GLint m_iArrayBuffer = 0;
    GLint m_iAttribute0 = 0;
};

void DeleteTexture(GLuint& texture)
{
    if (texture != 0)
        glDeleteTextures(1, &texture);
    texture = 0;
}

void DeleteProgram(GLuint& program)
{
    if (program != 0)
        glDeleteProgram(program);
    program = 0;
}

void DeleteFrameBuffer(GLuint& frameBuffer)
{
    if (frameBuffer != 0)
        glDeleteFramebuffers(1, &frameBuffer);
    frameBuffer = 0;
}
} // namespace

// The shaders' encoding of the frequency components, their uniforms and texture units are listed
// in the header comments of "Content/Ombrix/Shader/CSSAO/ConvolutionBasis.glsl", "cssaomap.frag"
// and "cssao.frag".
class CSSAOFilter : public Ulvo::OpenGL::BaseFilter
{
public:
    CSSAOFilter(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name) {}
    ~CSSAOFilter() override { ReleaseResourcesOnDestruction(); }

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
        m_uiMapProgram = BuildProgram(L"cssaomap");
        m_uiOcclusionProgram = BuildProgram(L"cssao");

        m_uiQuadBuffer = Ulvo::OpenGL::MakeFullScreenQuadBuffer();
        glGenFramebuffers(1, &m_uiFrameBuffer1);
        glGenFramebuffers(1, &m_uiFrameBuffer2);

        const auto table = MakeCubicBSplineTable();
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGenTextures(1, &m_uiBasisTexture);
        glBindTexture(GL_TEXTURE_2D, m_uiBasisTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, CubicBSplineEntries, 1, 0, GL_RGB, GL_FLOAT, table.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        DeleteFrameBuffer(m_uiFrameBuffer1);
        DeleteFrameBuffer(m_uiFrameBuffer2);
        if (m_uiQuadBuffer != 0)
            glDeleteBuffers(1, &m_uiQuadBuffer);
        m_uiQuadBuffer = 0;
        DeleteProgram(m_uiMapProgram);
        DeleteProgram(m_uiOcclusionProgram);
        DeleteTexture(m_uiBasisTexture);
        DeleteTexture(m_uiLayerTexture);
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (!m_uiMapProgram || !m_uiOcclusionProgram ||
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
        {
            const FrameState found(m_uiFrameBuffer1, m_uiFrameBuffer2);
            const Ulvo::Vector2i size = Ulvo::OpenGL::GetImageSize2D(target->m_uiID);
            // The blur radius in pixels at unit depth.
            const float radius = fRadius * projection[0] * float(size[0]) * 0.5f;
            if (!std::isfinite(radius))
                return;
            if (m_uiLayerTexture == 0 || m_LayerSize[0] != size[0] || m_LayerSize[1] != size[1])
                AllocateLayers(size);
            MapPass(terms, size);
            OcclusionPass(terms, size, radius, target->m_uiID);
        }
        hSSAOTargetOut->SetData(target, true);
    }

private:
    static constexpr int MinimumComponents = 4;
    static constexpr int MaximumComponents = 32;

    static GLuint BuildProgram(const std::wstring& name)
    {
        const std::wstring stem = Ulvo::OpenGL::ShaderPath(L"Content/Ombrix/Shader/CSSAO/") + name;
        return Ulvo::OpenGL::BuildProgramFromFiles(
            {{GL_VERTEX_SHADER, stem + L".vert"}, {GL_FRAGMENT_SHADER, stem + L".frag"}});
    }

    // The 16 layers at the size, RGBA in half floats (the basis values are signed), filtered
    // through their mipmap chain; any earlier layer texture goes.
    void AllocateLayers(const Ulvo::Vector2i& size)
    {
        DeleteTexture(m_uiLayerTexture);
        glGenTextures(1, &m_uiLayerTexture);
        glBindTexture(GL_TEXTURE_2D_ARRAY, m_uiLayerTexture);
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
            glFramebufferTextureLayer(GL_FRAMEBUFFER, attachment, m_uiLayerTexture, 0, first + i);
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
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiFrameBuffer1);
        const int layers = std::min(iComponents / 2, LayersPerDraw);
        AttachLayers(0, layers);
        glViewport(0, 0, size[0], size[1]);
        if (!Ulvo::OpenGL::CheckFrameBufferStatus(m_uiFrameBuffer1, nullptr))
            throw std::runtime_error("OpenGL::CheckFrameBufferStatus( m_uiFrameBuffer1, nullptr )");
        glUseProgram(m_uiMapProgram);
        SetDepthUniforms(m_uiMapProgram, fFarClip, terms, layers);
        const GLint layerOffset = glGetUniformLocation(m_uiMapProgram, "layeroffset");
        glUniform1i(layerOffset, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, 0);
        glBindTexture(GL_TEXTURE_2D, hDepthBufferIn->GetData()->m_uiID);
        Ulvo::OpenGL::DrawFullScreenQuad(m_uiQuadBuffer);

        if (iComponents > 2 * LayersPerDraw)
        {
            const int more = iComponents / 2 - LayersPerDraw;
            AttachLayers(LayersPerDraw, more);
            glUniform1i(glGetUniformLocation(m_uiMapProgram, "numlayers"), more);
            glUniform1i(layerOffset, LayersPerDraw);
            Ulvo::OpenGL::DrawFullScreenQuad(m_uiQuadBuffer);
        }
        glDisableVertexAttribArray(0);
    }

    // The occlusion of every texel of the target, from depth, positions and normals (units 0 to
    // 2), the layer stack with its new mipmap chain (unit 3) and the B-spline table (unit 4).
    void OcclusionPass(const FrameTerms& terms, const Ulvo::Vector2i& size, float radius, GLuint target) const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiFrameBuffer2);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &drawBuffer);
        glViewport(0, 0, size[0], size[1]);
        if (!Ulvo::OpenGL::CheckFrameBufferStatus(m_uiFrameBuffer2, nullptr))
            throw std::runtime_error("OpenGL::CheckFrameBufferStatus( m_uiFrameBuffer2, nullptr )");
        glUseProgram(m_uiOcclusionProgram);
        SetDepthUniforms(m_uiOcclusionProgram, fFarClip, terms, iComponents / 2);
        glUniform1f(glGetUniformLocation(m_uiOcclusionProgram, "radius"), radius);
        glUniform1f(glGetUniformLocation(m_uiOcclusionProgram, "normaloffset"), fNormalOffset);
        glUniformMatrix4fv(glGetUniformLocation(m_uiOcclusionProgram, "modelviewprojection"), 1, GL_FALSE,
                           terms.m_ModelViewProjection.GetData());

        const GLuint inputs[3] = {hDepthBufferIn->GetData()->m_uiID, hPositionBufferIn->GetData()->m_uiID,
                                  hNormalBufferIn->GetData()->m_uiID};
        for (GLuint unit = 0; unit < 3; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindSampler(unit, 0);
            glBindTexture(GL_TEXTURE_2D, inputs[unit]);
        }
        glActiveTexture(GL_TEXTURE3);
        glBindSampler(3, 0);
        glBindTexture(GL_TEXTURE_2D_ARRAY, m_uiLayerTexture);
        glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
        glActiveTexture(GL_TEXTURE4);
        glBindSampler(4, 0);
        glBindTexture(GL_TEXTURE_2D, m_uiBasisTexture);

        Ulvo::OpenGL::DrawFullScreenQuad(m_uiQuadBuffer);
        glDisableVertexAttribArray(0);
    }

    PortHandle<TexturePort2D> hDepthBufferIn;
    PortHandle<TexturePort2D> hPositionBufferIn;
    PortHandle<TexturePort2D> hNormalBufferIn;
    PortHandle<TexturePort2D> hSSAOTargetIn;
    PortHandle<TexturePort2D> hSSAOTargetOut;
    PortHandle<Ulvo::Matrix44fPort> hWorldMatrix;
    PortHandle<Ulvo::Matrix44fPort> hViewMatrix;
    PortHandle<Ulvo::Matrix44fPort> hProjectionMatrix;
    GLuint m_uiFrameBuffer1 = 0; // the map pass's
    GLuint m_uiFrameBuffer2 = 0; // the occlusion pass's
    GLuint m_uiLayerTexture = 0; // GL_TEXTURE_2D_ARRAY of 16 layers, GL_RGBA16F
    Ulvo::Vector2i m_LayerSize = Ulvo::Vector2i{{0, 0}};
    GLuint m_uiBasisTexture = 0; // 256 x 1 GL_RGB16, the cubic B-spline table
    GLuint m_uiMapProgram = 0;       // "cssaomap"
    GLuint m_uiOcclusionProgram = 0; // "cssao"
    GLuint m_uiQuadBuffer = 0;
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

// "Ombrix.SSAO": temporal screen-space ambient occlusion. Darkens the "Color" texture in place by
// the occlusion of its depth and normal images, reusing the previous frame's occlusion where the
// previous frame saw the same surface, and hands that very texture on as "Color Out".
#include "Plugins/Divededav/FilterAmbientOcclusion/src/OcclusionFrameTerms.h"

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/FullScreenQuad.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>

namespace Ombrix
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::TexturePort2D;

namespace
{
// The texture units the passes bind (0 to 4).
constexpr GLuint PassUnits = 5;

// The GL state a frame changes, taken before its first pass and put back after its last one, so
// that the graph's next filter finds blending, samplers, textures, program, viewport and
// framebuffers as they were.
class SavedPassState
{
public:
    SavedPassState()
    {
        m_bBlend = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_BLEND_SRC_RGB, &m_BlendFunction[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &m_BlendFunction[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &m_BlendFunction[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &m_BlendFunction[3]);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_iActiveTexture);
        for (GLuint unit = 0; unit < PassUnits; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glGetIntegerv(GL_SAMPLER_BINDING, &m_Samplers[unit]);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_Textures[unit]);
        }
        glActiveTexture(GLenum(m_iActiveTexture));
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_iProgram);
        glGetIntegerv(GL_VIEWPORT, m_Viewport);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_iDrawFrameBuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_iReadFrameBuffer);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_iArrayBuffer);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &m_iAttribute0);
    }

    void Restore() const
    {
        if (m_bBlend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        glBlendFuncSeparate(GLenum(m_BlendFunction[0]), GLenum(m_BlendFunction[1]), GLenum(m_BlendFunction[2]),
                            GLenum(m_BlendFunction[3]));
        for (GLuint unit = 0; unit < PassUnits; ++unit)
        {
            glBindSampler(unit, GLuint(m_Samplers[unit]));
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, GLuint(m_Textures[unit]));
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

private:
    GLboolean m_bBlend = GL_FALSE;
    GLint m_BlendFunction[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLint m_iActiveTexture = GL_TEXTURE0;
    GLint m_Samplers[PassUnits] = {};
    GLint m_Textures[PassUnits] = {};
    GLint m_iProgram = 0;
    GLint m_Viewport[4] = {};
    GLint m_iDrawFrameBuffer = 0;
    GLint m_iReadFrameBuffer = 0;
    GLint m_iArrayBuffer = 0;
    GLint m_iAttribute0 = 0;
};

// The sized depth formats a depth history can take (it must equal the "Depth" input's format for
// the depth blit); whether the format also holds stencil.
bool IsDepthFormat(GLint format, bool& withStencil)
{
    switch (format)
    {
    case GL_DEPTH_COMPONENT16:
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH_COMPONENT32:
    case GL_DEPTH_COMPONENT32F:
        withStencil = false;
        return true;
    case GL_DEPTH24_STENCIL8:
    case GL_DEPTH32F_STENCIL8:
        withStencil = true;
        return true;
    default:
        return false;
    }
}

void DeleteTexture(GLuint& texture)
{
    if (texture != 0)
        glDeleteTextures(1, &texture);
    texture = 0;
}

// A 2D texture of one level of immutable storage; no texture unit's binding changes.
GLuint MakeWorkTexture(GLenum format, int width, int height)
{
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, format, width, height);
    return texture;
}
} // namespace

// The passes of a frame: invalidation ("Invalidation": 1 where the previous depth disagrees with
// the reprojected current one), occlusion ("SSAO": new samples blended with the reprojected
// history where the mask allows), blend ("Blend": the factor that multiplies the colour, through
// glBlendFunc(GL_DST_COLOR, GL_ZERO)), then the occlusion and the depth copied into the histories
// and the view matrix kept for the next frame's reprojection. The shaders' texture units and
// uniform locations are listed in their header comments.
class FilterAmbientOcclusion : public Ulvo::OpenGL::BaseFilter
{
public:
    FilterAmbientOcclusion(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name) {}
    ~FilterAmbientOcclusion() override { ReleaseResourcesOnDestruction(); }

    void CreatePorts() override
    {
        AddPort(hMatViewIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "View-Matrix", false)));
        AddPort(hMatProjIn,
                std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "Projection-Matrix", false)));
        AddPort(hColorIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Color", false)));
        AddPort(hDepthIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Depth", false)));
        AddPort(hNormalIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Normal", false)));
        AddPort(hColorOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Color Out", false)));
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hMatViewIn", hMatViewIn);
        serializer.Serialize("hMatProjIn", hMatProjIn);
        serializer.Serialize("hColorIn", hColorIn);
        serializer.Serialize("hDepthIn", hDepthIn);
        serializer.Serialize("hNormalIn", hNormalIn);
        serializer.Serialize("hColorOut", hColorOut);
        serializer.Serialize("bBypass", bBypass);
        serializer.Serialize("fDMax", fDMax);
        // The occlusion shader loops once per sample: a stored count keeps to the pane's range.
        SerializeWithin(serializer, "iMaxSamples", iMaxSamples, MinimumSamples, MaximumSamples);
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        BaseFilter::Instrument(pane);
        pane.AddInfoText("This is an implementation of SSAO.");
        pane.AddBool("Bypass", &bBypass, nullptr);
        pane.AddValue("Max occlusion distance", &fDMax, nullptr);
        pane.AddRangedValue("Max AO samples", &iMaxSamples, MinimumSamples, MaximumSamples, 1, nullptr);
    }

    // A second initialisation replaces everything the first made.
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        ReleaseResources(device, context);
        const wchar_t* const names[3] = {L"SSAO", L"Invalidation", L"Blend"};
        for (int i = 0; i < 3; ++i)
        {
            const std::wstring stem = Ulvo::OpenGL::ShaderPath(L"Content/Ombrix/Shader/SSAO/") + names[i];
            m_uiPrograms[i] = Ulvo::OpenGL::BuildProgramFromFiles(
                {{GL_VERTEX_SHADER, stem + L".vert"}, {GL_FRAGMENT_SHADER, stem + L".frag"}});
        }

        m_uiQuadBuffer = Ulvo::OpenGL::MakeFullScreenQuadBuffer();

        m_uiNearestSampler = MakeSampler(GL_NEAREST);
        m_uiLinearSampler = MakeSampler(GL_LINEAR);
        glGenFramebuffers(1, &m_uiWorkFrameBuffer);
        glGenFramebuffers(1, &m_uiCopyFrameBuffer);
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        for (GLuint& program : m_uiPrograms)
        {
            if (program != 0)
                glDeleteProgram(program);
            program = 0;
        }
        for (GLuint* sampler : {&m_uiNearestSampler, &m_uiLinearSampler})
        {
            if (*sampler != 0)
                glDeleteSamplers(1, sampler);
            *sampler = 0;
        }
        for (GLuint* frameBuffer : {&m_uiWorkFrameBuffer, &m_uiCopyFrameBuffer})
        {
            if (*frameBuffer != 0)
                glDeleteFramebuffers(1, frameBuffer);
            *frameBuffer = 0;
        }
        if (m_uiQuadBuffer != 0)
            glDeleteBuffers(1, &m_uiQuadBuffer);
        m_uiQuadBuffer = 0;
        ReleaseWorkTextures();
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (!m_uiPrograms[Occlusion] || !m_uiPrograms[Invalidation] || !m_uiPrograms[Blend] ||
            !HaveData(hColorIn, hMatViewIn, hMatProjIn) || (!bBypass && !HaveData(hDepthIn, hNormalIn)))
            return;
        Ulvo::OpenGL::TextureObject2D* color = hColorIn->GetData();
        GLint width = 0;
        GLint height = 0;
        glGetTextureLevelParameteriv(color->m_uiID, 0, GL_TEXTURE_WIDTH, &width);
        glGetTextureLevelParameteriv(color->m_uiID, 0, GL_TEXTURE_HEIGHT, &height);

        const Ulvo::Matrix44f view = *hMatViewIn->GetData();
        const Ulvo::Matrix44f projection = *hMatProjIn->GetData();
        OcclusionFrameTerms terms;
        // A degenerate projection, or a colour texture without an image, gives nothing to draw.
        if (!ComputeOcclusionFrameTerms(view, projection, m_PreviousView, terms) || width <= 0 || height <= 0)
            return;

        const SavedPassState found;
        const GLuint depth = bBypass ? 0 : hDepthIn->GetData()->m_uiID;
        if (m_AllocatedSize[0] != width || m_AllocatedSize[1] != height)
        {
            ReleaseWorkTextures();
            AllocateWorkTextures(width, height, depth);
        }
        else if (depth != 0)
            FollowDepthFormat(depth);

        if (!bBypass)
        {
            RunPasses(terms, color->m_uiID, depth, hNormalIn->GetData()->m_uiID, width, height);
            CopyHistories(depth, width, height);
            m_PreviousView = view;
        }
        found.Restore();
        hColorOut->SetData(color, true);
    }

private:
    static constexpr int MinimumSamples = 4;
    static constexpr int MaximumSamples = 64;
    enum Program
    {
        Occlusion,
        Invalidation,
        Blend
    };

    static GLuint MakeSampler(GLint filter)
    {
        GLuint sampler = 0;
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        return sampler;
    }

    // The four work textures at the size. The histories start as "nothing to reuse": occlusion 1
    // (unoccluded) and depth 1.0 (the far plane, which no surface matches). The depth history
    // takes the format of the "Depth" texture when one is given.
    void AllocateWorkTextures(int width, int height, GLuint depth)
    {
        if (depth != 0)
            AdoptDepthFormat(depth);
        m_uiOcclusion = MakeWorkTexture(GL_RG8, width, height);
        m_uiOcclusionHistory = MakeWorkTexture(GL_RG8, width, height);
        const float unoccluded[2] = {1.0f, 1.0f};
        glClearTexImage(m_uiOcclusionHistory, 0, GL_RG, GL_FLOAT, unoccluded);
        m_AllocatedSize = Ulvo::Vector2i{{width, height}};
        MakeDepthHistory();
        m_uiInvalidation = MakeWorkTexture(GL_R8, width, height);
    }

    void ReleaseWorkTextures()
    {
        DeleteTexture(m_uiOcclusion);
        DeleteTexture(m_uiOcclusionHistory);
        DeleteTexture(m_uiDepthHistory);
        DeleteTexture(m_uiInvalidation);
        m_AllocatedSize = Ulvo::Vector2i{{0, 0}};
    }

    // Takes the "Depth" texture's format for the depth history when it is a depth format (the
    // blit copies depth only between equal formats); true when the format changed.
    bool AdoptDepthFormat(GLuint depth)
    {
        GLint format = 0;
        glGetTextureLevelParameteriv(depth, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        bool withStencil = false;
        if (!IsDepthFormat(format, withStencil) || GLenum(format) == m_eDepthHistoryFormat)
            return false;
        m_eDepthHistoryFormat = GLenum(format);
        return true;
    }

    // A "Depth" of another format than the history's gets a new history in its format.
    void FollowDepthFormat(GLuint depth)
    {
        if (!AdoptDepthFormat(depth))
            return;
        DeleteTexture(m_uiDepthHistory);
        MakeDepthHistory();
    }

    void MakeDepthHistory()
    {
        m_uiDepthHistory = MakeWorkTexture(m_eDepthHistoryFormat, m_AllocatedSize[0], m_AllocatedSize[1]);
        bool withStencil = false;
        IsDepthFormat(GLint(m_eDepthHistoryFormat), withStencil);
        if (withStencil)
        {
            const struct
            {
                float depth;
                std::uint32_t stencil;
            } far = {1.0f, 0};
            glClearTexImage(m_uiDepthHistory, 0, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, &far);
        }
        else
        {
            const float far = 1.0f;
            glClearTexImage(m_uiDepthHistory, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
        }
    }

    void DrawQuad() const { Ulvo::OpenGL::DrawFullScreenQuad(m_uiQuadBuffer); }

    static void BindTexture(GLuint unit, GLuint texture)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
    }

    void AttachColor(GLuint texture) const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiWorkFrameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    }

    void RunPasses(const OcclusionFrameTerms& terms, GLuint color, GLuint depth, GLuint normal, int width, int height)
    {
        // Invalidation: the mask from this frame's depth (unit 0) and the depth history (unit 1).
        AttachColor(m_uiInvalidation);
        glViewport(0, 0, width, height);
        glUseProgram(m_uiPrograms[Invalidation]);
        glDisable(GL_BLEND);
        glBindSampler(0, m_uiNearestSampler);
        glBindSampler(1, m_uiNearestSampler);
        BindTexture(0, depth);
        BindTexture(1, m_uiDepthHistory);
        glUniform4fv(0, 1, terms.m_Reciprocals.GetData());
        glUniform3fv(1, 1, terms.m_DepthTerms.GetData());
        glUniformMatrix4fv(2, 1, GL_FALSE, terms.m_Reprojection.GetData());
        glUniform1f(3, fDMax);
        DrawQuad();

        // Occlusion: depth, normals, the occlusion history (filtered), the depth history and the mask.
        AttachColor(m_uiOcclusion);
        glViewport(0, 0, width, height);
        glUseProgram(m_uiPrograms[Occlusion]);
        glDisable(GL_BLEND);
        for (GLuint unit : {0u, 1u, 3u, 4u})
            glBindSampler(unit, m_uiNearestSampler);
        glBindSampler(2, m_uiLinearSampler);
        BindTexture(0, depth);
        BindTexture(1, normal);
        BindTexture(2, m_uiOcclusionHistory);
        BindTexture(3, m_uiDepthHistory);
        BindTexture(4, m_uiInvalidation);
        glUniformMatrix3fv(0, 1, GL_FALSE, terms.m_NormalMatrix.GetData());
        glUniform4fv(1, 1, terms.m_Reciprocals.GetData());
        glUniform3fv(2, 1, terms.m_DepthTerms.GetData());
        glUniformMatrix4fv(3, 1, GL_FALSE, terms.m_Reprojection.GetData());
        glUniform1f(4, fDMax);
        glUniform1i(5, iMaxSamples);
        glUniform4f(6, float(width), float(height), m_fFirstSeed, m_fSecondSeed);
        m_fFirstSeed += 3.1415927f;
        m_fSecondSeed += 2.7182817f;
        DrawQuad();
        for (GLuint unit : {4u, 3u, 2u, 1u, 0u})
            BindTexture(unit, 0);
        for (GLuint unit : {1u, 2u, 3u, 4u})
            glBindSampler(unit, 0);

        // Blend: "Color" multiplied by the blend program's factor.
        AttachColor(color);
        glUseProgram(m_uiPrograms[Blend]);
        BindTexture(0, m_uiOcclusion);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glEnable(GL_BLEND);
        DrawQuad();
        glDisable(GL_BLEND);
        BindTexture(0, 0);
        glBindSampler(0, 0);
        glDisableVertexAttribArray(0);
    }

    // This frame's occlusion and "Depth" become the next frame's histories. Nothing stays attached
    // afterwards, so that neither framebuffer keeps a texture of the graph alive.
    void CopyHistories(GLuint depth, int width, int height) const
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_uiWorkFrameBuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_uiCopyFrameBuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_uiOcclusion, 0);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_uiOcclusionHistory, 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);

        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_uiDepthHistory, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);

        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    PortHandle<Ulvo::Matrix44fPort> hMatProjIn;
    PortHandle<TexturePort2D> hColorIn;
    PortHandle<TexturePort2D> hDepthIn;
    PortHandle<TexturePort2D> hNormalIn;
    PortHandle<TexturePort2D> hColorOut;
    GLuint m_uiWorkFrameBuffer = 0; // every pass, and the blits' source
    GLuint m_uiCopyFrameBuffer = 0; // the blits' destination
    GLuint m_uiQuadBuffer = 0;
    GLuint m_uiOcclusion = 0;        // this frame's occlusion, GL_RG8
    GLuint m_uiOcclusionHistory = 0; // the last frame's, GL_RG8
    GLuint m_uiDepthHistory = 0;     // the last frame's depth, in the "Depth" input's format
    GLuint m_uiInvalidation = 0;     // this frame's mask, GL_R8
    GLuint m_uiNearestSampler = 0;
    GLuint m_uiLinearSampler = 0;
    bool bBypass = false;
    float fDMax = 4.0f;
    int iMaxSamples = 16;
    float m_fFirstSeed = 0.0f;
    float m_fSecondSeed = 0.0f;
    Ulvo::Vector2i m_AllocatedSize = Ulvo::Vector2i{{0, 0}};
    GLenum m_eDepthHistoryFormat = GL_DEPTH_COMPONENT32F;
    Ulvo::Matrix44f m_PreviousView = Ulvo::Matrix44f::Identity();
    GLuint m_uiPrograms[3] = {0, 0, 0}; // "SSAO", "Invalidation", "Blend"
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Ombrix.SSAO", "FilterAmbientOcclusionPlugin",
                                             "ScreenSpace Ambient Occlusion", "Ombrix;SSAO;",
                                             MakeFilterFactory<FilterAmbientOcclusion>()));
} // namespace
} // namespace Ombrix

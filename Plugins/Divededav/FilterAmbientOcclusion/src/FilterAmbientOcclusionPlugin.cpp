// "Ombrix.SSAO": temporal screen-space ambient occlusion. Darkens the "Color" texture in place by
// the occlusion of its depth and normal images, reusing the previous frame's occlusion where the
// previous frame saw the same surface, and hands that very texture on as "Color Out".
#include "Plugins/Divededav/FilterAmbientOcclusion/src/OcclusionFrameTerms.h"
#include "Plugins/Divededav/common/OcclusionPasses.h"

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLPortTypes.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <utility>

namespace Ombrix
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::OwnedProgram;
using Ulvo::OpenGL::OwnedSampler;
using Ulvo::OpenGL::OwnedTexture;
using Ulvo::OpenGL::TexturePort2D;

namespace
{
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

// A 2D texture of one level of immutable storage; no texture unit's binding changes.
OwnedTexture MakeWorkTexture(GLenum format, int width, int height)
{
    OwnedTexture texture = OwnedTexture::Make(GL_TEXTURE_2D);
    glTextureStorage2D(texture, 1, format, width, height);
    return texture;
}

OwnedSampler MakeSampler(GLint filter)
{
    OwnedSampler sampler = OwnedSampler::Make();
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
    return sampler;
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
    FilterAmbientOcclusion(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        DeclareState(OcclusionFrameState | Ulvo::OpenGL::GLState::Blend, Ulvo::OpenGL::GLState::None,
                     OcclusionPassUnits);
    }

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
        Resources made;
        const wchar_t* const names[3] = {L"SSAO", L"Invalidation", L"Blend"};
        for (int i = 0; i < 3; ++i)
            made.programs[i] = BuildOcclusionProgram(L"Content/Ombrix/Shader/SSAO/", names[i]);
        made.passes = OcclusionPassObjects::Make();
        made.nearestSampler = MakeSampler(GL_NEAREST);
        made.linearSampler = MakeSampler(GL_LINEAR);
        m_GL = std::move(made);
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_GL = {};
        m_Work = {};
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (!m_GL.programs[Occlusion] || !m_GL.programs[Invalidation] || !m_GL.programs[Blend] ||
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

        BeginOcclusionFrame(RunState(), m_GL.passes);
        const GLuint depth = bBypass ? 0 : hDepthIn->GetData()->m_uiID;
        if (m_Work.size[0] != width || m_Work.size[1] != height)
            AllocateWorkTextures(width, height, depth);
        else if (depth != 0)
            FollowDepthFormat(depth);

        if (!bBypass)
        {
            RunPasses(terms, color->m_uiID, depth, hNormalIn->GetData()->m_uiID, width, height);
            CopyHistories(depth, width, height);
            m_PreviousView = view;
        }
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

    // The four work textures at the size, in place of any earlier ones. The histories start as
    // "nothing to reuse": occlusion 1 (unoccluded) and depth 1.0 (the far plane, which no surface
    // matches). The depth history takes the format of the "Depth" texture when one is given.
    void AllocateWorkTextures(int width, int height, GLuint depth)
    {
        m_Work = {};
        if (depth != 0)
            AdoptDepthFormat(depth);
        m_Work.occlusion = MakeWorkTexture(GL_RG8, width, height);
        m_Work.occlusionHistory = MakeWorkTexture(GL_RG8, width, height);
        const float unoccluded[2] = {1.0f, 1.0f};
        glClearTexImage(m_Work.occlusionHistory, 0, GL_RG, GL_FLOAT, unoccluded);
        m_Work.size = Ulvo::Vector2i{{width, height}};
        MakeDepthHistory();
        m_Work.invalidation = MakeWorkTexture(GL_R8, width, height);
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
        if (AdoptDepthFormat(depth))
            MakeDepthHistory();
    }

    // A depth history at the size in the history's format, in place of any earlier one.
    void MakeDepthHistory()
    {
        m_Work.depthHistory = MakeWorkTexture(m_eDepthHistoryFormat, m_Work.size[0], m_Work.size[1]);
        bool withStencil = false;
        IsDepthFormat(GLint(m_eDepthHistoryFormat), withStencil);
        if (withStencil)
        {
            const struct
            {
                float depth;
                std::uint32_t stencil;
            } far = {1.0f, 0};
            glClearTexImage(m_Work.depthHistory, 0, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, &far);
        }
        else
        {
            const float far = 1.0f;
            glClearTexImage(m_Work.depthHistory, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
        }
    }

    static void BindTexture(GLuint unit, GLuint texture)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
    }

    void AttachColor(GLuint texture) const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_GL.passes.frameBuffer1);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    }

    void RunPasses(const OcclusionFrameTerms& terms, GLuint color, GLuint depth, GLuint normal, int width, int height)
    {
        // Invalidation: the mask from this frame's depth (unit 0) and the depth history (unit 1).
        AttachColor(m_Work.invalidation);
        glViewport(0, 0, width, height);
        glUseProgram(m_GL.programs[Invalidation]);
        glDisable(GL_BLEND);
        glBindSampler(0, m_GL.nearestSampler);
        glBindSampler(1, m_GL.nearestSampler);
        BindTexture(0, depth);
        BindTexture(1, m_Work.depthHistory);
        glUniform4fv(0, 1, terms.m_Reciprocals.GetData());
        glUniform3fv(1, 1, terms.m_DepthTerms.GetData());
        glUniformMatrix4fv(2, 1, GL_FALSE, terms.m_Reprojection.GetData());
        glUniform1f(3, fDMax);
        m_GL.passes.DrawQuad();

        // Occlusion: depth, normals, the occlusion history (filtered), the depth history and the mask.
        AttachColor(m_Work.occlusion);
        glViewport(0, 0, width, height);
        glUseProgram(m_GL.programs[Occlusion]);
        glDisable(GL_BLEND);
        for (GLuint unit : {0u, 1u, 3u, 4u})
            glBindSampler(unit, m_GL.nearestSampler);
        glBindSampler(2, m_GL.linearSampler);
        BindTexture(0, depth);
        BindTexture(1, normal);
        BindTexture(2, m_Work.occlusionHistory);
        BindTexture(3, m_Work.depthHistory);
        BindTexture(4, m_Work.invalidation);
        glUniformMatrix3fv(0, 1, GL_FALSE, terms.m_NormalMatrix.GetData());
        glUniform4fv(1, 1, terms.m_Reciprocals.GetData());
        glUniform3fv(2, 1, terms.m_DepthTerms.GetData());
        glUniformMatrix4fv(3, 1, GL_FALSE, terms.m_Reprojection.GetData());
        glUniform1f(4, fDMax);
        glUniform1i(5, iMaxSamples);
        glUniform4f(6, float(width), float(height), m_fFirstSeed, m_fSecondSeed);
        m_fFirstSeed += 3.1415927f;
        m_fSecondSeed += 2.7182817f;
        m_GL.passes.DrawQuad();

        // Blend: "Color" multiplied by the blend program's factor.
        AttachColor(color);
        glUseProgram(m_GL.programs[Blend]);
        BindTexture(0, m_Work.occlusion);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glEnable(GL_BLEND);
        m_GL.passes.DrawQuad();
    }

    // This frame's occlusion and "Depth" become the next frame's histories (the frame's scope
    // detaches them afterwards).
    void CopyHistories(GLuint depth, int width, int height) const
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_GL.passes.frameBuffer1);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_GL.passes.frameBuffer2);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Work.occlusion, 0);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Work.occlusionHistory, 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);

        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_Work.depthHistory, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }

    PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    PortHandle<Ulvo::Matrix44fPort> hMatProjIn;
    PortHandle<TexturePort2D> hColorIn;
    PortHandle<TexturePort2D> hDepthIn;
    PortHandle<TexturePort2D> hNormalIn;
    PortHandle<TexturePort2D> hColorOut;
    // Made by InitResources. Framebuffer 1 takes every pass and is the blits' source, framebuffer
    // 2 the blits' destination.
    struct Resources
    {
        OwnedProgram programs[3]; // "SSAO", "Invalidation", "Blend"
        OcclusionPassObjects passes;
        OwnedSampler nearestSampler;
        OwnedSampler linearSampler;
    } m_GL;
    // Made at the size of "Color" by the first frame of that size.
    struct WorkTextures
    {
        OwnedTexture occlusion; // this frame's occlusion, GL_RG8
        OwnedTexture occlusionHistory; // the last frame's, GL_RG8
        OwnedTexture depthHistory; // the last frame's depth, in the "Depth" input's format
        OwnedTexture invalidation; // this frame's mask, GL_R8
        Ulvo::Vector2i size = Ulvo::Vector2i{{0, 0}};
    } m_Work;
    bool bBypass = false;
    float fDMax = 4.0f;
    int iMaxSamples = 16;
    float m_fFirstSeed = 0.0f;
    float m_fSecondSeed = 0.0f;
    GLenum m_eDepthHistoryFormat = GL_DEPTH_COMPONENT32F;
    Ulvo::Matrix44f m_PreviousView = Ulvo::Matrix44f::Identity();
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Ombrix.SSAO", "FilterAmbientOcclusionPlugin",
                                             "ScreenSpace Ambient Occlusion", "Ombrix;SSAO;",
                                             MakeFilterFactory<FilterAmbientOcclusion>()));
} // namespace
} // namespace Ombrix

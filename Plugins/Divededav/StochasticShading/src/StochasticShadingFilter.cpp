// "Ombrix.StochasticShadingFilter": ports, parameters, GL resources, targets, frame capture, history
// and the decision between rendering and copying (the passes: StochasticShadingPasses.cpp).
#include "Plugins/Divededav/StochasticShading/src/StochasticShadingFilter.h"

#include "Plugins/Divededav/StochasticShading/src/MultisampleTargets.h"
#include "Plugins/Divededav/StochasticShading/src/RunStateGuard.h"

#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"
#include "GLRenderDevice/FilterKit/FullScreenQuad.h"
#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <stdexcept>

namespace Ombrix
{
using namespace Ulvo::DiveDedav;

namespace
{
const wchar_t* const ShaderFolder = L"Content/Ombrix/Shader/StochasticShading/";

// The programs' file names, in the order of the filter's Program enumeration.
const wchar_t* const ProgramNames[] = {
    L"StochasticMotion",   L"StochasticPoints",    L"StochasticPointsBack", L"StochasticPointsBackMasked",
    L"StochasticPointMask", L"StochasticPointsCS", L"StochasticPointsCSBack", L"StochasticImageBased",
    L"StochasticConvexHull", L"StochasticCombine", L"StochasticCombineMS"};

// The shader files of a program: one compute shader, or vertex, (geometry,) fragment shader.
std::vector<Ulvo::OpenGL::ShaderFile> ProgramFiles(const std::wstring& name)
{
    const std::wstring path = Ulvo::OpenGL::ShaderPath(ShaderFolder + name);
    if (name == L"StochasticPointsCS" || name == L"StochasticPointsCSBack")
        return {{GL_COMPUTE_SHADER, path + L".comp"}};
    if (name == L"StochasticConvexHull")
        return {{GL_VERTEX_SHADER, path + L".vert"},
                {GL_GEOMETRY_SHADER, path + L".geom"},
                {GL_FRAGMENT_SHADER, path + L".frag"}};
    return {{GL_VERTEX_SHADER, path + L".vert"}, {GL_FRAGMENT_SHADER, path + L".frag"}};
}

// A w by h (or 4w by 4h) target: level 0 without data, nearest filtering, clamped to the edge.
GLuint MakeTarget(GLenum internalFormat, GLenum format, GLenum type, int width, int height)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

GLuint MakeDepthTarget(GLenum depthFormat, int width, int height)
{
    switch (depthFormat)
    {
    case GL_DEPTH24_STENCIL8:
        return MakeTarget(depthFormat, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, width, height);
    case GL_DEPTH32F_STENCIL8:
        return MakeTarget(depthFormat, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, width, height);
    default:
        return MakeTarget(depthFormat, GL_DEPTH_COMPONENT, GL_FLOAT, width, height);
    }
}

void DeleteTexture(GLuint& texture)
{
    if (texture != 0)
        glDeleteTextures(1, &texture);
    texture = 0;
}

// Blits (0, 0, w, h) of framebuffer 1 to framebuffer 2 and unbinds both.
void Blit(GLuint frameBuffer1, GLuint frameBuffer2, const Ulvo::Vector2i& size, GLbitfield buffers)
{
    glViewport(0, 0, size[0], size[1]);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer1);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffer2);
    glBlitFramebuffer(0, 0, size[0], size[1], 0, 0, size[0], size[1], buffers, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}
} // namespace

StochasticShadingFilter::StochasticShadingFilter(Ulvo::Core& core, const std::string& name)
    : BaseFilter(core, name, name),
      m_vRenderModes{"Point Based", "Point Based with Mask", "Point Based CS", "Image Based", "Convex Hull Based"}
{
}

StochasticShadingFilter::~StochasticShadingFilter()
{
    ReleaseResourcesOnDestruction();
}

void StochasticShadingFilter::Serialize(Serialization::Serializer& serializer)
{
    BaseFilter::Serialize(serializer);
    serializer.Serialize("hMatViewIn", hMatViewIn);
    serializer.Serialize("hMatProjIn", hMatProjIn);
    serializer.Serialize("hIndicesIn", hIndicesIn);
    serializer.Serialize("hPositionsIn", hPositionsIn);
    serializer.Serialize("hColorIn", hColorIn);
    serializer.Serialize("hDepthIn", hDepthIn);
    serializer.Serialize("hColorTargetIn", hColorTargetIn);
    serializer.Serialize("hColorOut", hColorOut);
    serializer.Serialize("bBypass", bBypass);
    serializer.Serialize("bStillFrameMode", bStillFrameMode);
    serializer.Serialize("iRenderMode", iRenderMode);
    // Any other index runs the last mode: it is kept as that mode, so the pane shows what runs.
    if (serializer.IsReader())
        iRenderMode = TableIndexOr(iRenderMode, m_vRenderModes.size(), ConvexHullBased);
}

void StochasticShadingFilter::CreatePorts()
{
    using Ulvo::OpenGL::BufferPort;
    using Ulvo::OpenGL::TexturePort2D;
    AddPort(hMatViewIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "View-Matrix", false)));
    AddPort(hMatProjIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "Projection-Matrix", false)));
    AddPort(hIndicesIn, std::make_unique<BufferPort>(PortSettings(Receiving, "IndexBuffer", false)));
    AddPort(hPositionsIn, std::make_unique<BufferPort>(PortSettings(Receiving, "Positions", false)));
    AddPort(hColorIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Color", false)));
    AddPort(hDepthIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Depth", false)));
    AddPort(hColorTargetIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Color Target", false)));
    AddPort(hColorOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Color Out")));
}

void StochasticShadingFilter::Instrument(Ulvo::Instrumenter& instrumenter)
{
    BaseFilter::Instrument(instrumenter);
    instrumenter.AddInfoText("This is a WIP implementation of Stochastic Rasterization.");
    instrumenter.AddBool("Bypass", &bBypass, nullptr);
    instrumenter.AddBool("Still Frame Mode", &bStillFrameMode, nullptr);
    instrumenter.AddCallback("Set Frame 1", [this] { m_bFrame1Requested = true; });
    instrumenter.AddCallback("Set Frame 2", [this] { m_bFrame2Requested = true; });
    instrumenter.AddOption("Render Mode", m_vRenderModes, iRenderMode, [this](int index) { iRenderMode = index; });
}

// A second initialisation replaces what the first made; a program that fails throws the
// compiler's text, and the filter then does not run until an initialisation succeeds.
void StochasticShadingFilter::InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context)
{
    ReleaseResources(device, context);
    try
    {
        for (int program = 0; program < ProgramCount; ++program)
            m_uiPrograms[program] = Ulvo::OpenGL::BuildProgramFromFiles(ProgramFiles(ProgramNames[program]));
    }
    catch (...)
    {
        ReleaseResources(device, context); // the programs built before the one that failed
        throw;
    }

    m_uiQuadBuffer = Ulvo::OpenGL::MakeFullScreenQuadBuffer();
    glGenVertexArrays(1, &m_uiEmptyVertexArray);
    glGenFramebuffers(1, &m_uiFrameBuffer1);
    glGenFramebuffers(1, &m_uiFrameBuffer2);
    m_bResourcesMade = true;
}

void StochasticShadingFilter::ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&)
{
    m_bResourcesMade = false;
    if (m_uiQuadBuffer != 0)
        glDeleteBuffers(1, &m_uiQuadBuffer);
    if (m_uiEmptyVertexArray != 0)
        glDeleteVertexArrays(1, &m_uiEmptyVertexArray);
    for (GLuint& program : m_uiPrograms)
    {
        if (program != 0)
            glDeleteProgram(program);
        program = 0;
    }
    if (m_uiFrameBuffer1 != 0)
        glDeleteFramebuffers(1, &m_uiFrameBuffer1);
    if (m_uiFrameBuffer2 != 0)
        glDeleteFramebuffers(1, &m_uiFrameBuffer2);
    m_uiQuadBuffer = m_uiEmptyVertexArray = m_uiFrameBuffer1 = m_uiFrameBuffer2 = 0;
    ReleaseTargets();
}

void StochasticShadingFilter::Attach(GLuint frameBuffer, GLuint color, GLuint depth, GLenum target)
{
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, target, depth, 0);
}

void StochasticShadingFilter::AttachAndCheck(GLuint frameBuffer, GLuint color, GLuint depth, const char* incomplete,
                                             GLenum target)
{
    Attach(frameBuffer, color, depth, target);
    if (!Ulvo::OpenGL::CheckFrameBufferStatus(frameBuffer, nullptr))
        throw std::runtime_error(incomplete);
}

GLsizei StochasticShadingFilter::IndexCount(GLint64 bufferBytes)
{
    return bufferBytes > 0 ? static_cast<GLsizei>(bufferBytes / 4) : 0;
}

GLenum StochasticShadingFilter::SizedDepthFormatOf(GLuint texture)
{
    GLint depthBits = 0;
    GLint depthType = GL_NONE;
    GLint stencilBits = 0;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_DEPTH_SIZE, &depthBits);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_DEPTH_TYPE, &depthType);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_STENCIL_SIZE, &stencilBits);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    const bool floating = depthType == GL_FLOAT;
    if (depthBits == 0)
        return GL_DEPTH_COMPONENT32F;
    if (stencilBits > 0)
        return floating ? GL_DEPTH32F_STENCIL8 : GL_DEPTH24_STENCIL8;
    if (floating)
        return GL_DEPTH_COMPONENT32F;
    if (depthBits <= 16)
        return GL_DEPTH_COMPONENT16;
    return depthBits <= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32;
}

// In the order: the three colour and depth pairs (history, frame 1, frame 2), the motion
// textures, the mask, the accumulation colour and depth, the sample counter, and the multisample
// colour and depth targets of render mode 4. The colour targets take GL_RGBA8; the history and
// frame depths the format of "Depth", so that the blits from it succeed.
void StochasticShadingFilter::MakeTargets(int width, int height, GLenum depthFormat)
{
    const int wide = 4 * width;
    const int high = 4 * height;
    m_uiHistoryColor = MakeTarget(GL_RGBA8, GL_RGBA, GL_FLOAT, width, height);
    m_uiHistoryDepth = MakeDepthTarget(depthFormat, width, height);
    m_uiFrame1Color = MakeTarget(GL_RGBA8, GL_RGBA, GL_FLOAT, width, height);
    m_uiFrame1Depth = MakeDepthTarget(depthFormat, width, height);
    m_uiFrame2Color = MakeTarget(GL_RGBA8, GL_RGBA, GL_FLOAT, width, height);
    m_uiFrame2Depth = MakeDepthTarget(depthFormat, width, height);
    m_uiForwardMotion = MakeTarget(GL_RGB32F, GL_RGB, GL_FLOAT, width, height);
    m_uiBackwardMotion = MakeTarget(GL_RGB32F, GL_RGB, GL_FLOAT, width, height);
    m_uiMask = MakeTarget(GL_R8, GL_RED, GL_FLOAT, width, height);

    m_uiAccumulationColor = MakeTarget(GL_RGBA8, GL_RGBA, GL_FLOAT, wide, high);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_uiAccumulationDepth = MakeTarget(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT, wide, high);

    glGenTextures(1, &m_uiSampleCounter);
    glBindTexture(GL_TEXTURE_2D, m_uiSampleCounter);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_R32UI, wide, high);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    const bool coverage = ListsCoverageTextures(DriverExtensions());
    m_uiMultisampleColor = MakeMultisampleTarget(GL_RGBA8, width, height, coverage);
    m_uiMultisampleDepth = MakeMultisampleTarget(GL_DEPTH_COMPONENT24, width, height, coverage);
    m_iMultisampleSamples = SamplesOf(m_uiMultisampleColor);

    m_TargetSize = Ulvo::Vector2i{width, height};
    m_DepthFormat = depthFormat;
}

// Deletes every target and forgets the history and both captured frames.
void StochasticShadingFilter::ReleaseTargets()
{
    for (GLuint* texture : {&m_uiHistoryColor, &m_uiHistoryDepth, &m_uiFrame1Color, &m_uiFrame1Depth,
                            &m_uiFrame2Color, &m_uiFrame2Depth, &m_uiForwardMotion, &m_uiBackwardMotion, &m_uiMask,
                            &m_uiAccumulationColor, &m_uiAccumulationDepth, &m_uiSampleCounter,
                            &m_uiMultisampleColor, &m_uiMultisampleDepth})
        DeleteTexture(*texture);
    m_TargetSize = Ulvo::Vector2i{0, 0};
    m_iMultisampleSamples = 0;
    m_DepthFormat = GL_NONE;
    m_bHistoryValid = m_bFrame1Valid = m_bFrame2Valid = false;
}

// Copies "Color" and "Depth" into frame 1 when it was requested, else into frame 2 when that was,
// with the run's matrices. Both requests go, so a run that had both captures frame 1 only.
void StochasticShadingFilter::CaptureFrame(const Ulvo::Matrix44f& view, const Ulvo::Matrix44f& projection)
{
    if (!m_bFrame1Requested && !m_bFrame2Requested)
        return;
    AttachAndCheck(m_uiFrameBuffer1, hColorIn->GetData()->m_uiID, hDepthIn->GetData()->m_uiID,
                   FrameBuffer1Incomplete);
    const bool first = m_bFrame1Requested;
    AttachAndCheck(m_uiFrameBuffer2, first ? m_uiFrame1Color : m_uiFrame2Color,
                   first ? m_uiFrame1Depth : m_uiFrame2Depth, FrameBuffer2Incomplete);
    Blit(m_uiFrameBuffer1, m_uiFrameBuffer2, m_TargetSize, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (first)
    {
        m_Frame1View = view;
        m_Frame1Projection = projection;
        m_bFrame1Valid = true;
    }
    else
    {
        m_Frame2View = view;
        m_Frame2Projection = projection;
        m_bFrame2Valid = true;
    }
    m_bFrame1Requested = m_bFrame2Requested = false;
}

void StochasticShadingFilter::CopyColor()
{
    AttachAndCheck(m_uiFrameBuffer1, hColorIn->GetData()->m_uiID, 0, FrameBuffer1Incomplete);
    AttachAndCheck(m_uiFrameBuffer2, hColorTargetIn->GetData()->m_uiID, 0, FrameBuffer2Incomplete);
    Blit(m_uiFrameBuffer1, m_uiFrameBuffer2, m_TargetSize, GL_COLOR_BUFFER_BIT);
}

void StochasticShadingFilter::UpdateHistory(const Ulvo::Matrix44f& view, const Ulvo::Matrix44f& projection)
{
    AttachAndCheck(m_uiFrameBuffer1, hColorIn->GetData()->m_uiID, hDepthIn->GetData()->m_uiID,
                   FrameBuffer1Incomplete);
    AttachAndCheck(m_uiFrameBuffer2, m_uiHistoryColor, m_uiHistoryDepth, FrameBuffer2Incomplete);
    Blit(m_uiFrameBuffer1, m_uiFrameBuffer2, m_TargetSize, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_PreviousView = view;
    m_PreviousProjection = projection;
    m_bHistoryValid = true;
}

void StochasticShadingFilter::ExecuteGL(ScopeExecuter&)
{
    if (!m_bResourcesMade ||
        !HaveData(hMatViewIn, hMatProjIn, hIndicesIn, hPositionsIn, hColorIn, hDepthIn, hColorTargetIn))
        return;
    const RunStateGuard guard(m_uiFrameBuffer1, m_uiFrameBuffer2, m_uiEmptyVertexArray);

    const GLuint color = hColorIn->GetData()->m_uiID;
    const GLuint depth = hDepthIn->GetData()->m_uiID;
    const Ulvo::Vector2i size = Ulvo::OpenGL::GetImageSize2D(color);
    const GLenum depthFormat = SizedDepthFormatOf(depth);
    if (size != m_TargetSize || depthFormat != m_DepthFormat)
    {
        ReleaseTargets();
        MakeTargets(size[0], size[1], depthFormat);
    }

    const Ulvo::Matrix44f view = *hMatViewIn->GetData();
    const Ulvo::Matrix44f projection = *hMatProjIn->GetData();
    CaptureFrame(view, projection);

    const bool render = !bBypass && (bStillFrameMode ? m_bFrame1Valid && m_bFrame2Valid : m_bHistoryValid);
    if (render)
    {
        const Frame a = bStillFrameMode
                            ? Frame{m_uiFrame1Color, m_uiFrame1Depth, m_Frame1Projection * m_Frame1View}
                            : Frame{m_uiHistoryColor, m_uiHistoryDepth, m_PreviousProjection * m_PreviousView};
        const Frame b = bStillFrameMode ? Frame{m_uiFrame2Color, m_uiFrame2Depth, m_Frame2Projection * m_Frame2View}
                                        : Frame{color, depth, projection * view};
        RenderPasses(a, b);
    }
    else
        CopyColor();

    if (!bStillFrameMode)
        UpdateHistory(view, projection);
    hColorOut->SetData(hColorTargetIn->GetData(), true);
}

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Ombrix.StochasticShadingFilter", "StochasticShadingFilter",
                                             "Stochastic Rasterizer", "Ombrix;Stochastic;",
                                             MakeFilterFactory<StochasticShadingFilter>()));
} // namespace
} // namespace Ombrix

// "Ombrix.StochasticShadingFilter": ports, parameters, GL resources, targets, frame capture, history
// and the decision between rendering and copying (the passes: StochasticShadingPasses.cpp).
#include "Plugins/Divededav/StochasticShading/src/StochasticShadingFilter.h"

#include "Plugins/Divededav/StochasticShading/src/MultisampleTargets.h"

#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"
#include "GLRenderDevice/FilterKit/FullScreenQuad.h"
#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <stdexcept>
#include <utility>

namespace Ombrix
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::GLState;
using Ulvo::OpenGL::OwnedTexture;

namespace
{
// The texture units the passes bind.
constexpr GLuint PassUnits = 8;
const wchar_t* const ShaderFolder = L"Content/Ombrix/Shader/StochasticShading/";

// The programs' file names, in the order of the filter's Program enumeration.
const wchar_t* const ProgramNames[] = {
    L"StochasticMotion", L"StochasticPoints", L"StochasticPointsBack", L"StochasticPointsBackMasked",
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

// A w by h (or 4w by 4h) target: level 0 without data, nearest filtering, clamped to the edge;
// bound to GL_TEXTURE_2D of the active unit.
OwnedTexture MakeTarget(GLenum internalFormat, GLenum format, GLenum type, int width, int height)
{
    OwnedTexture texture = OwnedTexture::Make();
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

OwnedTexture MakeDepthTarget(GLenum depthFormat, int width, int height)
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

// Blits (0, 0, w, h) of framebuffer 1 to framebuffer 2.
void Blit(GLuint frameBuffer1, GLuint frameBuffer2, const Ulvo::Vector2i& size, GLbitfield buffers)
{
    glViewport(0, 0, size[0], size[1]);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer1);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffer2);
    glBlitFramebuffer(0, 0, size[0], size[1], 0, 0, size[0], size[1], buffers, GL_NEAREST);
}
} // namespace

StochasticShadingFilter::StochasticShadingFilter(Ulvo::Core& core, const std::string& name)
    : BaseFilter(core, name, name),
      m_vRenderModes{"Point Based", "Point Based with Mask", "Point Based CS", "Image Based", "Convex Hull Based"}
{
    // A run puts back what it found, also when it throws: the depth test, function and mask, the
    // clear values, the viewport, the point size, multisampling and sample shading, the program,
    // the vertex array, the array buffer, the read and draw framebuffers, the image units 6 and 7
    // (the compute mode's accumulation colour and sample counter), the active texture unit and,
    // on units 0 to 7, the textures and samplers.
    DeclareState(GLState::Depth | GLState::ClearValues | GLState::Viewport | GLState::Points | GLState::Multisample |
                     GLState::Program | GLState::VertexArray | GLState::ArrayBuffer | GLState::FrameBuffers |
                     GLState::ImageUnits | GLState::Textures,
                 GLState::None, PassUnits, {6, 7});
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
    Resources made;
    for (int program = 0; program < ProgramCount; ++program)
        made.programs[program] =
            Ulvo::OpenGL::OwnedProgram(Ulvo::OpenGL::BuildProgramFromFiles(ProgramFiles(ProgramNames[program])));
    made.quadBuffer = Ulvo::OpenGL::OwnedBuffer(Ulvo::OpenGL::MakeFullScreenQuadBuffer());
    made.emptyVertexArray = Ulvo::OpenGL::OwnedVertexArray::Make();
    made.frameBuffer1 = Ulvo::OpenGL::OwnedFrameBuffer::Make();
    made.frameBuffer2 = Ulvo::OpenGL::OwnedFrameBuffer::Make();
    m_GL = std::move(made);
}

void StochasticShadingFilter::ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&)
{
    m_GL = {};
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
    // Read through the name, so no binding changes; 0, or a name never bound, has no image.
    if (texture != 0 && glIsTexture(texture))
    {
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_DEPTH_SIZE, &depthBits);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_DEPTH_TYPE, &depthType);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_STENCIL_SIZE, &stencilBits);
    }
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
    m_Targets.historyColor = MakeTarget(GL_RGBA8, GL_RGBA, GL_FLOAT, width, height);
    m_Targets.historyDepth = MakeDepthTarget(depthFormat, width, height);
    m_Targets.frame1Color = MakeTarget(GL_RGBA8, GL_RGBA, GL_FLOAT, width, height);
    m_Targets.frame1Depth = MakeDepthTarget(depthFormat, width, height);
    m_Targets.frame2Color = MakeTarget(GL_RGBA8, GL_RGBA, GL_FLOAT, width, height);
    m_Targets.frame2Depth = MakeDepthTarget(depthFormat, width, height);
    m_Targets.forwardMotion = MakeTarget(GL_RGB32F, GL_RGB, GL_FLOAT, width, height);
    m_Targets.backwardMotion = MakeTarget(GL_RGB32F, GL_RGB, GL_FLOAT, width, height);
    m_Targets.mask = MakeTarget(GL_R8, GL_RED, GL_FLOAT, width, height);

    m_Targets.accumulationColor = MakeTarget(GL_RGBA8, GL_RGBA, GL_FLOAT, wide, high);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_Targets.accumulationDepth = MakeTarget(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT, wide, high);

    m_Targets.sampleCounter = OwnedTexture::Make();
    glBindTexture(GL_TEXTURE_2D, m_Targets.sampleCounter);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_R32UI, wide, high);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const bool coverage = ListsCoverageTextures(DriverExtensions());
    m_Targets.multisampleColor = MakeMultisampleTarget(GL_RGBA8, width, height, coverage);
    m_Targets.multisampleDepth = MakeMultisampleTarget(GL_DEPTH_COMPONENT24, width, height, coverage);
    m_Targets.multisampleSamples = SamplesOf(m_Targets.multisampleColor);

    m_Targets.size = Ulvo::Vector2i{width, height};
    m_Targets.depthFormat = depthFormat;
}

// Deletes every target and forgets the history and both captured frames.
void StochasticShadingFilter::ReleaseTargets()
{
    m_Targets = {};
    m_bHistoryValid = m_bFrame1Valid = m_bFrame2Valid = false;
}

// Copies "Color" and "Depth" into frame 1 when it was requested, else into frame 2 when that was,
// with the run's matrices. Both requests go, so a run that had both captures frame 1 only.
void StochasticShadingFilter::CaptureFrame(const Ulvo::Matrix44f& view, const Ulvo::Matrix44f& projection)
{
    if (!m_bFrame1Requested && !m_bFrame2Requested)
        return;
    AttachAndCheck(m_GL.frameBuffer1, hColorIn->GetData()->m_uiID, hDepthIn->GetData()->m_uiID,
                   FrameBuffer1Incomplete);
    const bool first = m_bFrame1Requested;
    AttachAndCheck(m_GL.frameBuffer2, first ? m_Targets.frame1Color : m_Targets.frame2Color,
                   first ? m_Targets.frame1Depth : m_Targets.frame2Depth, FrameBuffer2Incomplete);
    Blit(m_GL.frameBuffer1, m_GL.frameBuffer2, m_Targets.size, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
    AttachAndCheck(m_GL.frameBuffer1, hColorIn->GetData()->m_uiID, 0, FrameBuffer1Incomplete);
    AttachAndCheck(m_GL.frameBuffer2, hColorTargetIn->GetData()->m_uiID, 0, FrameBuffer2Incomplete);
    Blit(m_GL.frameBuffer1, m_GL.frameBuffer2, m_Targets.size, GL_COLOR_BUFFER_BIT);
}

void StochasticShadingFilter::UpdateHistory(const Ulvo::Matrix44f& view, const Ulvo::Matrix44f& projection)
{
    AttachAndCheck(m_GL.frameBuffer1, hColorIn->GetData()->m_uiID, hDepthIn->GetData()->m_uiID,
                   FrameBuffer1Incomplete);
    AttachAndCheck(m_GL.frameBuffer2, m_Targets.historyColor, m_Targets.historyDepth, FrameBuffer2Incomplete);
    Blit(m_GL.frameBuffer1, m_GL.frameBuffer2, m_Targets.size, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_PreviousView = view;
    m_PreviousProjection = projection;
    m_bHistoryValid = true;
}

void StochasticShadingFilter::ExecuteGL(ScopeExecuter&)
{
    // The resources are made all at once: one of them stands for all.
    if (m_GL.frameBuffer2 == 0 ||
        !HaveData(hMatViewIn, hMatProjIn, hIndicesIn, hPositionsIn, hColorIn, hDepthIn, hColorTargetIn))
        return;
    // Both framebuffers are left without attachments (they keep no target or input alive), however
    // the run ends; the base empties the filter's vertex array.
    Ulvo::OpenGL::GLStateScope& found = RunState();
    found.DetachAtEnd(m_GL.frameBuffer1);
    found.DetachAtEnd(m_GL.frameBuffer2);
    // Every pass reads its textures with their own parameters.
    glBindSamplers(0, PassUnits, nullptr);

    const GLuint color = hColorIn->GetData()->m_uiID;
    const GLuint depth = hDepthIn->GetData()->m_uiID;
    const Ulvo::Vector2i size = Ulvo::OpenGL::GetImageSize2D(color);
    const GLenum depthFormat = SizedDepthFormatOf(depth);
    if (size != m_Targets.size || depthFormat != m_Targets.depthFormat)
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
        const Frame a =
            bStillFrameMode
                ? Frame{m_Targets.frame1Color, m_Targets.frame1Depth, m_Frame1Projection * m_Frame1View}
                : Frame{m_Targets.historyColor, m_Targets.historyDepth, m_PreviousProjection * m_PreviousView};
        const Frame b = bStillFrameMode
                            ? Frame{m_Targets.frame2Color, m_Targets.frame2Depth, m_Frame2Projection * m_Frame2View}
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

// The OpenGL context on X11 and GLX.
#include "GLRenderDevice/Device/ContextGLX.h"

#include "DiveDedav/Exceptions.h"
#include "Engine/RenderWindow.h"
#include "GLRenderDevice/Device/ContextSetup.h"
#include "GLRenderDevice/Device/DebugLogGL.h"

#include <GL/glew.h>

#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
// The never-mapped window on which the context is made and activated; it goes with
// the record.
struct ContextGLX::HiddenWindow
{
    explicit HiddenWindow(Platform::NativeWindow window) : m_Window(window) {}
    ~HiddenWindow() { Platform::DestroyNativeWindow(m_Window); }
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    Platform::NativeWindow m_Window;
};

namespace
{
const int HiddenWindowSize = 16;

// The message followed by the X error text recorded since the last one was taken.
[[noreturn]] void ThrowX11Error(const std::string& message)
{
    throw ExceptionRenderer(message + " X11 Error: " + Platform::TakeLastXError());
}

// A GL context that is deleted when it goes, unless it was handed on.
class OwnedGLContext
{
public:
    explicit OwnedGLContext(Platform::GLContextHandle context = nullptr) : m_hContext(context) {}
    ~OwnedGLContext() { Platform::DestroyContext(m_hContext); }
    OwnedGLContext(const OwnedGLContext&) = delete;
    OwnedGLContext& operator=(const OwnedGLContext&) = delete;

    Platform::GLContextHandle Get() const { return m_hContext; }
    Platform::GLContextHandle Release()
    {
        Platform::GLContextHandle context = m_hContext;
        m_hContext = nullptr;
        return context;
    }
    void Reset(Platform::GLContextHandle context = nullptr)
    {
        Platform::DestroyContext(m_hContext);
        m_hContext = context;
    }

private:
    Platform::GLContextHandle m_hContext;
};

// The text of a failed attribute-based creation. GLX reports an unsupported version as
// BadMatch (Mesa: GLXBadFBConfig) and an unknown profile as GLXBadProfileARB.
std::string AttributeCreationFailure(const std::string& xError)
{
    std::string detail = xError;
    if (xError.find("GLXBadProfileARB") != std::string::npos)
        detail = "Invalid OpenGL Profile.";
    else if (xError.find("BadMatch") != std::string::npos || xError.find("GLXBadFBConfig") != std::string::npos)
        detail = "Invalid OpenGL Version.";
    return "Context creation failed: " + detail + "\n" + " X11 Error: " + xError;
}
} // namespace

ContextGLX::ContextGLX(const std::string& name, Context* sharedContext) : Context(name, sharedContext) {}

ContextGLX::~ContextGLX()
{
    // The GL context goes first, then the window it was made on.
    Platform::DestroyContext(m_hGLContext);
    m_hGLContext = nullptr;
    m_pHiddenWindow.reset();
}

Platform::NativeWindow ContextGLX::GetHiddenWindow() const
{
    return m_pHiddenWindow ? m_pHiddenWindow->m_Window : 0;
}

int ContextGLX::ScoreFrameBufferConfig(const Platform::FrameBufferConfig& config, const ContextDescription& options)
{
    // Colour-index configurations and those that cannot draw to a window cannot serve.
    if (!config.rgba || !config.drawToWindow)
        return -1;
    // GLX marks a software fallback as GLX_SLOW_CONFIG: such a configuration is the
    // software format, every other one the installable client driver's. GLX knows no
    // mini client driver, so none is skipped for being one.
    const bool icd = !config.slowCaveat;
    const bool software = config.slowCaveat;
    int score = 0;
    if ((options.m_bIsHardwareAccelerated && icd) || (!options.m_bIsHardwareAccelerated && software))
        score += 16384;
    if (icd)
        score += 16384 + 16384;
    if (config.doubleBuffer == options.m_bIsDoubleBuffered)
        score += 8192;
    if (options.m_iDepthBufferBits == -1 || (config.colorBits > 0 && config.depthBits > 0))
        score += 4096;
    if (config.depthBits == options.m_iDepthBufferBits)
        score += 4096;
    if (config.depthBits == 32)
        score += 8192;
    else if (config.depthBits == 24)
        score += 4096;
    if (config.colorBits == 32)
        score += 16;
    else if (config.colorBits == 16)
        score += 8;
    if (config.colorBits == options.m_iFrameBufferBits)
        score += 8;
    if (config.stereo == options.m_bIsStereo)
        score += 1;
    if (config.drawToPixmap)
        score += 1;
    return score;
}

int ContextGLX::ChooseFrameBufferConfig(const std::vector<Platform::FrameBufferConfig>& configs,
                                        const ContextDescription& options)
{
    int best = -1;
    int bestScore = 0;
    for (const Platform::FrameBufferConfig& config : configs)
    {
        const int score = ScoreFrameBufferConfig(config, options);
        if (score > bestScore)
        {
            bestScore = score;
            best = config.index;
        }
    }
    return best;
}

std::unique_ptr<GFX::ContextOptions> ContextGLX::CreateOptions()
{
    return std::make_unique<ContextDescription>();
}

void ContextGLX::Create(const GFX::ContextOptions* options)
{
    const ContextDescription defaults;
    const ContextDescription* description = &ReadContextOptions(options, defaults);
    // Errors of earlier calls are not this creation's.
    Platform::TakeLastXError();

    Platform::GLContextHandle share = nullptr;
    if (m_pSharedContext)
    {
        const ContextGLX* shared = dynamic_cast<const ContextGLX*>(m_pSharedContext);
        share = shared ? shared->m_hGLContext : nullptr;
        if (!share)
            ThrowX11Error("Failed to share context.\n");
    }

    // The window must carry the configuration's visual, so the choice comes first.
    const int configIndex = Platform::HasDisplay()
                                ? ChooseFrameBufferConfig(Platform::GetFrameBufferConfigs(), *description)
                                : -1;
    if (configIndex < 0)
        ThrowX11Error("Failed to describe pixel format for OpenGL.");
    const Platform::NativeWindow window = Platform::CreateHiddenWindow(configIndex, HiddenWindowSize, HiddenWindowSize);
    if (!window)
        ThrowX11Error("Failed to create fake window for OpenGLContext_Win32.");
    auto hiddenWindow = std::make_unique<HiddenWindow>(window);

    if (!Platform::MakeCurrent(0, nullptr))
        ThrowX11Error("Failed to reset current context for OpenGL.");
    OwnedGLContext firstContext(Platform::CreateLegacyContext(configIndex, share));
    if (!firstContext.Get())
        ThrowX11Error("Failed to create context for OpenGL.");
    if (!Platform::MakeCurrent(window, firstContext.Get()))
        ThrowX11Error("Failed to activate context for OpenGL.");

    GLint major = -1;
    GLint minor = -1;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);

    OwnedGLContext glContext;
    ContextDescription stored = *description;
    if (Platform::HasContextAttributesEntryPoint())
    {
        std::vector<int> attributes = description->m_vAttributes;
        // GLX makes a core-profile context when no profile is named; the options' default
        // is the compatibility profile, which fixed-function and attribute-less draws need.
        if (!HasAttribute(attributes, ContextProfileMask))
            attributes.insert(attributes.end(), {ContextProfileMask, ContextCompatibilityProfileBit});
        attributes.insert(attributes.end(),
                          {ContextMajorVersion, description->m_iMajorVersion == -1 ? major : description->m_iMajorVersion,
                           ContextMinorVersion, description->m_iMinorVersion == -1 ? minor : description->m_iMinorVersion,
                           0});
        glContext.Reset(Platform::CreateContextWithAttributes(configIndex, share, attributes));
        if (!glContext.Get())
            throw ExceptionRenderer(AttributeCreationFailure(Platform::TakeLastXError()));
        if (!Platform::MakeCurrent(window, glContext.Get()))
            ThrowX11Error("Failed to activate most advanced OpenGL context.");
        firstContext.Reset();
    }
    else
    {
        glContext.Reset(firstContext.Release());
        stored.m_vAttributes.clear();
        DebugLog& log = GetDebugLog();
        if (log.IsEnabled())
            log << "Could not create extended context\n";
    }
    stored.m_iMajorVersion = major;
    stored.m_iMinorVersion = minor;

    // Store the new context; what an earlier Create made goes, its GL context before
    // its window.
    OwnedGLContext previousContext(m_hGLContext);
    std::unique_ptr<HiddenWindow> previousWindow = std::move(m_pHiddenWindow);
    m_hGLContext = glContext.Release();
    m_pHiddenWindow = std::move(hiddenWindow);
    m_Description = stored;
    m_iPixelFormatIndex = configIndex;
    previousContext.Reset();
    previousWindow.reset();
    if (Platform::GetCurrentContext() != m_hGLContext && !Platform::MakeCurrent(window, m_hGLContext))
        ThrowX11Error("Failed to activate most advanced OpenGL context.");

    // GLEW comes before debug output here: the extension list that decides the debug
    // path is read through GLEW's glGetStringi.
    InitializeContextGL(WindowSystem::GLX);
    Platform::SetSwapIntervalOfCurrentDrawable(0);
    if (WantsDebugOutput(m_Description.m_vAttributes))
        EnableDebugOutput();
}

void ContextGLX::RegisterWindow(GFX::RenderWindow& window)
{
    if (m_iPixelFormatIndex < 0 || !window.GetWindowHandle() || !window.SetFrameBufferConfig(m_iPixelFormatIndex))
        ThrowX11Error("RegisterWindow failed to set PixelFormat!");
}

void ContextGLX::UnregisterWindow(GFX::RenderWindow& /*window*/) {}

void ContextGLX::Activate()
{
    if (m_pHiddenWindow)
    {
        if (!Platform::MakeCurrent(m_pHiddenWindow->m_Window, m_hGLContext))
            ThrowX11Error("Failed to activate Context");
        return;
    }
    // Never created: there is nothing to make current, so the current context is released.
    if (!Platform::MakeCurrent(0, nullptr))
        ThrowX11Error("Failed to Activate Context.");
}

void ContextGLX::Activate(GFX::RenderWindow& window)
{
    if (!window.GetWindowHandle() || !Platform::MakeCurrent(window.GetWindowHandle(), m_hGLContext))
        ThrowX11Error("Failed to activate context using RenderWindow!");
}

bool ContextGLX::IsCurrent() const
{
    return m_hGLContext != nullptr && Platform::GetCurrentContext() == m_hGLContext;
}

void ContextGLX::SwapBuffers(GFX::RenderWindow& window)
{
    if (!window.GetWindowHandle())
        ThrowX11Error("Failed to swap Buffers!");
    Platform::SwapBuffers(window.GetWindowHandle());
}

std::vector<std::pair<std::wstring, std::wstring>> ContextGLX::GetDescription()
{
    Activate();
    if (!m_pHiddenWindow || m_iPixelFormatIndex < 0 ||
        m_iPixelFormatIndex >= static_cast<int>(Platform::GetFrameBufferConfigs().size()))
        ThrowX11Error("Failed to retrieve PixelFormatDescriptor.");
    const Platform::FrameBufferConfig& config = Platform::GetFrameBufferConfigs()[m_iPixelFormatIndex];

    DescriptionRows rows = DescribeCurrentContext(GetNameOfClass());
    // The configuration's caveat stands for the pixel format's driver kind: a slow
    // configuration is software rendering, every other one the client driver's.
    const bool software = config.slowCaveat;
    rows.emplace_back(L"Color Bits", std::to_wstring(config.colorBits));
    rows.emplace_back(L"Depth Bits", std::to_wstring(config.depthBits));
    rows.emplace_back(L"Stencil Bits", std::to_wstring(config.stencilBits));
    rows.emplace_back(L"PixelFormatIndex", std::to_wstring(m_iPixelFormatIndex));
    rows.emplace_back(L"Double Buffered", TruthText(config.doubleBuffer));
    rows.emplace_back(L"Stereo Context", TruthText(config.stereo));
    rows.emplace_back(L"Hardware Accelerated", TruthText(!software));
    rows.emplace_back(L"Software Rendering", TruthText(software));
    rows.emplace_back(L"Mini Client Driver", TruthText(false));
    rows.emplace_back(L"Installable Client Driver", TruthText(!software));
    rows.emplace_back(L"Palletted", TruthText(!config.rgba));
    rows.emplace_back(L"Draw to Bitmap", TruthText(config.drawToPixmap));
    rows.emplace_back(L"Draw to Window", TruthText(config.drawToWindow));
    return rows;
}
} // namespace OpenGL
} // namespace Ulvo

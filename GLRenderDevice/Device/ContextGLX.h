// The OpenGL context on X11 and GLX: hidden window, frame-buffer configuration choice,
// versioned creation, debug output and activation on its window or on render windows.
#pragma once

#include "GLRenderDevice/Device/Context.h"
#include "Platform/X11GL.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// The only context class the library makes. Create makes a never-mapped window with the
// chosen configuration's visual, a first legacy context to learn the version, then the
// final context from the attribute list; the shared context is given at creation, since
// GLX shares objects only then.
class ContextGLX : public Context
{
public:
    ContextGLX(const std::string& name, Context* sharedContext);
    // Deletes the GL context, then destroys the hidden window.
    ~ContextGLX() override;

    // Makes this context current, then describes it in 21 rows (20 below OpenGL 3.2).
    std::vector<std::pair<std::wstring, std::wstring>> GetDescription() override;
    // A new description holding the defaults, owned by the caller.
    std::unique_ptr<GFX::ContextOptions> CreateOptions() override;
    // Null stands for the defaults; other options than a ContextDescription are refused.
    void Create(const GFX::ContextOptions* options) override;
    // Gives the window's native part this context's configuration (the window re-makes
    // it with that visual when it had another one).
    void RegisterWindow(GFX::RenderWindow& window) override;
    void UnregisterWindow(GFX::RenderWindow& window) override;
    // On the hidden window; a context that was never created releases the current one.
    void Activate() override;
    void Activate(GFX::RenderWindow& window) override;
    void SwapBuffers(GFX::RenderWindow& window) override;
    bool IsCurrent() const override;

    // The configuration chosen for the hidden window; -1 before Create.
    int GetPixelFormatIndex() const { return m_iPixelFormatIndex; }
    Platform::GLContextHandle GetGLContext() const { return m_hGLContext; }
    Platform::NativeWindow GetHiddenWindow() const;

    // The score of one configuration for the options, or -1 when it cannot serve.
    static int ScoreFrameBufferConfig(const Platform::FrameBufferConfig& config, const ContextDescription& options);
    // The index of the best-scoring configuration (the earlier one on a tie), or -1 when
    // none scores above 0.
    static int ChooseFrameBufferConfig(const std::vector<Platform::FrameBufferConfig>& configs,
                                       const ContextDescription& options);

private:
    struct HiddenWindow;

    int m_iPixelFormatIndex = -1;
    std::unique_ptr<HiddenWindow> m_pHiddenWindow;
    Platform::GLContextHandle m_hGLContext = nullptr;
};
} // namespace OpenGL
} // namespace Ulvo

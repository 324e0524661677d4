// The command-line run's render windows, which nothing shows, and the pictures read from them.
#pragma once

#include "Editor/Render/Pictures.h"
#include "Engine/RenderWindow.h"
#include "Platform/X11GL.h"

#include <memory>
#include <optional>
#include <vector>

namespace UlvoRender
{
// A render window on a native window that is never mapped: the window handler paints it as the
// editor's window is painted, at the size its description gives. Redraw paints it at once.
class HiddenRenderWindow : public Ulvo::GFX::RenderWindow
{
public:
    // Throws Ulvo::ExceptionApplication "Failed to create X11 window" when the native window
    // cannot be made.
    explicit HiddenRenderWindow(const Ulvo::GFX::RenderWindowDesc& desc);
    ~HiddenRenderWindow() override;

    // Observers are told and the handler goes, then the native window; the object stays with
    // its maker until the run ends.
    void Destroy() override;
    // The handler paints the window now; what it throws passes on.
    void Redraw() override;
};

// The render-window manager's creator of the run: it makes hidden windows and keeps them until
// it goes, which must be after the device configuration let go of them.
class HiddenWindowMaker
{
public:
    Ulvo::GFX::RenderWindow* Create(const Ulvo::GFX::RenderWindowDesc& desc);

private:
    std::vector<std::unique_ptr<HiddenRenderWindow>> m_Windows;
};

// Reads what a window's handler paints: the back buffer just before the handler shows it, or,
// for a context without a back buffer, the front buffer after the handler painted.
class PictureCapture
{
public:
    PictureCapture();
    ~PictureCapture();
    PictureCapture(const PictureCapture&) = delete;
    PictureCapture& operator=(const PictureCapture&) = delete;

    // Paints the window through its handler and returns the picture; nothing when the window has
    // no handler or the handler painted nothing. What the handler throws passes on.
    std::optional<Picture> Capture(Ulvo::GFX::RenderWindow& window);

private:
    Ulvo::Platform::NativeWindow m_Painting = 0;
    std::optional<Picture> m_Picture;
    Ulvo::Platform::SwapObserver m_Previous;
};
} // namespace UlvoRender

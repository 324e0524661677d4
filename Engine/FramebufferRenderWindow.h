// A render window without a native window: its handler draws into a framebuffer that the render
// device makes for it, and its picture is read from there.
#pragma once

#include "DiveDedav/VectorT.h"
#include "Engine/RenderWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Ulvo
{
namespace GFX
{
// A window's picture: 8-bit red, green and blue per pixel, rows from the top.
struct RenderWindowPicture
{
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::vector<std::uint8_t> m_Rgb;
};

// What a framebuffer window is drawn into: made by the context that registers the window, of the
// window's size, and destroyed by the render device's own code (its virtual destructor).
class RenderTarget
{
public:
    virtual ~RenderTarget() = default;
    // The picture drawn into the target so far.
    virtual RenderWindowPicture ReadPicture() = 0;
};

// The render window of a run without a display: no native window and nothing to show or move. A
// context that can draw into it (one made through EGL) gives it its target when the window is
// registered with it, with the colour, depth and stencil formats of the context's options, and
// draws into that target where it would draw into a native window's default framebuffer.
class FramebufferRenderWindow : public RenderWindow
{
public:
    // Of the description's size.
    explicit FramebufferRenderWindow(const RenderWindowDesc& desc);
    // Of the given size, which replaces the description's.
    FramebufferRenderWindow(const RenderWindowDesc& desc, const VectorT<int, 2>& size);
    ~FramebufferRenderWindow() override;

    // There is nothing to show.
    void Show(bool) override {}
    // Observers are told and the handler goes, then the target.
    void Destroy() override;
    // The handler paints the window now; what it throws passes on.
    void Redraw() override;

    RenderTarget* GetTarget() const { return m_pTarget.get(); }
    // Takes the target over; a target held before is destroyed.
    void SetTarget(std::unique_ptr<RenderTarget> target);
    // The picture drawn so far. Throws std::runtime_error when the window has no target (no context
    // registered it).
    RenderWindowPicture ReadPicture();

private:
    std::unique_ptr<RenderTarget> m_pTarget;
};
} // namespace GFX
} // namespace Ulvo

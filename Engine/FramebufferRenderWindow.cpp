// The render window drawn into a framebuffer.
#include "Engine/FramebufferRenderWindow.h"

#include <stdexcept>

namespace Ulvo
{
namespace GFX
{
namespace
{
// Lets a window handler draw without a native window. Redraw calls the handler directly, SetTarget
// hands over the surface, and ReadPicture reads from it, so a target must be set before a picture
// is asked for.
RenderWindowDesc Sized(RenderWindowDesc desc, const VectorT<int, 2>& size)
{
    desc.Size = size;
    return desc;
}
} // namespace

FramebufferRenderWindow::FramebufferRenderWindow(const RenderWindowDesc& desc) : RenderWindow(desc) {}

FramebufferRenderWindow::FramebufferRenderWindow(const RenderWindowDesc& desc, const VectorT<int, 2>& size)
    : RenderWindow(Sized(desc, size))
{
}

FramebufferRenderWindow::~FramebufferRenderWindow()
{
    // Named with its class because virtual dispatch inside a destructor stops at this class
    // anyway.
    FramebufferRenderWindow::Destroy();
}

void FramebufferRenderWindow::Destroy()
{
    // The base goes first, so the target still exists while the handler is taken down.
    RenderWindow::Destroy();
    m_pTarget.reset();
}

void FramebufferRenderWindow::Redraw()
{
    if (RenderWindowHandler* handler = GetWindowHandler())
        handler->Render();
}

void FramebufferRenderWindow::SetTarget(std::unique_ptr<RenderTarget> target)
{
    m_pTarget = std::move(target);
}

RenderWindowPicture FramebufferRenderWindow::ReadPicture()
{
    if (!m_pTarget)
        throw std::runtime_error("The render window \"" + GetName() + "\" has no framebuffer: no context drew into it.");
    return m_pTarget->ReadPicture();
}
} // namespace GFX
} // namespace Ulvo

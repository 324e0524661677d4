// The interface of those who must hear when a render window closes, is resized or takes input.
#pragma once

namespace Ulvo
{
namespace GFX
{
class RenderWindow;

class RenderWindowObserver
{
public:
    virtual ~RenderWindowObserver() {}
    virtual void OnRenderWindowClosed(RenderWindow* window) = 0;
    // The window's size changed, or it handed an event to its mouse or keyboard listeners:
    // what a graph draws into it or reads from it may differ now.
    virtual void OnRenderWindowChanged(RenderWindow* /*window*/) {}
};
} // namespace GFX
} // namespace Ulvo

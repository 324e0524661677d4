// The interface of those who must hear when a render window closes.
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
};
} // namespace GFX
} // namespace Ulvo

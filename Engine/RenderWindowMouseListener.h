// Mouse events of a render window and the interface of those who listen to them.
#pragma once

namespace Ulvo
{
namespace GFX
{
struct RenderWindowMouseEvent
{
    int x = 0; // client coordinates in pixels
    int y = 0;
    bool left = false;
    bool right = false;
    bool shift = false;
    bool control = false;
    bool alt = false;
    // The wheel delta: positive when the wheel turned forward, 0 for other events.
    int wheel = 0;
};

class RenderWindowMouseListener
{
public:
    virtual ~RenderWindowMouseListener() {}
    virtual void OnLeftDown(const RenderWindowMouseEvent& /*event*/) {}
    virtual void OnLeftUp(const RenderWindowMouseEvent& /*event*/) {}
    virtual void OnMouseMove(const RenderWindowMouseEvent& /*event*/) {}
    virtual void OnLeftDoubleClick(const RenderWindowMouseEvent& /*event*/) {}
    virtual void OnRightDown(const RenderWindowMouseEvent& /*event*/) {}
    virtual void OnRightUp(const RenderWindowMouseEvent& /*event*/) {}
    virtual void OnMouseWheel(const RenderWindowMouseEvent& /*event*/) {}
};
} // namespace GFX
} // namespace Ulvo

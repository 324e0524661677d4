// Key events of a render window and the interface of those who listen to them.
#pragma once

namespace Ulvo
{
namespace GFX
{
struct RenderWindowKeyEvent
{
    bool shift = false;
    bool control = false;
    bool alt = false;
    int keyCode = 0; // engine key code, 0 to 191
    char16_t unicode = 0; // the key's character
};

class RenderWindowKeyboardListener
{
public:
    virtual ~RenderWindowKeyboardListener() {}
    virtual void OnKeyDown(const RenderWindowKeyEvent& /*event*/) {}
    virtual void OnKeyUp(const RenderWindowKeyEvent& /*event*/) {}
};
} // namespace GFX
} // namespace Ulvo

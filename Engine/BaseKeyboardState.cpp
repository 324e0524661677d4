// Key flags from key events.
#include "Engine/BaseKeyboardState.h"

namespace Ulvo
{
namespace
{
// Keeps one pressed flag per key code; a shared range check guards the array, so an out-of-range
// code is ignored or reads as not pressed.
bool IsKeyCode(int keyCode)
{
    return keyCode >= 0 && keyCode < EngineKey::Count;
}
} // namespace

// The empty initialiser clears the flags, which would otherwise start indeterminate.
BaseKeyboardState::BaseKeyboardState() : m_bPressed() {}

void BaseKeyboardState::OnKeyDown(const GFX::RenderWindowKeyEvent& event)
{
    if (!IsKeyCode(event.keyCode))
        return;
    m_bPressed[event.keyCode] = true;
    m_iLastKey = event.keyCode;
}

void BaseKeyboardState::OnKeyUp(const GFX::RenderWindowKeyEvent& event)
{
    if (IsKeyCode(event.keyCode))
        m_bPressed[event.keyCode] = false;
}

bool BaseKeyboardState::IsPressed(int keyCode) const
{
    return IsKeyCode(keyCode) && m_bPressed[keyCode];
}
} // namespace Ulvo

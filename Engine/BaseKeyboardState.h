// Which engine keys are held, and the last one pressed, as key events tell it.
#pragma once

#include "Engine/KeyCodes.h"
#include "Engine/RenderWindowKeyboardListener.h"

namespace Ulvo
{
// Not a keyboard listener itself: its owner (a camera controller) hands its key events on
// and reads the flags by key code. Codes outside 0 to 191 change nothing.
class BaseKeyboardState
{
public:
    BaseKeyboardState();
    virtual ~BaseKeyboardState() {}

    // Sets the key's flag and records it as the last key pressed.
    virtual void OnKeyDown(const GFX::RenderWindowKeyEvent& event);
    // Clears the key's flag; the last key pressed stays.
    virtual void OnKeyUp(const GFX::RenderWindowKeyEvent& event);

    // False for codes outside 0 to 191.
    bool IsPressed(int keyCode) const;

    bool m_bPressed[EngineKey::Count];
    int m_iLastKey = 0;
};
} // namespace Ulvo

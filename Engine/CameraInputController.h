// What the scene cameras' controllers do alike with a render window's events: a drag with the
// left button turns the orientation, every key event updates the held keys.
#pragma once

#include "Engine/BaseKeyboardState.h"
#include "Engine/CameraOperations.h"
#include "Engine/RenderWindowKeyboardListener.h"
#include "Engine/RenderWindowMouseListener.h"

namespace Ulvo
{
namespace DiveDedav
{
class Filter;
}
} // namespace Ulvo

namespace DivededavSceneFilterPack
{
// State is the camera state of the owning filter; it has an orientation qCameraOrientation.
// The controller changes the state in place and sets m_bChanged whenever the camera may have
// changed; the filter rebuilds its matrix when it finds the flag set and clears it.
template <typename State>
class CameraInputController : public Ulvo::GFX::RenderWindowMouseListener,
                              public Ulvo::GFX::RenderWindowKeyboardListener
{
public:
    // Neither is owned; the state must outlive the controller.
    CameraInputController(Ulvo::DiveDedav::Filter* filter, State* state, float moveStep)
        : m_pFilter(filter), m_pState(state), fMoveStep(moveStep)
    {
    }

    // Starts a drag at the event's position.
    void OnLeftDown(const Ulvo::GFX::RenderWindowMouseEvent& event) override
    {
        m_bDragging = true;
        m_iLastX = event.x;
        m_iLastY = event.y;
    }
    // Ends the drag; the turn stays.
    void OnLeftUp(const Ulvo::GFX::RenderWindowMouseEvent& /*event*/) override { m_bDragging = false; }
    // While dragging, turns the orientation by the motion since the last position.
    void OnMouseMove(const Ulvo::GFX::RenderWindowMouseEvent& event) override
    {
        if (!m_bDragging)
            return;
        Ulvo::TurnByDrag(m_pState->qCameraOrientation, event.x - m_iLastX, event.y - m_iLastY, fMouseSensitivity);
        m_iLastX = event.x;
        m_iLastY = event.y;
        m_bChanged = true;
    }
    // Any key, also one that moves nothing, counts as a change.
    void OnKeyDown(const Ulvo::GFX::RenderWindowKeyEvent& event) override
    {
        m_KeyboardState.OnKeyDown(event);
        m_bChanged = true;
    }
    void OnKeyUp(const Ulvo::GFX::RenderWindowKeyEvent& event) override
    {
        m_KeyboardState.OnKeyUp(event);
        m_bChanged = true;
    }

    bool m_bChanged = true;
    bool m_bDragging = false;
    Ulvo::DiveDedav::Filter* m_pFilter;
    State* m_pState;
    int m_iLastX = 0;
    int m_iLastY = 0;
    Ulvo::BaseKeyboardState m_KeyboardState;
    float fMoveStep;
    float fMouseSensitivity = 1.0f;
};
} // namespace DivededavSceneFilterPack

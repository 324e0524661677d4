// The user-study camera's controller: strafes with keys, turns while the mouse is dragged
// and toggles the canonical flag with 'T'.
#pragma once

#include "DiveDedav/MatrixT.h"
#include "DiveDedav/QuaternionT.h"
#include "DiveDedav/VectorT.h"
#include "Engine/BaseKeyboardState.h"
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
// The camera state the controller drives, kept by its filter.
struct FPCameraforUserStudyState
{
    Ulvo::QuaternionT<float> qCameraOrientation;
    Ulvo::VectorT<float, 3> vCameraPosition;
    bool bCanonical = false;
};

class FPCameraforUserStudyController : public Ulvo::GFX::RenderWindowMouseListener,
                                       public Ulvo::GFX::RenderWindowKeyboardListener
{
public:
    // Neither is owned; the state must outlive the controller. Clears the canonical flag.
    FPCameraforUserStudyController(Ulvo::DiveDedav::Filter* filter, FPCameraforUserStudyState* state);

    // Starts a drag at the event's position.
    void OnLeftDown(const Ulvo::GFX::RenderWindowMouseEvent& event) override;
    // Ends the drag; the turn stays.
    void OnLeftUp(const Ulvo::GFX::RenderWindowMouseEvent& event) override;
    // While dragging, turns the orientation by the motion since the last position.
    void OnMouseMove(const Ulvo::GFX::RenderWindowMouseEvent& event) override;
    // Every key-down while 'T' is held (its repeats too) inverts the canonical flag.
    void OnKeyDown(const Ulvo::GFX::RenderWindowKeyEvent& event) override;
    void OnKeyUp(const Ulvo::GFX::RenderWindowKeyEvent& event) override;

    // One run of the held keys (Ulvo::MoveByKeys).
    void UpdatePosition();
    // The preset start pose; the caller sets the changed flag.
    void Reset();
    Ulvo::MatrixT<float, 4, 4> GetViewMatrix() const;

    bool m_bChanged = true;
    bool m_bDragging = false;
    Ulvo::DiveDedav::Filter* m_pFilter;
    FPCameraforUserStudyState* m_pState;
    int m_iLastX = 0;
    int m_iLastY = 0;
    Ulvo::BaseKeyboardState m_KeyboardState;
    float fMoveStep = 0.4f;
    float fMouseSensitivity = 1.0f;
};
} // namespace DivededavSceneFilterPack

// The navigation camera's controller: walks with keys along a reference orientation,
// turns with keys and looks around while the mouse is dragged.
#pragma once

#include "DiveDedav/MatrixT.h"
#include "DiveDedav/QuaternionT.h"
#include "DiveDedav/VectorT.h"
#include "Engine/BaseKeyboardState.h"
#include "Engine/RenderWindowKeyboardListener.h"
#include "Engine/RenderWindowMouseListener.h"

namespace Ulvo
{
// The pose the controller drives, kept by its filter: walking follows the reference
// orientation, looking around changes only the current one.
struct FPCameraPose
{
    QuaternionT<float> qCameraOrientation;
    QuaternionT<float> qReferenceOrientation;
    VectorT<float, 3> vCameraPosition;
};

class FPCameraController : public GFX::RenderWindowMouseListener, public GFX::RenderWindowKeyboardListener
{
public:
    // The pose is not owned and must outlive the controller.
    explicit FPCameraController(FPCameraPose* pose);

    // Starts a drag at the event's position.
    void OnLeftDown(const GFX::RenderWindowMouseEvent& event) override;
    // Ends the drag; the view returns to the reference orientation.
    void OnLeftUp(const GFX::RenderWindowMouseEvent& event) override;
    // While dragging, turns the current orientation by the motion since the last position.
    void OnMouseMove(const GFX::RenderWindowMouseEvent& event) override;
    void OnKeyDown(const GFX::RenderWindowKeyEvent& event) override;
    void OnKeyUp(const GFX::RenderWindowKeyEvent& event) override;

    // One run of the held keys: 'W' or up walks forward and 'S' or down back along the
    // reference orientation; 'A' or left and 'D' or right turn both orientations by two degrees
    // about the camera's y axis; 'R' moves up and 'F' down along the current orientation.
    void UpdateFromKeys();
    // The preset start pose of path 0, 1 or (any other number) 2; both orientations alike.
    void ResetToPath(int path);
    MatrixT<float, 4, 4> GetViewMatrix() const;

    bool m_bChanged = true;
    float fMoveStep = 0.0004f;
    float fMouseSensitivity = 1.0f;
    FPCameraPose* m_pPose;
    bool m_bDragging = false;
    int m_iLastX = 0;
    int m_iLastY = 0;
    BaseKeyboardState m_KeyboardState;
};
} // namespace Ulvo

// The navigation camera's controller.
#include "Engine/FPCameraController.h"

#include "Engine/CameraOperations.h"
#include "Engine/KeyCodes.h"

#include <cmath>

namespace Ulvo
{
namespace
{
// One degree in radians; the quaternion of this half angle turns by two degrees.
const double kTurnStep = 0.017453292;

// Gives both orientations the same turn, so the offset that a drag has put between view and
// reference survives it.
void TurnAboutY(FPCameraPose& pose, double halfAngle)
{
    // The parts are x, y, z, w, with the sine of the half angle on y and its cosine on w: for one
    // degree about 0.01745 and 0.99985, a turn of two degrees.
    QuaternionT<float> turn(0.0f, static_cast<float>(std::sin(halfAngle)), 0.0f,
                            static_cast<float>(std::cos(halfAngle)));
    turn.Normalize();
    // Normalizing before each product keeps rounding errors from building up over many turns.
    pose.qCameraOrientation = turn * pose.qCameraOrientation.Normalize();
    pose.qReferenceOrientation = turn * pose.qReferenceOrientation.Normalize();
}
} // namespace

FPCameraController::FPCameraController(FPCameraPose* pose) : m_pPose(pose) {}

void FPCameraController::OnLeftDown(const GFX::RenderWindowMouseEvent& event)
{
    m_bDragging = true;
    m_iLastX = event.x;
    m_iLastY = event.y;
}

void FPCameraController::OnLeftUp(const GFX::RenderWindowMouseEvent& /*event*/)
{
    m_bDragging = false;
    // The drag changed only the current orientation, so copying the reference back drops the whole
    // look-around.
    m_pPose->qCameraOrientation = m_pPose->qReferenceOrientation;
}

void FPCameraController::OnMouseMove(const GFX::RenderWindowMouseEvent& event)
{
    if (!m_bDragging)
        return;
    // Each event turns by its own motion only: from x 100 to 110 and then 115 the steps are 10 and
    // 5. Without moving the last position along, the second step would count the first again.
    TurnByDrag(m_pPose->qCameraOrientation, event.x - m_iLastX, event.y - m_iLastY, fMouseSensitivity);
    m_iLastX = event.x;
    m_iLastY = event.y;
    m_bChanged = true;
}

void FPCameraController::OnKeyDown(const GFX::RenderWindowKeyEvent& event)
{
    m_KeyboardState.OnKeyDown(event);
    m_bChanged = true;
}

void FPCameraController::OnKeyUp(const GFX::RenderWindowKeyEvent& event)
{
    m_KeyboardState.OnKeyUp(event);
    m_bChanged = true;
}

// Steps are per call and not scaled by time, so the call rate sets the speed. Opposite keys are
// tested independently and work against each other, while two keys for the same direction count
// once. Walking comes before turning and so uses the reference orientation from before this call's
// turn.
void FPCameraController::UpdateFromKeys()
{
    FPCameraPose& pose = *m_pPose;
    auto held = [this](int key, int otherKey) {
        return m_KeyboardState.IsPressed(key) || m_KeyboardState.IsPressed(otherKey);
    };
    if (held(EngineKey::Up, 'W'))
    {
        MoveAlongAxis(pose.vCameraPosition, GetCameraAxis(pose.qReferenceOrientation, 2), -fMoveStep);
        m_bChanged = true;
    }
    if (held(EngineKey::Down, 'S'))
    {
        MoveAlongAxis(pose.vCameraPosition, GetCameraAxis(pose.qReferenceOrientation, 2), fMoveStep);
        m_bChanged = true;
    }
    if (held(EngineKey::Left, 'A'))
    {
        TurnAboutY(pose, -kTurnStep);
        m_bChanged = true;
    }
    if (held(EngineKey::Right, 'D'))
    {
        TurnAboutY(pose, kTurnStep);
        m_bChanged = true;
    }
    if (m_KeyboardState.IsPressed('R'))
    {
        // This runs after the turns and follows the current orientation, so during a drag the path
        // tilts with the view.
        MoveAlongAxis(pose.vCameraPosition, GetCameraAxis(pose.qCameraOrientation, 1), fMoveStep);
        m_bChanged = true;
    }
    if (m_KeyboardState.IsPressed('F'))
    {
        MoveAlongAxis(pose.vCameraPosition, GetCameraAxis(pose.qCameraOrientation, 1), -fMoveStep);
        m_bChanged = true;
    }
}

void FPCameraController::ResetToPath(int path)
{
    QuaternionT<float> orientation;
    VectorT<float, 3> position;
    // The presets have only y and w parts, which makes them pure turns about y: sine -0.694659 and
    // cosine 0.719339 belong to a half angle of -44 degrees, a turn of -88.
    if (path == 0)
    {
        orientation = QuaternionT<float>(0.0f, -0.694659f, 0.0f, 0.719339f);
        position = VectorT<float, 3>{{0.194389f, 0.004f, 0.157005f}};
    }
    else if (path == 1)
    {
        orientation = QuaternionT<float>(0.0f, -0.961262f, 0.0f, 0.275636f);
        position = VectorT<float, 3>{{0.0474577f, 0.00191667f, -0.258868f}};
    }
    else
    {
        orientation = QuaternionT<float>(0.0f, -0.99863f, 0.0f, 0.0523357f);
        position = VectorT<float, 3>{{-0.0249351f, 0.0118125f, -0.00684311f}};
    }
    m_pPose->qCameraOrientation = orientation;
    m_pPose->qReferenceOrientation = orientation;
    m_pPose->vCameraPosition = position;
}

MatrixT<float, 4, 4> FPCameraController::GetViewMatrix() const
{
    // The qualifier is needed because the member of the same name hides the free function.
    return Ulvo::GetViewMatrix(m_pPose->qCameraOrientation, m_pPose->vCameraPosition);
}
} // namespace Ulvo

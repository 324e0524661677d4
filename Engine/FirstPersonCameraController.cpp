// The first-person camera's controller.
#include "Engine/FirstPersonCameraController.h"

#include "Engine/CameraOperations.h"

namespace DivededavSceneFilterPack
{
// Applies held-key movement to the shared camera state and builds the view matrix from that same
// state, so a step shows in the next matrix requested.
FirstPersonCameraController::FirstPersonCameraController(Ulvo::DiveDedav::Filter* filter,
                                                         FirstPersonCameraState* state)
    : CameraInputController(filter, state, 0.4f)
{
}

void FirstPersonCameraController::UpdatePosition()
{
    // The flag is set here and not cleared, so a run without movement keeps an earlier change.
    if (Ulvo::MoveByKeys(m_KeyboardState, m_pState->qCameraOrientation, m_pState->vCameraPosition, fMoveStep))
        m_bChanged = true;
}

Ulvo::MatrixT<float, 4, 4> FirstPersonCameraController::GetViewMatrix() const
{
    return Ulvo::GetViewMatrix(m_pState->qCameraOrientation, m_pState->vCameraPosition);
}
} // namespace DivededavSceneFilterPack

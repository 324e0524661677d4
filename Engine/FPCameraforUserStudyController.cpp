// The user-study camera's controller.
#include "Engine/FPCameraforUserStudyController.h"

#include "Engine/CameraOperations.h"

namespace DivededavSceneFilterPack
{
// Moves and turns a camera whose state lives outside the controller, on top of the input handling
// in its base class. Key events update the canonical flag at once, while walking waits for
// UpdatePosition, and GetViewMatrix builds its result from the state at each call.
FPCameraforUserStudyController::FPCameraforUserStudyController(Ulvo::DiveDedav::Filter* filter,
                                                               FPCameraforUserStudyState* state)
    : CameraInputController(filter, state, 0.4f)
{
    m_pState->bCanonical = false;
}

void FPCameraforUserStudyController::OnKeyDown(const Ulvo::GFX::RenderWindowKeyEvent& event)
{
    CameraInputController::OnKeyDown(event);
    // This tests the held state and not the event's key, so pressing another key while 'T' is down
    // inverts the flag too.
    if (m_KeyboardState.IsPressed('T'))
        m_pState->bCanonical = !m_pState->bCanonical;
}

void FPCameraforUserStudyController::UpdatePosition()
{
    if (Ulvo::MoveByKeys(m_KeyboardState, m_pState->qCameraOrientation, m_pState->vCameraPosition, fMoveStep))
        m_bChanged = true;
}

void FPCameraforUserStudyController::Reset()
{
    m_pState->qCameraOrientation = Ulvo::QuaternionT<float>(-0.632226f, 0.00118549f, 0.00101888f, -0.776641f);
    m_pState->vCameraPosition = Ulvo::VectorT<float, 3>{{0.0936822f, 0.168726f, 0.00633567f}};
}

Ulvo::MatrixT<float, 4, 4> FPCameraforUserStudyController::GetViewMatrix() const
{
    return Ulvo::GetViewMatrix(m_pState->qCameraOrientation, m_pState->vCameraPosition);
}
} // namespace DivededavSceneFilterPack

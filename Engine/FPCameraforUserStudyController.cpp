// The user-study camera's controller.
#include "Engine/FPCameraforUserStudyController.h"

#include "Engine/CameraOperations.h"

namespace DivededavSceneFilterPack
{
FPCameraforUserStudyController::FPCameraforUserStudyController(Ulvo::DiveDedav::Filter* filter,
                                                               FPCameraforUserStudyState* state)
    : m_pFilter(filter), m_pState(state)
{
    m_pState->bCanonical = false;
}

void FPCameraforUserStudyController::OnLeftDown(const Ulvo::GFX::RenderWindowMouseEvent& event)
{
    m_bDragging = true;
    m_iLastX = event.x;
    m_iLastY = event.y;
}

void FPCameraforUserStudyController::OnLeftUp(const Ulvo::GFX::RenderWindowMouseEvent& /*event*/)
{
    m_bDragging = false;
}

void FPCameraforUserStudyController::OnMouseMove(const Ulvo::GFX::RenderWindowMouseEvent& event)
{
    if (!m_bDragging)
        return;
    Ulvo::TurnByDrag(m_pState->qCameraOrientation, event.x - m_iLastX, event.y - m_iLastY, fMouseSensitivity);
    m_iLastX = event.x;
    m_iLastY = event.y;
    m_bChanged = true;
}

void FPCameraforUserStudyController::OnKeyDown(const Ulvo::GFX::RenderWindowKeyEvent& event)
{
    m_KeyboardState.OnKeyDown(event);
    if (m_KeyboardState.IsPressed('T'))
        m_pState->bCanonical = !m_pState->bCanonical;
    m_bChanged = true;
}

void FPCameraforUserStudyController::OnKeyUp(const Ulvo::GFX::RenderWindowKeyEvent& event)
{
    m_KeyboardState.OnKeyUp(event);
    m_bChanged = true;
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

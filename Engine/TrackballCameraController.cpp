// The trackball camera's controller.
#include "Engine/TrackballCameraController.h"

#include "Engine/CameraOperations.h"

namespace DivededavSceneFilterPack
{
TrackballCameraController::TrackballCameraController(Ulvo::DiveDedav::Filter* filter, TrackballCameraState* state)
    : CameraInputController(filter, state, 0.04f)
{
}

void TrackballCameraController::OnMouseWheel(const Ulvo::GFX::RenderWindowMouseEvent& event)
{
    m_pState->fDistance -= fMoveStep * static_cast<float>(event.wheel);
    m_bChanged = true;
}

Ulvo::MatrixT<float, 4, 4> TrackballCameraController::GetViewMatrix() const
{
    // R(q) T(-c) is the view matrix of a camera at the centroid; the distance then moves its
    // translation along z.
    Ulvo::MatrixT<float, 4, 4> view = Ulvo::GetViewMatrix(m_pState->qCameraOrientation, m_pState->vCentroid);
    view(2, 3) -= m_pState->fDistance;
    return view;
}
} // namespace DivededavSceneFilterPack

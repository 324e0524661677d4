// The trackball camera's controller: turns the scene about its centroid while the mouse is
// dragged, the wheel changes the distance.
#pragma once

#include "DiveDedav/MatrixT.h"
#include "DiveDedav/QuaternionT.h"
#include "DiveDedav/VectorT.h"
#include "Engine/CameraInputController.h"

namespace DivededavSceneFilterPack
{
// The camera state the controller drives, kept by its filter.
struct TrackballCameraState
{
    Ulvo::QuaternionT<float> qCameraOrientation;
    float fDistance = 0.8f;
    Ulvo::VectorT<float, 3> vCentroid{{0.0f, 0.0f, 0.0f}};
};

class TrackballCameraController : public CameraInputController<TrackballCameraState>
{
public:
    // Neither is owned; the state must outlive the controller. Move step 0.04 per wheel unit.
    TrackballCameraController(Ulvo::DiveDedav::Filter* filter, TrackballCameraState* state);

    // distance -= move step x the wheel value; not clamped, so it may reach zero or below.
    void OnMouseWheel(const Ulvo::GFX::RenderWindowMouseEvent& event) override;

    // T(0, 0, -distance) R(q) T(-centroid): the centroid to the origin, turned by the
    // orientation, pushed the distance along the view's negative z axis.
    Ulvo::MatrixT<float, 4, 4> GetViewMatrix() const;
};
} // namespace DivededavSceneFilterPack

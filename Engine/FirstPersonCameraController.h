// The first-person camera's controller: turns while the mouse is dragged, walks with held keys.
#pragma once

#include "DiveDedav/MatrixT.h"
#include "DiveDedav/QuaternionT.h"
#include "DiveDedav/VectorT.h"
#include "Engine/CameraInputController.h"

namespace DivededavSceneFilterPack
{
// The camera state the controller drives, kept by its filter.
struct FirstPersonCameraState
{
    Ulvo::QuaternionT<float> qCameraOrientation;
    Ulvo::VectorT<float, 3> vCameraPosition{{0.0f, 0.0f, 0.0f}};
};

class FirstPersonCameraController : public CameraInputController<FirstPersonCameraState>
{
public:
    // Neither is owned; the state must outlive the controller. Move step 0.4 per run.
    FirstPersonCameraController(Ulvo::DiveDedav::Filter* filter, FirstPersonCameraState* state);

    // One run of the held keys (Ulvo::MoveByKeys); sets the changed flag when any moved.
    void UpdatePosition();
    // R(q) times the translation by minus the position.
    Ulvo::MatrixT<float, 4, 4> GetViewMatrix() const;
};
} // namespace DivededavSceneFilterPack

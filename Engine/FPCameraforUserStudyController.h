// The user-study camera's controller: strafes with keys, turns while the mouse is dragged
// and toggles the canonical flag with 'T'.
#pragma once

#include "DiveDedav/MatrixT.h"
#include "DiveDedav/QuaternionT.h"
#include "DiveDedav/VectorT.h"
#include "Engine/CameraInputController.h"

namespace DivededavSceneFilterPack
{
// The camera state the controller drives, kept by its filter.
struct FPCameraforUserStudyState
{
    Ulvo::QuaternionT<float> qCameraOrientation;
    Ulvo::VectorT<float, 3> vCameraPosition;
    bool bCanonical = false;
};

class FPCameraforUserStudyController : public CameraInputController<FPCameraforUserStudyState>
{
public:
    // Neither is owned; the state must outlive the controller. Clears the canonical flag.
    FPCameraforUserStudyController(Ulvo::DiveDedav::Filter* filter, FPCameraforUserStudyState* state);

    // Every key-down while 'T' is held (its repeats too) inverts the canonical flag.
    void OnKeyDown(const Ulvo::GFX::RenderWindowKeyEvent& event) override;

    // One run of the held keys (Ulvo::MoveByKeys).
    void UpdatePosition();
    // The preset start pose; the caller sets the changed flag.
    void Reset();
    Ulvo::MatrixT<float, 4, 4> GetViewMatrix() const;
};
} // namespace DivededavSceneFilterPack

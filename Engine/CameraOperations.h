// What every camera controller does with a pose: turn it with the mouse, move it with
// keys and make its view matrix.
#pragma once

#include "DiveDedav/MatrixT.h"
#include "DiveDedav/QuaternionT.h"
#include "DiveDedav/VectorT.h"
#include "Engine/BaseKeyboardState.h"

namespace Ulvo
{
// Row i of R(q): row 0 is the camera's right axis, row 1 its up axis, row 2 its backward
// axis (the camera looks along minus row 2), in world coordinates.
VectorT<float, 3> GetCameraAxis(const QuaternionT<float>& orientation, int row);

// The view matrix of the pose (q, p): R(q) in the upper 3x3 block and the translation
// -(r0 . p), -(r1 . p), -(r2 . p) in elements 12 to 14, that is R(q) times the translation by -p.
MatrixT<float, 4, 4> GetViewMatrix(const QuaternionT<float>& orientation, const VectorT<float, 3>& position);

// A drag of (dx, dy) pixels at 0.09 x sensitivity degrees per pixel: the vertical motion turns
// about the camera's own x axis (on the left), the horizontal motion about the world's y axis
// (on the right). The result is not normalised.
void TurnByDrag(QuaternionT<float>& orientation, int dx, int dy, float sensitivity);

// position += step x axis.
void MoveAlongAxis(VectorT<float, 3>& position, const VectorT<float, 3>& axis, float step);

// One run of the held keys, each pair once however many of its keys are held, in this order:
// 'W' or up: forward; 'S' or down: back; 'A' or left: left; 'D' or right: right; 'R' or page
// up: up; 'F' or page down: down; by step along the axes of the orientation. True when any
// pair was held.
bool MoveByKeys(const BaseKeyboardState& keys, const QuaternionT<float>& orientation, VectorT<float, 3>& position,
                float step);
// Whether any key of those pairs is held: a camera that moves by held keys changes in every run
// until they are let go.
bool HoldsMoveKey(const BaseKeyboardState& keys);
} // namespace Ulvo

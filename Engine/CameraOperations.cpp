// The camera controllers' pose operations.
#include "Engine/CameraOperations.h"

#include "Engine/KeyCodes.h"

namespace Ulvo
{
VectorT<float, 3> GetCameraAxis(const QuaternionT<float>& orientation, int row)
{
    const MatrixT<float, 3, 3> r = orientation.ToRotation();
    VectorT<float, 3> axis;
    for (int column = 0; column < 3; ++column)
        axis[column] = r(row, column);
    return axis;
}

MatrixT<float, 4, 4> GetViewMatrix(const QuaternionT<float>& orientation, const VectorT<float, 3>& position)
{
    const MatrixT<float, 4, 4> rotation = orientation.ToMatrix();
    MatrixT<float, 4, 4> view = rotation;
    // The last column moves the camera's position to the origin of view space: with the identity
    // orientation and a position of (0, 0, 5), element (2, 3) becomes -5.
    for (int row = 0; row < 3; ++row)
        view(row, 3) = -(rotation(row, 0) * position[0] + rotation(row, 1) * position[1] +
                         rotation(row, 2) * position[2]);
    return view;
}

void TurnByDrag(QuaternionT<float>& orientation, int dx, int dy, float sensitivity)
{
    // Degrees per pixel: at sensitivity 1 a drag of 100 pixels turns by 9 degrees.
    const float k = sensitivity * 0.09f;
    const QuaternionT<float> vertical =
        QuaternionT<float>::FromAxisAngle(VectorT<float, 3>{{1.0f, 0.0f, 0.0f}}, static_cast<float>(dy) * k);
    const QuaternionT<float> horizontal =
        QuaternionT<float>::FromAxisAngle(VectorT<float, 3>{{0.0f, 1.0f, 0.0f}}, static_cast<float>(dx) * k);
    // The rotation takes world to camera coordinates, so the right factor acts first, in world
    // space, and the left one last, in camera space. Swapped, a sideways drag with the camera
    // pitched would tilt the horizon.
    orientation = vertical * orientation * horizontal;
}

void MoveAlongAxis(VectorT<float, 3>& position, const VectorT<float, 3>& axis, float step)
{
    for (int i = 0; i < 3; ++i)
        position[i] += step * axis[i];
}

namespace
{
// The keys that move a camera in each run they are held, a pair for each axis direction.
struct KeyStep
{
    int key;
    int otherKey;
    int row;
    float sign;
};
// Row 2 points backward, so forward carries the minus sign. A key pair added here reaches both
// MoveByKeys and HoldsMoveKey.
const KeyStep MoveSteps[] = {
    {'W', EngineKey::Up, 2, -1.0f},
    {'S', EngineKey::Down, 2, 1.0f},
    {'A', EngineKey::Left, 0, -1.0f},
    {'D', EngineKey::Right, 0, 1.0f},
    {'R', EngineKey::PageUp, 1, 1.0f},
    {'F', EngineKey::PageDown, 1, -1.0f},
};

bool IsHeld(const BaseKeyboardState& keys, const KeyStep& keyStep)
{
    return keys.IsPressed(keyStep.key) || keys.IsPressed(keyStep.otherKey);
}
} // namespace

bool MoveByKeys(const BaseKeyboardState& keys, const QuaternionT<float>& orientation, VectorT<float, 3>& position,
                float step)
{
    bool moved = false;
    for (const KeyStep& keyStep : MoveSteps)
    {
        if (!IsHeld(keys, keyStep))
            continue;
        // Each held pair adds its full step, so forward and right together at step 1 move about
        // 1.41. Opposite pairs cancel, yet the result is still true.
        MoveAlongAxis(position, GetCameraAxis(orientation, keyStep.row), keyStep.sign * step);
        moved = true;
    }
    return moved;
}

bool HoldsMoveKey(const BaseKeyboardState& keys)
{
    for (const KeyStep& keyStep : MoveSteps)
        if (IsHeld(keys, keyStep))
            return true;
    return false;
}
} // namespace Ulvo

// The matrix that takes normals along with a 4x4 transform.
#pragma once

#include "DiveDedav/MatrixT.h"

namespace Ulvo
{
// The normal matrix of a transform, given the transform itself (the world or model-view matrix,
// never its inverse): the transpose of the upper-left 3x3 block of its inverse. Throws "Matrix is
// singular" for a singular transform, so drawing filters compute it before they bind anything.
inline Matrix33f NormalMatrixOf(const Matrix44f& transform)
{
    const Matrix44f inverse = InvertMatrix44(transform);
    Matrix33f normal;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            normal(row, column) = inverse(column, row);
    return normal;
}
} // namespace Ulvo

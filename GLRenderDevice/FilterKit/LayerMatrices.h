// The projection and the matrices of the filters that draw through a stack of depth layers (the
// layered, inverse and inception perspectives).
#pragma once

#include "DiveDedav/MatrixT.h"

#include <GL/glew.h>

#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// The projection through layers at the depths given, with near = the first depth and far = the
// last (0.1 and 20 without depths): element 0 = scaleX, 5 = scaleY, 10 = (far + near) /
// (near - far), 11 = -1, 14 = 2 far near / (near - far), the others 0. A first depth of 0 is a
// near plane like any other (elements 10 and 14 become -1 and 0). False, with the projection
// untouched, when an element would not be finite (equal first and last depths, a depth that is
// not finite): there is no projection.
bool LayerProjection(float scaleX, float scaleY, const std::vector<float>& depths, Matrix44f& projection);

// The four matrices the layered shaders take, by location: world 0, normal matrix 1, projection 2
// and view 3.
struct LayerMatrices
{
    Matrix44f world = Matrix44f::Identity();
    Matrix33f normal = Matrix33f::Identity(); // NormalMatrixOf(world)
    Matrix44f projection = Matrix44f::Identity();
    Matrix44f view = Matrix44f::Identity();

    // Sends them to the program (projection, world, normal matrix, view, in that order).
    void Send(GLuint program) const;
};
} // namespace OpenGL
} // namespace Ulvo

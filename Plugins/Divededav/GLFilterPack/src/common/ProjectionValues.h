// What the depth reconstruction shaders take from a projection matrix: the frustum's slopes and
// its near and far plane distances.
#pragma once

#include "DiveDedav/MatrixT.h"

#include <GL/glew.h>

#include <cmath>

namespace DivededavGLFilterPack
{
struct ProjectionValues
{
    float x; // minus the frustum's right slope, right / near
    float y; // the frustum's top slope, top / near
    float fNear; // near plane distance
    float fFar; // far plane distance
};

// From the sixteen floats of the matrix in storage order (column-major), in single precision and
// this order: far = m14 / (m10 + 1), near = m14 / (m10 - 1), top = (m6 + 1) near / m5,
// bottom = (m6 - 1) near / m5, left = (m2 - 1) near / m0, y = top / near, x = -(left / bottom) y.
// Only m0, m2, m5, m6, m10 and m14 are read, so an off-centre frustum gives the values of the
// symmetric one; a standard perspective gives (-1 / m0, 1 / m5), near and far.
inline ProjectionValues ProjectionValuesOf(const Ulvo::Matrix44f& matrix)
{
    const float* m = matrix.GetData();
    ProjectionValues values{};
    values.fFar = m[14] / (m[10] + 1.0f);
    values.fNear = m[14] / (m[10] - 1.0f);
    const float top = (m[6] + 1.0f) * values.fNear / m[5];
    const float bottom = (m[6] - 1.0f) * values.fNear / m[5];
    const float left = (m[2] - 1.0f) * values.fNear / m[0];
    values.y = top / values.fNear;
    values.x = -(left / bottom) * values.y;
    return values;
}

// Writes the matrix's values to the program's uniforms: (x, y) at location 0, near at 1, far at 2.
// A matrix that gives a value that is not finite (m10 = 1 or -1, a zero m0 or m5) writes nothing
// and gives false: such a run must do no work rather than spread infinities and NaNs into the
// target.
inline bool SetProjectionUniforms(GLuint program, const Ulvo::Matrix44f& matrix)
{
    const ProjectionValues values = ProjectionValuesOf(matrix);
    if (!std::isfinite(values.x) || !std::isfinite(values.y) || !std::isfinite(values.fNear) ||
        !std::isfinite(values.fFar))
        return false;
    glProgramUniform2f(program, 0, values.x, values.y);
    glProgramUniform1f(program, 1, values.fNear);
    glProgramUniform1f(program, 2, values.fFar);
    return true;
}
} // namespace DivededavGLFilterPack

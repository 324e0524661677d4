// The projection and the matrices of the layered drawing filters.
#include "GLRenderDevice/FilterKit/LayerMatrices.h"

#include <cmath>

namespace Ulvo
{
namespace OpenGL
{
bool LayerProjection(float scaleX, float scaleY, const std::vector<float>& depths, Matrix44f& projection)
{
    // A list of one depth makes near and far equal, so it ends in the refusal below.
    const float nearDepth = depths.empty() ? 0.1f : depths.front();
    const float farDepth = depths.empty() ? 20.0f : depths.back();
    Matrix44f result;
    for (int i = 0; i < 16; ++i)
        result[i] = 0.0f;
    result[0] = scaleX;
    result[5] = scaleY;
    // Depths 1 to 3 give element 10 = 4 / -2 = -2 and element 14 = 6 / -2 = -3. A point at z = -1
    // gets depth 2 - 3 = -1 over w = 1, and one at z = -3 gets 6 - 3 = 3 over w = 3, so the layers
    // span -1 to 1.
    result[10] = (farDepth + nearDepth) / (nearDepth - farDepth);
    result[11] = -1.0f;
    result[14] = 2.0f * farDepth * nearDepth / (nearDepth - farDepth);
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(result[i]))
            return false;
    projection = result;
    return true;
}

void LayerMatrices::Send(GLuint program) const
{
    // The program is addressed by name and need not be in use.
    glProgramUniformMatrix4fv(program, 2, 1, GL_FALSE, projection.GetData());
    glProgramUniformMatrix4fv(program, 0, 1, GL_FALSE, world.GetData());
    glProgramUniformMatrix3fv(program, 1, 1, GL_FALSE, normal.GetData());
    glProgramUniformMatrix4fv(program, 3, 1, GL_FALSE, view.GetData());
}
} // namespace OpenGL
} // namespace Ulvo

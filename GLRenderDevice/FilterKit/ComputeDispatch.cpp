// The dispatch of the compute filters: 16 by 16 invocations per work group, one per texel.
#include "GLRenderDevice/FilterKit/ComputeDispatch.h"

namespace Ulvo
{
namespace OpenGL
{
GLuint TileCount(GLuint texels)
{
    return (texels >> 4) + ((texels & 15u) != 0 ? 1u : 0u);
}

void DispatchTiles(int width, int height)
{
    const GLuint groupsX = TileCount(width > 0 ? static_cast<GLuint>(width) : 0u);
    const GLuint groupsY = TileCount(height > 0 ? static_cast<GLuint>(height) : 0u);
    // A dispatch with a zero count is valid GL and runs nothing.
    glDispatchCompute(groupsX, groupsY, 1);
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
}
} // namespace OpenGL
} // namespace Ulvo

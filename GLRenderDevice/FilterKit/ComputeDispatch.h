// The dispatch of the compute filters: 16 by 16 invocations per work group, one per texel.
#pragma once

#include <GL/glew.h>

namespace Ulvo
{
namespace OpenGL
{
// Work groups along an axis of n texels: ceil(n / 16), computed on the unsigned value as n
// shifted right by 4, plus 1 when n is not a multiple of 16.
GLuint TileCount(GLuint texels);

// glDispatchCompute over width by height texels (TileCount of each, depth 1) with the program in
// use, then glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT); the program stays in use for the
// caller's state scope (GLState::Program) to put back. A size of 0
// dispatches no work. Negative sizes (from a failed query) count as 0.
void DispatchTiles(int width, int height);
} // namespace OpenGL
} // namespace Ulvo

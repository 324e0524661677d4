// Deleting the GL objects a filter owns by name: nothing happens for name 0, and the name becomes 0,
// so that a release may run again (on "Reset" and when the filter goes).
#pragma once

#include <GL/glew.h>

namespace DivededavGLFilterPack
{
inline void DeleteProgram(GLuint& program)
{
    if (program != 0)
        glDeleteProgram(program);
    program = 0;
}

inline void DeleteSampler(GLuint& sampler)
{
    if (sampler != 0)
        glDeleteSamplers(1, &sampler);
    sampler = 0;
}

inline void DeleteTexture(GLuint& texture)
{
    if (texture != 0)
        glDeleteTextures(1, &texture);
    texture = 0;
}
} // namespace DivededavGLFilterPack

// Deleting a program that a filter still keeps by bare name: nothing happens for name 0, and the
// name becomes 0, so that a release may run again. Filters that keep their objects in owned names
// (GLRenderDevice/Device/GLName.h) need none of this; the header goes with its last user.
#pragma once

#include "GLRenderDevice/Device/GLName.h"

#include <GL/glew.h>

#include <utility>

namespace DivededavGLFilterPack
{
inline void DeleteProgram(GLuint& program)
{
    Ulvo::OpenGL::OwnedProgram(std::exchange(program, 0u)).Reset();
}
} // namespace DivededavGLFilterPack

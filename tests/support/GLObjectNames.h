// Test helper: the names of the GL objects of one kind that exist in the current context, so that
// a test can take them before and after a step and see what the step made or deleted.
#pragma once

#include <GL/glew.h>

#include <algorithm>
#include <iterator>
#include <set>

namespace UlvoTest
{
// The names among the first few hundred that the query (glIsTexture, glIsBuffer, glIsFramebuffer,
// glIsProgram ...) knows as objects; the driver hands out small names. A framebuffer is an object
// once it has been bound.
template <typename IsName>
std::set<GLuint> LivingNames(IsName isName)
{
    std::set<GLuint> names;
    for (GLuint name = 1; name < 512; ++name)
        if (isName(name))
            names.insert(name);
    return names;
}

// The names of the second set that the first lacks.
inline std::set<GLuint> Added(const std::set<GLuint>& before, const std::set<GLuint>& after)
{
    std::set<GLuint> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(added, added.end()));
    return added;
}
} // namespace UlvoTest

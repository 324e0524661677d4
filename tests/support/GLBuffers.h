// Test helpers for GL buffers and object names: a buffer's size and contents read back, and the
// names of one kind of object that exist in the current context.
#pragma once

#include <GL/glew.h>

#include <set>
#include <vector>

namespace UlvoTest
{
// GL_BUFFER_SIZE of a buffer.
inline GLint64 BufferSize(GLuint buffer)
{
    GLint previous = 0;
    glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &previous);
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    GLint64 size = 0;
    glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_COPY_READ_BUFFER, GLuint(previous));
    return size;
}

// A buffer's whole content read back with glGetBufferSubData as elements of T (no other
// binding changes); empty for buffer 0.
template <typename T>
std::vector<T> ReadBuffer(GLuint buffer)
{
    if (buffer == 0)
        return {};
    GLint previous = 0;
    glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &previous);
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    GLint64 size = 0;
    glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<T> values(static_cast<size_t>(size) / sizeof(T));
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, GLsizeiptr(values.size() * sizeof(T)), values.data());
    glBindBuffer(GL_COPY_READ_BUFFER, GLuint(previous));
    return values;
}

// The names below the limit (by default the first few hundred) that the query (glIsTexture,
// glIsBuffer, glIsFramebuffer, glIsProgram ...) knows as objects; the driver hands out small names.
// A framebuffer is an object once it has been bound.
template <typename IsName>
std::set<GLuint> LivingNames(IsName isName, GLuint limit = 512)
{
    std::set<GLuint> names;
    for (GLuint name = 1; name < limit; ++name)
        if (isName(name))
            names.insert(name);
    return names;
}
} // namespace UlvoTest

// Holder of one OpenGL buffer name.
#pragma once

#include <GL/glew.h>

namespace Ulvo
{
namespace OpenGL
{
// Does not own its buffer: copies share the name, destruction leaves the buffer alive, and
// only Release deletes it. Whoever creates the buffer stores its name in m_uiID.
class BufferObject
{
public:
    BufferObject() = default;
    BufferObject(const BufferObject&) = default;
    BufferObject& operator=(const BufferObject&) = default;

    // Deletes the buffer and forgets its name; does nothing when the name is 0.
    void Release();

    GLuint m_uiID = 0;
};
} // namespace OpenGL
} // namespace Ulvo

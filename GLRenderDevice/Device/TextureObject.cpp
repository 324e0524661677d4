// Release of the texture and buffer holders.
#include "GLRenderDevice/Device/TextureObject.h"
#include "GLRenderDevice/Device/BufferObject.h"
#include "GLRenderDevice/Device/GLName.h"

#include <utility>

namespace Ulvo
{
namespace OpenGL
{
namespace
{
// The holder's name, taken over for a moment by an owned name and deleted with it (nothing for 0);
// the holder keeps 0.
template <GLObjectKind Kind>
void DeleteName(GLuint& name)
{
    GLName<Kind>(std::exchange(name, 0u)).Reset();
}
} // namespace

void BufferObject::Release() { DeleteName<GLObjectKind::Buffer>(m_uiID); }
void TextureObject1D::Release() { DeleteName<GLObjectKind::Texture>(m_uiID); }
void TextureObject2D::Release() { DeleteName<GLObjectKind::Texture>(m_uiID); }
void TextureObject3D::Release() { DeleteName<GLObjectKind::Texture>(m_uiID); }
void TextureObjectCube::Release() { DeleteName<GLObjectKind::Texture>(m_uiID); }
void TextureArrayObject::Release() { DeleteName<GLObjectKind::Texture>(m_uiID); }
} // namespace OpenGL
} // namespace Ulvo

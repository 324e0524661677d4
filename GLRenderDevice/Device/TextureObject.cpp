// Release of the texture and buffer holders.
#include "GLRenderDevice/Device/TextureObject.h"
#include "GLRenderDevice/Device/BufferObject.h"

namespace Ulvo
{
namespace OpenGL
{
namespace
{
void DeleteTexture(GLuint& name)
{
    if (name == 0)
        return;
    glDeleteTextures(1, &name);
    name = 0;
}
} // namespace

void BufferObject::Release()
{
    if (m_uiID == 0)
        return;
    glDeleteBuffers(1, &m_uiID);
    m_uiID = 0;
}

void TextureObject1D::Release() { DeleteTexture(m_uiID); }
void TextureObject2D::Release() { DeleteTexture(m_uiID); }
void TextureObject3D::Release() { DeleteTexture(m_uiID); }
void TextureObjectCube::Release() { DeleteTexture(m_uiID); }
void TextureArrayObject::Release() { DeleteTexture(m_uiID); }
} // namespace OpenGL
} // namespace Ulvo

// A GL object that a filter owns and hands on through an output port.
#pragma once

#include "GLRenderDevice/Device/GLName.h"

#include <utility>

namespace Ulvo
{
namespace OpenGL
{
namespace Detail
{
// The name a holder shows: its m_uiID, or the value itself for a port that carries a bare GLuint.
inline GLuint& ShownName(GLuint& name) { return name; }
template <typename HolderType>
GLuint& ShownName(HolderType& holder)
{
    return holder.m_uiID;
}
} // namespace Detail

// The holder that the output port carries a pointer to (a texture or buffer holder, which does not
// own its name), together with the owned name it shows. Taking over a new object, resetting and
// destroying delete the one held, so a filter keeps such an output as a plain member and needs no
// release code; the holder always shows the owned name (0 once reset). The holder is a texture or
// buffer holder or, for a GLuintPort, a bare GLuint.
//     OwnedHolder<TextureObject2D> m_Texture;
//     m_Texture.Reset(LoadTexture2D(image, true, false));   // the old texture deleted
//     hOutTexture->SetData(&m_Texture.Holder(), true);
template <typename HolderType, GLObjectKind Kind = GLObjectKind::Texture>
class OwnedHolder
{
public:
    OwnedHolder() = default;
    OwnedHolder(OwnedHolder&& other) noexcept : m_Name(std::move(other.m_Name))
    {
        Show();
        other.Show();
    }
    OwnedHolder& operator=(OwnedHolder&& other) noexcept
    {
        m_Name = std::move(other.m_Name);
        Show();
        other.Show();
        return *this;
    }

    // Takes over a name made in the current context (0: none) and deletes the one held before.
    void Reset(GLuint adopted = 0)
    {
        m_Name.Reset(adopted);
        Show();
    }
    // Takes over an owned object (m_Texture.Reset(OwnedTexture::Make())).
    void Reset(GLName<Kind>&& owned) noexcept
    {
        m_Name = std::move(owned);
        Show();
    }

    HolderType& Holder() { return m_Holder; }
    const HolderType& Holder() const { return m_Holder; }
    GLuint Get() const { return m_Name; }

private:
    void Show() { Detail::ShownName(m_Holder) = m_Name; }

    HolderType m_Holder{};
    GLName<Kind> m_Name;
};
} // namespace OpenGL
} // namespace Ulvo

// GL objects owned by name: a move-only handle per object kind that deletes its object when it is
// reset or destroyed, in the context the object was made in.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
enum class GLObjectKind
{
    Texture,
    Buffer,
    FrameBuffer,
    Program,
    Shader,
    Sampler,
    VertexArray,
    Query
};

namespace Detail
{
// glGen* (glCreateProgram for programs); with a target, glCreateTextures(target) for textures and
// glCreateShader(target) for shaders.
GLuint MakeGLObject(GLObjectKind kind, GLenum target);
// The serial of the context current on this thread (Context::CurrentSerial).
std::uint64_t CurrentContextSerial() noexcept;
// Deletes name in the context with that serial: when another context is current, that one is made
// current for the deletion and the caller's is current again afterwards; when the context is gone,
// nothing is deleted, since its objects went with it. Serial 0 (a name made while no
// context of the device was current) is deleted in whatever context is current. Never throws: a
// failed activation is written to the debug log and the name is left to its context.
void DeleteGLObject(GLObjectKind kind, GLuint name, std::uint64_t context) noexcept;
// The same for count names made in one context, with one look at the current context and, where
// GL has one, one delete call.
void DeleteGLObjects(GLObjectKind kind, const GLuint* names, std::size_t count, std::uint64_t context) noexcept;
} // namespace Detail

// One GL object that its holder owns. Holds 0 or a name together with the context it was made in,
// so that resetting or destroying the handle deletes the object where it lives, whichever context
// is current at that moment, and leaves it alone when that context is gone. A filter keeps its
// objects in such handles; releasing them is resetting the handles, and a filter that goes takes
// them with it. The value holders of ports stay plain names: they do not own what they carry.
//     OwnedTexture texture = OwnedTexture::Make();
//     glBindTexture(GL_TEXTURE_2D, texture);   // converts to its name
//     texture.Reset();                          // deleted; holds 0
template <GLObjectKind Kind>
class GLName
{
public:
    GLName() = default;
    // Takes over a name made in the current context; 0 holds nothing.
    explicit GLName(GLuint adopted) noexcept
        : m_uiName(adopted), m_uContext(adopted != 0 ? Detail::CurrentContextSerial() : 0)
    {
    }
    // Takes over a name made in the context with that serial (Context::CurrentSerial when it was
    // made): names made by the hundred ask for the current context once, not once each.
    GLName(GLuint adopted, std::uint64_t context) noexcept : m_uiName(adopted), m_uContext(adopted != 0 ? context : 0)
    {
    }
    ~GLName() { Reset(); }

    GLName(GLName&& other) noexcept : m_uiName(other.m_uiName), m_uContext(other.m_uContext)
    {
        other.m_uiName = 0;
        other.m_uContext = 0;
    }
    GLName& operator=(GLName&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            std::swap(m_uiName, other.m_uiName);
            std::swap(m_uContext, other.m_uContext);
        }
        return *this;
    }
    GLName(const GLName&) = delete;
    GLName& operator=(const GLName&) = delete;

    // A new object in the current context. The target is needed for shaders (their type) and
    // makes textures with glCreateTextures, bound to it from the start.
    static GLName Make(GLenum target = 0) { return GLName(Detail::MakeGLObject(Kind, target)); }

    GLuint Get() const noexcept { return m_uiName; }
    // The serial of the context the object was made in (0 for none).
    std::uint64_t GetContext() const noexcept { return m_uContext; }
    operator GLuint() const& noexcept { return m_uiName; }
    // A temporary's name would be deleted with it: OwnedX(f()) takes over a name, X = f() an owned one.
    operator GLuint() const&& = delete;

    // Deletes the object (see Detail::DeleteGLObject); holds 0 afterwards.
    void Reset() noexcept
    {
        if (m_uiName != 0)
            Detail::DeleteGLObject(Kind, m_uiName, m_uContext);
        m_uiName = 0;
        m_uContext = 0;
    }
    // Deletes the object held, then takes over adopted (made in the current context).
    void Reset(GLuint adopted) noexcept { *this = GLName(adopted); }
    // Gives the object up without deleting it; holds 0 afterwards.
    GLuint Release() noexcept
    {
        const GLuint name = m_uiName;
        m_uiName = 0;
        m_uContext = 0;
        return name;
    }

private:
    GLuint m_uiName = 0;
    std::uint64_t m_uContext = 0;
};

// Deletes every object of the list, in order, and empties it: each run of names made in one
// context goes in one call (see Detail::DeleteGLObjects).
template <GLObjectKind Kind>
void ResetAll(std::vector<GLName<Kind>>& owned) noexcept
{
    constexpr std::size_t kBatch = 256;
    GLuint batch[kBatch];
    std::size_t count = 0;
    std::uint64_t context = 0;
    for (GLName<Kind>& name : owned)
    {
        if (name.Get() == 0)
            continue;
        if (count == kBatch || (count != 0 && name.GetContext() != context))
        {
            Detail::DeleteGLObjects(Kind, batch, count, context);
            count = 0;
        }
        context = name.GetContext();
        batch[count++] = name.Release();
    }
    if (count != 0)
        Detail::DeleteGLObjects(Kind, batch, count, context);
    owned.clear();
}

using OwnedTexture = GLName<GLObjectKind::Texture>;
using OwnedBuffer = GLName<GLObjectKind::Buffer>;
using OwnedFrameBuffer = GLName<GLObjectKind::FrameBuffer>;
using OwnedProgram = GLName<GLObjectKind::Program>;
using OwnedShader = GLName<GLObjectKind::Shader>;
using OwnedSampler = GLName<GLObjectKind::Sampler>;
using OwnedVertexArray = GLName<GLObjectKind::VertexArray>;
using OwnedQuery = GLName<GLObjectKind::Query>;
} // namespace OpenGL
} // namespace Ulvo

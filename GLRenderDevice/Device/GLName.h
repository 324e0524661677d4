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

// Where an owned name was made: the serial of its context (Context::GetSerial) and of that
// context's share group (Context::GetShareGroup); both 0 for a name made while no context of the
// device was current.
struct GLNameOrigin
{
    std::uint64_t context = 0;
    std::uint64_t shareGroup = 0;

    // The context current on this thread.
    static GLNameOrigin Current() noexcept;
};

namespace Detail
{
// glGen* (glCreateProgram for programs); with a target, glCreateTextures(target) for textures and
// glCreateShader(target) for shaders.
GLuint MakeGLObject(GLObjectKind kind, GLenum target);
// Deletes name where it lives: in its own context when that one lives; else, for the kinds that
// a share group shares (textures, buffers, programs, shaders, samplers), in a live context of its
// share group, since GL keeps such an object while any context of the group lives; else nothing,
// as the object went with its context (framebuffers, vertex arrays and queries belong to their
// context alone) or with its whole group. When another context is current, the deleting one is
// made current for the deletion and the caller's is current again afterwards. A name of origin 0
// is deleted in whatever context is current. Never throws: a failed activation is written to the
// debug log and the name is left to its context.
void DeleteGLObject(GLObjectKind kind, GLuint name, const GLNameOrigin& origin) noexcept;
// The same for count names of one origin, with one look for the context and, where GL has one,
// one delete call.
void DeleteGLObjects(GLObjectKind kind, const GLuint* names, std::size_t count, const GLNameOrigin& origin) noexcept;
} // namespace Detail

// One GL object that its holder owns. Holds 0 or a name together with the context it was made in
// and that context's share group, so that resetting or destroying the handle deletes the object
// where it lives, whichever context is current at that moment, and leaves it alone when it is gone
// (Detail::DeleteGLObject). A filter keeps its objects in such handles; releasing them is
// resetting the handles, and a filter that goes takes them with it. The value holders of ports stay plain names: they do not own what they carry.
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
        : GLName(adopted, adopted != 0 ? GLNameOrigin::Current() : GLNameOrigin())
    {
    }
    // Takes over a name made where origin says (GLNameOrigin::Current() when it was made): names
    // made by the hundred ask for the current context once, not once each.
    GLName(GLuint adopted, const GLNameOrigin& origin) noexcept
        : m_uiName(adopted), m_Origin(adopted != 0 ? origin : GLNameOrigin())
    {
    }
    ~GLName() { Reset(); }

    GLName(GLName&& other) noexcept : m_uiName(other.m_uiName), m_Origin(other.m_Origin)
    {
        other.m_uiName = 0;
        other.m_Origin = GLNameOrigin();
    }
    GLName& operator=(GLName&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            std::swap(m_uiName, other.m_uiName);
            std::swap(m_Origin, other.m_Origin);
        }
        return *this;
    }
    GLName(const GLName&) = delete;
    GLName& operator=(const GLName&) = delete;

    // A new object in the current context. The target is needed for shaders (their type) and
    // makes textures with glCreateTextures, bound to it from the start.
    static GLName Make(GLenum target = 0) { return GLName(Detail::MakeGLObject(Kind, target)); }

    GLuint Get() const noexcept { return m_uiName; }
    // Where the object was made (0 for none).
    const GLNameOrigin& GetOrigin() const noexcept { return m_Origin; }
    operator GLuint() const& noexcept { return m_uiName; }
    // A temporary's name would be deleted with it: OwnedX(f()) takes over a name, X = f() an owned one.
    operator GLuint() const&& = delete;

    // Deletes the object (see Detail::DeleteGLObject); holds 0 afterwards.
    void Reset() noexcept
    {
        if (m_uiName != 0)
            Detail::DeleteGLObject(Kind, m_uiName, m_Origin);
        m_uiName = 0;
        m_Origin = GLNameOrigin();
    }
    // Deletes the object held, then takes over adopted (made in the current context).
    void Reset(GLuint adopted) noexcept { *this = GLName(adopted); }
    // Gives the object up without deleting it; holds 0 afterwards.
    GLuint Release() noexcept
    {
        const GLuint name = m_uiName;
        m_uiName = 0;
        m_Origin = GLNameOrigin();
        return name;
    }

private:
    GLuint m_uiName = 0;
    GLNameOrigin m_Origin;
};

// Deletes every object of the list, in order, and empties it: each run of names made in one
// context goes in one call (see Detail::DeleteGLObjects).
template <GLObjectKind Kind>
void ResetAll(std::vector<GLName<Kind>>& owned) noexcept
{
    constexpr std::size_t kBatch = 256;
    GLuint batch[kBatch];
    std::size_t count = 0;
    GLNameOrigin origin;
    for (GLName<Kind>& name : owned)
    {
        if (name.Get() == 0)
            continue;
        if (count == kBatch || (count != 0 && name.GetOrigin().context != origin.context))
        {
            Detail::DeleteGLObjects(Kind, batch, count, origin);
            count = 0;
        }
        origin = name.GetOrigin();
        batch[count++] = name.Release();
    }
    if (count != 0)
        Detail::DeleteGLObjects(Kind, batch, count, origin);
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

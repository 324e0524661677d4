// Making and deleting owned GL objects, each in its own context.
#include "GLRenderDevice/Device/GLName.h"

#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/Device/DebugLogGL.h"
#include "Platform/EGL.h"

#include <exception>

namespace Ulvo
{
namespace OpenGL
{
// Makes GL objects and deletes them in a context where they exist. An origin holds serials instead
// of a context pointer, so it can outlive its context. DeleteGLObjects looks the serials up again
// and finds the owner, another context of the share group, or nothing to do. If the context it
// picks is not current, that one is activated for the deletion and the caller's is made current
// afterwards.
GLNameOrigin GLNameOrigin::Current() noexcept
{
    const Context* current = Context::FindCurrent();
    return current ? GLNameOrigin{current->GetSerial(), current->GetShareGroup()} : GLNameOrigin();
}

namespace Detail
{
GLuint MakeGLObject(GLObjectKind kind, GLenum target)
{
    // Stays 0 when the GL call fails, which GLName takes as holding nothing.
    GLuint name = 0;
    switch (kind)
    {
    case GLObjectKind::Texture:
        // glGenTextures only reserves a name, which becomes a texture at its first bind;
        // glCreateTextures makes the object at once, as direct state access calls need it.
        if (target != 0)
            glCreateTextures(target, 1, &name);
        else
            glGenTextures(1, &name);
        break;
    case GLObjectKind::Buffer:
        glGenBuffers(1, &name);
        break;
    case GLObjectKind::FrameBuffer:
        glGenFramebuffers(1, &name);
        break;
    case GLObjectKind::Program:
        name = glCreateProgram();
        break;
    case GLObjectKind::Shader:
        name = glCreateShader(target);
        break;
    case GLObjectKind::Sampler:
        glGenSamplers(1, &name);
        break;
    case GLObjectKind::VertexArray:
        glGenVertexArrays(1, &name);
        break;
    case GLObjectKind::Query:
        glGenQueries(1, &name);
        break;
    }
    return name;
}

namespace
{
// Whether the contexts of a share group share objects of the kind; container objects and queries
// belong to the context that made them.
bool SharedInGroup(GLObjectKind kind)
{
    switch (kind)
    {
    case GLObjectKind::FrameBuffer:
    case GLObjectKind::VertexArray:
    case GLObjectKind::Query:
        return false;
    default:
        return true;
    }
}

void Delete(GLObjectKind kind, const GLuint* names, std::size_t count)
{
    const GLsizei n = GLsizei(count);
    switch (kind)
    {
    case GLObjectKind::Texture:
        glDeleteTextures(n, names);
        break;
    case GLObjectKind::Buffer:
        glDeleteBuffers(n, names);
        break;
    case GLObjectKind::FrameBuffer:
        glDeleteFramebuffers(n, names);
        break;
    case GLObjectKind::Program:
        // GL has no call that deletes several programs or shaders, so these two kinds go one by
        // one.
        for (std::size_t i = 0; i < count; ++i)
            glDeleteProgram(names[i]);
        break;
    case GLObjectKind::Shader:
        for (std::size_t i = 0; i < count; ++i)
            glDeleteShader(names[i]);
        break;
    case GLObjectKind::Sampler:
        glDeleteSamplers(n, names);
        break;
    case GLObjectKind::VertexArray:
        glDeleteVertexArrays(n, names);
        break;
    case GLObjectKind::Query:
        glDeleteQueries(n, names);
        break;
    }
}
} // namespace

void DeleteGLObject(GLObjectKind kind, GLuint name, const GLNameOrigin& origin) noexcept
{
    DeleteGLObjects(kind, &name, 1, origin);
}

void DeleteGLObjects(GLObjectKind kind, const GLuint* names, std::size_t count, const GLNameOrigin& origin) noexcept
{
    Context* owner = nullptr;
    if (origin.context != 0)
    {
        owner = Context::FindBySerial(origin.context);
        // Unshared kinds skip this search: in another context of the group the same number can
        // name a different object, which would be deleted instead.
        if (!owner && SharedInGroup(kind))
            owner = Context::FindInShareGroup(origin.shareGroup);
        if (!owner)
            return; // gone with its context or its share group
    }
    // No owner at this point means origin 0, since the other cases without one have returned.
    if (!owner || owner->IsCurrent())
    {
        Delete(kind, names, count);
        return;
    }
    // Another context is current: delete in the owner's, then make the caller's current again.
    const Platform::CurrentGL callers = Platform::GetCurrentGL();
    try
    {
        // Deletion comes after activation: if Activate throws, Delete is skipped, and the names
        // are not deleted in the caller's context by mistake.
        owner->Activate();
        Delete(kind, names, count);
    }
    catch (const std::exception& error)
    {
        GetDebugLog() << "Deleting a GL object failed: " << error.what() << "\n";
    }
    // Stands after the catch block, so the caller's context is made current again after a failed
    // activation too.
    Platform::MakeCurrentAgain(callers);
}
} // namespace Detail
} // namespace OpenGL
} // namespace Ulvo

// Shader port hooks: port handling, uploads, binds and the factories by GL type.
#include "GLRenderDevice/Shaders/GLSLShaderPortHooks.h"

#include "DiveDedav/Filter.h"
#include "DiveDedav/Serializer.h"

#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
namespace Detail
{
namespace
{
// Each overload suits one value type and is picked by overload resolution in
// GLSLUniformValueT::Update, so a value type without an overload here does not compile there. The
// glProgramUniform calls name their program, so it need not be the current one.
void UploadUniform(GLuint program, GLint location, const float& value)
{
    glProgramUniform1fv(program, location, 1, &value);
}
void UploadUniform(GLuint program, GLint location, const int& value)
{
    glProgramUniform1iv(program, location, 1, &value);
}
// The count of 1 means one vec3, not one float; the call reads three consecutive floats from
// GetData().
void UploadUniform(GLuint program, GLint location, const VectorT<float, 3>& value)
{
    glProgramUniform3fv(program, location, 1, value.GetData());
}
void UploadUniform(GLuint program, GLint location, const VectorT<float, 4>& value)
{
    glProgramUniform4fv(program, location, 1, value.GetData());
}
} // namespace

// Both members are stored under their own keys, which are part of the stored form: renaming a key
// breaks the match with data saved earlier.
void SerializeContent(DiveDedav::Serialization::Serializer& serializer, HookType& type)
{
    serializer.Serialize("eHookType", type.eHookType);
    serializer.Serialize("iType", type.iType);
}

BaseGLSLPortHook::~BaseGLSLPortHook() {}

// Empty default for hooks without stored state; the hooks below that hold port handles override
// it.
void BaseGLSLPortHook::Serialize(DiveDedav::Serialization::Serializer&) {}

// Clears only the flag. The overrides call this first and then relax their ports, which stay on
// the filter until RemovePorts runs.
void BaseGLSLPortHook::Deactivate()
{
    bActive = false;
}

void BaseGLSLPortHook::Activate()
{
    bActive = true;
}

// Stores only the port handle. The uniform location is not written, since it belongs to a linked
// program and has to be set again for each one.
template <typename T>
void UniformPortHookT<T>::Serialize(DiveDedav::Serialization::Serializer& serializer)
{
    serializer.Serialize("hPort", hPort);
}

template <typename T>
void UniformPortHookT<T>::Activate()
{
    BaseGLSLPortHook::Activate();
    if (PortClass* port = PortOf(hPort))
    {
        // Undoes what Deactivate did to the port, which matters when a hook that was set aside is
        // taken up again.
        port->SetOptional(false);
        // Update skips a port that is not valid, so without this a value the port already holds
        // would not reach the new program.
        port->SetValid(true);
    }
}

template <typename T>
void UniformPortHookT<T>::Deactivate()
{
    BaseGLSLPortHook::Deactivate();
    if (PortClass* port = PortOf(hPort))
        port->SetOptional(true);
}

template <typename T>
void UniformPortHookT<T>::RemovePorts(DiveDedav::Filter& filter)
{
    filter.RemovePort(hPort);
}

// Ownership of the new port passes to the filter. The hook keeps just the handle and looks the
// port up through PortOf on each use, checking for null.
template <typename T>
void UniformPortHookT<T>::CreatePort(DiveDedav::Filter& filter, const DiveDedav::PortSettings& settings)
{
    filter.AddPort(hPort, std::unique_ptr<DiveDedav::Port>(new PortClass(settings)));
}

template <typename T, GLenum Type>
int GLSLUniformValueT<T, Type>::Update(GLuint program, int textureUnit)
{
    const typename UniformPortHookT<T>::PortClass* port = PortOf(this->hPort);
    // A port that never received a value has nothing to upload.
    if (port && port->IsValid() && port->GetData())
        UploadUniform(program, this->iLocation, *port->GetData());
    // Plain values take no texture unit, so the number goes back unchanged for the next hook.
    return textureUnit;
}

// Takes one texture unit per call. With textureUnit 2 it selects GL_TEXTURE2, binds there, sets
// the uniform to 2 and returns 3 for the next sampler.
template <typename T, GLenum Type, GLenum Target>
int GLSLUniformSamplerT<T, Type, Target>::Update(GLuint program, int textureUnit)
{
    const auto* port = PortOf(this->hPort);
    const T* texture = port ? port->GetData() : nullptr;
    // Has to come before glBindTexture, which acts on the active unit.
    glActiveTexture(GL_TEXTURE0 + textureUnit);
    // Without a texture the unit is still taken, so the other samplers keep their units.
    glBindTexture(Target, texture ? texture->m_uiID : 0);
    // A sampler uniform holds the plain unit index, not the GL_TEXTURE0 based enum used above.
    glProgramUniform1i(program, this->iLocation, textureUnit);
    return textureUnit + 1;
}

void GenericAttributeHook::Serialize(DiveDedav::Serialization::Serializer& serializer)
{
    serializer.Serialize("hPort", hPort);
    // The local carries the current type in and whatever the serializer leaves there out, so the
    // same lines serve saving and loading.
    unsigned int type = eType;
    serializer.Serialize("eType", type);
    eType = type;
}

void GenericAttributeHook::Activate()
{
    BaseGLSLPortHook::Activate();
    if (PortClass* port = PortOf(hPort))
        port->SetOptional(false);
}

void GenericAttributeHook::Deactivate()
{
    BaseGLSLPortHook::Deactivate();
    if (PortClass* port = PortOf(hPort))
        port->SetOptional(true);
}

void GenericAttributeHook::RemovePorts(DiveDedav::Filter& filter)
{
    filter.RemovePort(hPort);
}

void GenericAttributeHook::Bind()
{
    const PortClass* port = PortOf(hPort);
    const BufferObject* buffer = port ? port->GetData() : nullptr;
    GLint size = 0;
    // The component count per vertex: GL_FLOAT_VEC3 gives 3. Other types that CreateAttributeHook
    // accepts, such as GL_INT, leave size at 0 and end in the early return below.
    switch (eType)
    {
    case GL_FLOAT: size = 1; break;
    case GL_FLOAT_VEC2: size = 2; break;
    case GL_FLOAT_VEC3: size = 3; break;
    case GL_FLOAT_VEC4: size = 4; break;
    default: break;
    }
    // Only an array pointed into a buffer is enabled: one without a buffer (no data, buffer
    // name 0, or a type that gets no pointer) would read client memory at address 0. A
    // disabled input takes its current generic value instead.
    if (!buffer || buffer->m_uiID == 0 || size == 0)
        return;
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at that moment, so this
    // bind must come first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer->m_uiID);
    // Stride 0 means tightly packed data: for size 3 the vertices lie 12 bytes apart, starting at
    // offset 0 of the buffer.
    glVertexAttribPointer(iLocation, size, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(iLocation);
}

// Runs without checking whether Bind enabled the array; disabling one that is already disabled has
// no effect.
void GenericAttributeHook::Unbind()
{
    glDisableVertexAttribArray(iLocation);
}

void GenericGLSLPortSurfaceHook::Serialize(DiveDedav::Serialization::Serializer& serializer)
{
    serializer.Serialize("hPortIn", hPortIn);
    serializer.Serialize("hPortOut", hPortOut);
    unsigned int type = eType;
    serializer.Serialize("eType", type);
    eType = type;
}

void GenericGLSLPortSurfaceHook::Activate()
{
    BaseGLSLPortHook::Activate();
    if (PortClass* in = PortOf(hPortIn))
        in->SetOptional(false);
}

void GenericGLSLPortSurfaceHook::Deactivate()
{
    BaseGLSLPortHook::Deactivate();
    if (PortClass* in = PortOf(hPortIn))
        in->SetOptional(true);
    if (PortClass* out = PortOf(hPortOut))
        out->SetOptional(true);
}

void GenericGLSLPortSurfaceHook::RemovePorts(DiveDedav::Filter& filter)
{
    filter.RemovePort(hPortIn);
    filter.RemovePort(hPortOut);
}

// Attaches mip level 0 of the input port's texture to the frame buffer bound to GL_FRAMEBUFFER and
// returns the attachment index, or -1 when the port or its texture is missing.
int GenericGLSLPortSurfaceHook::Attach()
{
    const PortClass* in = PortOf(hPortIn);
    const TextureObject2D* texture = in ? in->GetData() : nullptr;
    if (!texture)
        return -1;
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + iLocation, texture->m_uiID, 0);
    return iLocation;
}

void GenericGLSLPortSurfaceHook::Detach()
{
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + iLocation, 0, 0);
}

// The texture drawn into arrives on the input port and is passed on through the output port, so
// later filters can read the result. Both ports must exist.
void GenericGLSLPortSurfaceHook::Forward()
{
    PortClass* in = PortOf(hPortIn);
    PortClass* out = PortOf(hPortOut);
    if (in && out)
        out->SetData(in->GetData(), true);
}

namespace
{
const int DrawBufferCount = 8;

// Keeps the location usable as an index into the eight draw buffers: 0 to 7 pass, while -1 and 8
// do not.
bool HasDrawBuffer(const GenericGLSLPortSurfaceHook& hook)
{
    return hook.iLocation >= 0 && hook.iLocation < DrawBufferCount;
}
} // namespace

std::vector<unsigned int> AttachSurfaceHooks(SurfaceHookMap& hooks)
{
    // Entries start as GL_NONE, so an output without a texture is discarded. A hook at location 2
    // sets entry 2 to GL_COLOR_ATTACHMENT2, which keeps shader output and attachment numbers
    // equal.
    std::vector<unsigned int> drawBuffers(DrawBufferCount, GL_NONE);
    for (auto& entry : hooks)
    {
        GenericGLSLPortSurfaceHook& hook = *entry.second;
        if (!hook.bActive || !HasDrawBuffer(hook))
            continue;
        const int location = hook.Attach();
        if (location >= 0)
            drawBuffers[location] = GL_COLOR_ATTACHMENT0 + location;
    }
    return drawBuffers;
}

// Uses the same test as AttachSurfaceHooks, so a hook's active flag and location must not change
// between the two calls, or its texture stays attached.
void DetachSurfaceHooks(SurfaceHookMap& hooks)
{
    for (auto& entry : hooks)
        if (entry.second->bActive && HasDrawBuffer(*entry.second))
            entry.second->Detach();
}

// Maps the GL type of a uniform to its hook class. Types not listed, GL_FLOAT_VEC2 for example,
// throw. A new plain value type needs a case here and an UploadUniform overload.
std::unique_ptr<BaseGLSLPortUniformHook> CreateUniformHook(int type)
{
    switch (type)
    {
    case GL_FLOAT: return std::make_unique<GLSLUniform_Float>();
    case GL_FLOAT_VEC3: return std::make_unique<GLSLUniform_Vec3f>();
    case GL_FLOAT_VEC4: return std::make_unique<GLSLUniform_Vec4f>();
    case GL_INT: return std::make_unique<GLSLUniform_Int>();
    case GL_SAMPLER_2D: return std::make_unique<GLSLUniform_Sampler2D>();
    case GL_SAMPLER_CUBE: return std::make_unique<GLSLUniform_SamplerCube>();
    case GL_INT_SAMPLER_1D: return std::make_unique<GLSLUniform_ISampler1D>();
    case GL_INT_SAMPLER_2D: return std::make_unique<GLSLUniform_ISampler2D>();
    case GL_INT_SAMPLER_3D: return std::make_unique<GLSLUniform_ISampler3D>();
    case GL_UNSIGNED_INT_SAMPLER_1D: return std::make_unique<GLSLUniform_USampler1D>();
    case GL_UNSIGNED_INT_SAMPLER_2D: return std::make_unique<GLSLUniform_USampler2D>();
    case GL_UNSIGNED_INT_SAMPLER_3D: return std::make_unique<GLSLUniform_USampler3D>();
    default: throw std::runtime_error("Invalid GLSL Uniform Hook-Type");
    }
}

namespace
{
// The vertex-input types that a buffer can feed: scalars, vectors and matrices of
// int, unsigned int, float and double (no booleans).
bool IsAttributeType(int type)
{
    switch (type)
    {
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT:
    case GL_DOUBLE: return true;
    default: break;
    }
    // Each range relies on the GL enum values being consecutive. GL_FLOAT_VEC2 to GL_INT_VEC4
    // covers the float and int vectors and stops just before GL_BOOL, which keeps booleans out.
    return (type >= GL_FLOAT_VEC2 && type <= GL_INT_VEC4) || (type >= GL_FLOAT_MAT2 && type <= GL_FLOAT_MAT4) ||
           (type >= GL_FLOAT_MAT2x3 && type <= GL_FLOAT_MAT4x3) ||
           (type >= GL_UNSIGNED_INT_VEC2 && type <= GL_UNSIGNED_INT_VEC4) ||
           (type >= GL_DOUBLE_MAT2 && type <= GL_DOUBLE_MAT4x3) || (type >= GL_DOUBLE_VEC2 && type <= GL_DOUBLE_VEC4);
}
} // namespace

std::unique_ptr<GenericAttributeHook> CreateAttributeHook(int type)
{
    if (!IsAttributeType(type))
        throw std::runtime_error("Invalid GLSL Attribute Hook-Type");
    return std::make_unique<GenericAttributeHook>(type);
}

std::unique_ptr<GenericGLSLPortSurfaceHook> CreateSurfaceHook(int type)
{
    // Surfaces accept the attribute types and also the booleans, GL_BOOL to GL_BOOL_VEC4; anything
    // else, such as a sampler type, throws before a hook is made.
    if (!IsAttributeType(type) && !(type >= GL_BOOL && type <= GL_BOOL_VEC4))
        throw std::runtime_error("Invalid GLSL Surface Hook-Type");
    return std::make_unique<GenericGLSLPortSurfaceHook>(type);
}
} // namespace Detail
} // namespace OpenGL
} // namespace Ulvo

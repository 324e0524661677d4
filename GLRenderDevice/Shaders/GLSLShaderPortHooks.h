// The hooks that tie one active GLSL variable to the filter ports that feed or receive it.
#pragma once

#include "DiveDedav/PortHandle.h"
#include "DiveDedav/PortSettings.h"
#include "DiveDedav/SimplePortT.h"
#include "DiveDedav/DefaultPorts.h"
#include "GLRenderDevice/Device/GLPortTypes.h"

#include <GL/glew.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
class Filter;
namespace Serialization
{
class Serializer;
}
} // namespace DiveDedav

namespace OpenGL
{
// Only the shader port hooker makes, stores and destroys hooks; they are not part of the
// library's interface. A hook holds handles only: its ports belong to the filter, and
// destroying a hook leaves them there.
namespace Detail
{
// The program interface of a variable (GL_UNIFORM, GL_PROGRAM_INPUT, GL_PROGRAM_OUTPUT)
// and its GL type.
struct HookType
{
    std::int32_t eHookType;
    std::int32_t iType;
};
// The record's content in the object form: the named values "eHookType" and "iType".
void SerializeContent(DiveDedav::Serialization::Serializer& serializer, HookType& type);

class BaseGLSLPortHook
{
public:
    virtual ~BaseGLSLPortHook() = 0;
    virtual HookType GetHookType() const = 0;
    // The hook's own data, into the serializer's current node.
    virtual void Serialize(DiveDedav::Serialization::Serializer& serializer);
    // A set-aside hook's input ports are optional, so the filter may run without the variable.
    virtual void Deactivate();
    virtual void Activate();
    virtual void RemovePorts(DiveDedav::Filter& filter) = 0;

    // Only active hooks upload, bind or forward anything.
    bool bActive = false;
    int iLocation = -1;
};

class BaseGLSLPortUniformHook : public BaseGLSLPortHook
{
public:
    // Moves the port's value into the program; returns the next free texture unit.
    virtual int Update(GLuint program, int textureUnit) = 0;
    virtual void CreatePort(DiveDedav::Filter& filter, const DiveDedav::PortSettings& settings) = 0;
};

// The handle's port. An empty handle throws "Null pointer exception in PortHandle"; a port
// that someone else removed from the filter is null, and the hooks then leave it alone.
template <typename P>
P* PortOf(const DiveDedav::PortHandle<P>& handle)
{
    return handle.operator->();
}

// What the uniform hooks of one port value type share: the port and its handling.
template <typename T>
class UniformPortHookT : public BaseGLSLPortUniformHook
{
public:
    using PortClass = DiveDedav::SimplePortT<T>;

    void Serialize(DiveDedav::Serialization::Serializer& serializer) override;
    void Activate() override;
    void Deactivate() override;
    void RemovePorts(DiveDedav::Filter& filter) override;
    void CreatePort(DiveDedav::Filter& filter, const DiveDedav::PortSettings& settings) override;

    DiveDedav::PortHandle<PortClass> hPort;
};

// Scalar and vector uniforms: upload the port's value when a new one arrived.
template <typename T, GLenum Type>
class GLSLUniformValueT : public UniformPortHookT<T>
{
public:
    HookType GetHookType() const override { return {GL_UNIFORM, static_cast<std::int32_t>(Type)}; }
    int Update(GLuint program, int textureUnit) override;
};

// Sampler uniforms: bind the port's texture to the next unit and point the sampler at it.
template <typename T, GLenum Type, GLenum Target>
class GLSLUniformSamplerT : public UniformPortHookT<T>
{
public:
    HookType GetHookType() const override { return {GL_UNIFORM, static_cast<std::int32_t>(Type)}; }
    int Update(GLuint program, int textureUnit) override;
};

using GLSLUniform_Float = GLSLUniformValueT<float, GL_FLOAT>;
using GLSLUniform_Vec3f = GLSLUniformValueT<VectorT<float, 3>, GL_FLOAT_VEC3>;
using GLSLUniform_Vec4f = GLSLUniformValueT<VectorT<float, 4>, GL_FLOAT_VEC4>;
using GLSLUniform_Int = GLSLUniformValueT<int, GL_INT>;
using GLSLUniform_Sampler2D = GLSLUniformSamplerT<TextureObject2D, GL_SAMPLER_2D, GL_TEXTURE_2D>;
using GLSLUniform_SamplerCube = GLSLUniformSamplerT<TextureObjectCube, GL_SAMPLER_CUBE, GL_TEXTURE_CUBE_MAP>;
// The integer samplers of every dimension take a 2D-texture port; only the target follows the sampler.
using GLSLUniform_ISampler1D = GLSLUniformSamplerT<TextureObject2D, GL_INT_SAMPLER_1D, GL_TEXTURE_1D>;
using GLSLUniform_ISampler2D = GLSLUniformSamplerT<TextureObject2D, GL_INT_SAMPLER_2D, GL_TEXTURE_2D>;
using GLSLUniform_ISampler3D = GLSLUniformSamplerT<TextureObject2D, GL_INT_SAMPLER_3D, GL_TEXTURE_3D>;
using GLSLUniform_USampler1D = GLSLUniformSamplerT<TextureObject2D, GL_UNSIGNED_INT_SAMPLER_1D, GL_TEXTURE_1D>;
using GLSLUniform_USampler2D = GLSLUniformSamplerT<TextureObject2D, GL_UNSIGNED_INT_SAMPLER_2D, GL_TEXTURE_2D>;
using GLSLUniform_USampler3D = GLSLUniformSamplerT<TextureObject2D, GL_UNSIGNED_INT_SAMPLER_3D, GL_TEXTURE_3D>;

// A vertex input fed by a buffer object.
class GenericAttributeHook : public BaseGLSLPortHook
{
public:
    using PortClass = DiveDedav::SimplePortT<BufferObject>;

    explicit GenericAttributeHook(GLenum type) : eType(type) { bActive = true; }

    HookType GetHookType() const override { return {GL_PROGRAM_INPUT, static_cast<std::int32_t>(eType)}; }
    void Serialize(DiveDedav::Serialization::Serializer& serializer) override;
    void Activate() override;
    void Deactivate() override;
    void RemovePorts(DiveDedav::Filter& filter) override;

    // Binds the buffer as the input's vertex array; float inputs of one to four components
    // also get their pointer. An input whose port has no buffer yet is left disabled.
    void Bind();
    void Unbind();

    GLenum eType;
    DiveDedav::PortHandle<PortClass> hPort;
};

// A fragment output that renders into the texture of its input port and passes it on.
class GenericGLSLPortSurfaceHook : public BaseGLSLPortHook
{
public:
    using PortClass = DiveDedav::SimplePortT<TextureObject2D>;

    explicit GenericGLSLPortSurfaceHook(GLenum type) : eType(type) { bActive = true; }

    HookType GetHookType() const override { return {GL_PROGRAM_OUTPUT, static_cast<std::int32_t>(eType)}; }
    void Serialize(DiveDedav::Serialization::Serializer& serializer) override;
    // The output port's optional flag is left as it is.
    void Activate() override;
    void Deactivate() override;
    void RemovePorts(DiveDedav::Filter& filter) override;

    // Attaches the target texture to the bound frame buffer at GL_COLOR_ATTACHMENT0 + iLocation
    // and returns iLocation; -1 (nothing attached) while the input port has no texture.
    int Attach();
    void Detach();
    // The output port points to the input's texture object; nothing is copied.
    void Forward();

    GLenum eType;
    DiveDedav::PortHandle<PortClass> hPortIn;
    DiveDedav::PortHandle<PortClass> hPortOut;
};

using SurfaceHookMap = std::map<std::string, std::unique_ptr<GenericGLSLPortSurfaceHook>>;

// Attaches the targets of the active hooks in name order and returns the eight-entry
// draw-buffer list, GL_COLOR_ATTACHMENT0 + location at each attached location and 0
// elsewhere. A location outside the list is skipped, as is a hook without a texture.
std::vector<unsigned int> AttachSurfaceHooks(SurfaceHookMap& hooks);
// Detaches what AttachSurfaceHooks may have attached.
void DetachSurfaceHooks(SurfaceHookMap& hooks);

// Each returns a new hook for the GL type, or throws std::runtime_error "Invalid GLSL
// Uniform Hook-Type" (Attribute, Surface) for a type without a hook.
std::unique_ptr<BaseGLSLPortUniformHook> CreateUniformHook(int type);
std::unique_ptr<GenericAttributeHook> CreateAttributeHook(int type);
std::unique_ptr<GenericGLSLPortSurfaceHook> CreateSurfaceHook(int type);
} // namespace Detail
} // namespace OpenGL
} // namespace Ulvo

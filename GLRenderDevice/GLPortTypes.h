// The OpenGL port types: textures, buffers, materials and their draw groups by pointer.
#pragma once

#include "DiveDedav/PortTypeNames.h"
#include "DiveDedav/SimplePortT.h"
#include "GLRenderDevice/BufferObject.h"
#include "GLRenderDevice/GLuintPort.h"
#include "GLRenderDevice/SimpleMaterial.h"
#include "GLRenderDevice/TextureObject.h"

#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
// Transported and stored type names are equal, so only ports of one value type connect.
template <>
struct PortTypeNames<Ulvo::OpenGL::TextureObject2D>
{
    // ClassName repeats the alias that namespace OpenGL declares below for the same port, while
    // the other two strings spell the value type. Keep the string and the alias in step when
    // renaming either.
    static constexpr const char* ClassName = "Ulvo::OpenGL::TexturePort2D";
    static constexpr const char* TransportedType = "Ulvo::OpenGL::TextureObject2D";
    static constexpr const char* StoredType = "Ulvo::OpenGL::TextureObject2D";
};
// The type names differ from those of the 2D and cube textures, so under the rule above a 3D
// texture port connects to neither.
template <>
struct PortTypeNames<Ulvo::OpenGL::TextureObject3D>
{
    static constexpr const char* ClassName = "Ulvo::OpenGL::TexturePort3D";
    static constexpr const char* TransportedType = "Ulvo::OpenGL::TextureObject3D";
    static constexpr const char* StoredType = "Ulvo::OpenGL::TextureObject3D";
};
template <>
struct PortTypeNames<Ulvo::OpenGL::TextureObjectCube>
{
    static constexpr const char* ClassName = "Ulvo::OpenGL::TexturePortCube";
    static constexpr const char* TransportedType = "Ulvo::OpenGL::TextureObjectCube";
    static constexpr const char* StoredType = "Ulvo::OpenGL::TextureObjectCube";
};
// Vertex and index buffers share this one holder type. The type names cannot tell them apart, so a
// matching connection says nothing about the buffer's contents.
template <>
struct PortTypeNames<Ulvo::OpenGL::BufferObject>
{
    static constexpr const char* ClassName = "Ulvo::OpenGL::BufferPort";
    static constexpr const char* TransportedType = "Ulvo::OpenGL::BufferObject";
    static constexpr const char* StoredType = "Ulvo::OpenGL::BufferObject";
};
// The groups refer to materials by index only. A consumer needs the material vector that belongs
// to them, which travels through a port of its own.
template <>
struct PortTypeNames<std::vector<Ulvo::OpenGL::SimpleMaterialGroup>>
{
    static constexpr const char* ClassName = "Ulvo::OpenGL::VecOfMaterialGroupPort";
    static constexpr const char* TransportedType = "std::vector<Ulvo::OpenGL::SimpleMaterialGroup>";
    static constexpr const char* StoredType = "std::vector<Ulvo::OpenGL::SimpleMaterialGroup>";
};
template <>
struct PortTypeNames<std::vector<Ulvo::OpenGL::SimpleMaterial>>
{
    // This class name has no "Port" ending, unlike the others here; the alias below is spelled the
    // same way.
    static constexpr const char* ClassName = "Ulvo::OpenGL::VecOfMaterials";
    static constexpr const char* TransportedType = "std::vector<Ulvo::OpenGL::SimpleMaterial>";
    static constexpr const char* StoredType = "std::vector<Ulvo::OpenGL::SimpleMaterial>";
};
// A single material is a different value type from the vector of materials, so the two ports do
// not connect to each other.
template <>
struct PortTypeNames<Ulvo::OpenGL::SimpleMaterial>
{
    static constexpr const char* ClassName = "Ulvo::OpenGL::SimpleMaterialPort";
    static constexpr const char* TransportedType = "Ulvo::OpenGL::SimpleMaterial";
    static constexpr const char* StoredType = "Ulvo::OpenGL::SimpleMaterial";
};

// Instantiated once, in the render device, and used from there by the GL plug-ins.
extern template class SimplePortT<Ulvo::OpenGL::TextureObject2D>;
// These declarations keep including files from instantiating the class themselves. They must stay
// below the specialisations, which have to be declared before anything instantiates a port that
// uses them. A further port type needs its names above, a line here and one matching instantiation
// definition in the render device; without that definition its users fail to link.
extern template class SimplePortT<Ulvo::OpenGL::TextureObject3D>;
extern template class SimplePortT<Ulvo::OpenGL::TextureObjectCube>;
extern template class SimplePortT<Ulvo::OpenGL::BufferObject>;
extern template class SimplePortT<std::vector<Ulvo::OpenGL::SimpleMaterialGroup>>;
extern template class SimplePortT<std::vector<Ulvo::OpenGL::SimpleMaterial>>;
extern template class SimplePortT<Ulvo::OpenGL::SimpleMaterial>;
} // namespace DiveDedav

namespace OpenGL
{
// The port classes under their registered names.
using TexturePort2D = Ulvo::DiveDedav::SimplePortT<TextureObject2D>;
using TexturePort3D = Ulvo::DiveDedav::SimplePortT<TextureObject3D>;
using TexturePortCube = Ulvo::DiveDedav::SimplePortT<TextureObjectCube>;
using BufferPort = Ulvo::DiveDedav::SimplePortT<BufferObject>;
using VecOfMaterialGroupPort = Ulvo::DiveDedav::SimplePortT<std::vector<SimpleMaterialGroup>>;
using VecOfMaterials = Ulvo::DiveDedav::SimplePortT<std::vector<SimpleMaterial>>;
using SimpleMaterialPort = Ulvo::DiveDedav::SimplePortT<SimpleMaterial>;
} // namespace OpenGL
} // namespace Ulvo

// The OpenGL port types: textures, buffers, materials and their draw groups by pointer.
#pragma once

#include "DiveDedav/PortTypeNames.h"
#include "DiveDedav/SimplePortT.h"
#include "GLRenderDevice/Device/BufferObject.h"
#include "GLRenderDevice/Device/GLuintPort.h"
#include "GLRenderDevice/FilterKit/SimpleMaterial.h"
#include "GLRenderDevice/Device/TextureObject.h"

#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
// Names the port types that carry GL objects and declares their SimplePortT classes, which the
// aliases in namespace OpenGL then shorten. Each carried type appears three times, as a name
// entry, an extern template line and an alias, and these must stay in step. The first string of an
// entry is the full name of the alias, the second that of the carried type.
ULVO_PORT_TYPE_NAMES(Ulvo::OpenGL::TextureObject2D, "Ulvo::OpenGL::TexturePort2D", "Ulvo::OpenGL::TextureObject2D")
ULVO_PORT_TYPE_NAMES(Ulvo::OpenGL::TextureObject3D, "Ulvo::OpenGL::TexturePort3D", "Ulvo::OpenGL::TextureObject3D")
ULVO_PORT_TYPE_NAMES(Ulvo::OpenGL::TextureObjectCube, "Ulvo::OpenGL::TexturePortCube", "Ulvo::OpenGL::TextureObjectCube")
ULVO_PORT_TYPE_NAMES(Ulvo::OpenGL::BufferObject, "Ulvo::OpenGL::BufferPort", "Ulvo::OpenGL::BufferObject")
ULVO_PORT_TYPE_NAMES(std::vector<Ulvo::OpenGL::SimpleMaterialGroup>, "Ulvo::OpenGL::VecOfMaterialGroupPort",
                     "std::vector<Ulvo::OpenGL::SimpleMaterialGroup>")
ULVO_PORT_TYPE_NAMES(std::vector<Ulvo::OpenGL::SimpleMaterial>, "Ulvo::OpenGL::VecOfMaterials",
                     "std::vector<Ulvo::OpenGL::SimpleMaterial>")
ULVO_PORT_TYPE_NAMES(Ulvo::OpenGL::SimpleMaterial, "Ulvo::OpenGL::SimpleMaterialPort", "Ulvo::OpenGL::SimpleMaterial")

// Instantiated once, in the render device, and used from there by the GL plug-ins.
extern template class SimplePortT<Ulvo::OpenGL::TextureObject2D>;
// An extern template line keeps including files from instantiating the class implicitly, so
// linking relies on the single explicit instantiation. A port type added here needs its
// instantiation there too, or its members that are not inline stay unresolved.
extern template class SimplePortT<Ulvo::OpenGL::TextureObject3D>;
extern template class SimplePortT<Ulvo::OpenGL::TextureObjectCube>;
extern template class SimplePortT<Ulvo::OpenGL::BufferObject>;
extern template class SimplePortT<std::vector<Ulvo::OpenGL::SimpleMaterialGroup>>;
extern template class SimplePortT<std::vector<Ulvo::OpenGL::SimpleMaterial>>;
// One material and a vector of materials give two distinct port classes, hence the separate
// entries.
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

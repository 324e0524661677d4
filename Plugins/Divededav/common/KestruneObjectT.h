// The object record of the layered-perspective libraries: one mesh group prepared for drawing.
// Each library declares its own type from it (InversePerspectivewithTexture::KestruneObject,
// InversePerspective::KestruneObject), so that object ports of one never connect to the other's.
#pragma once

#include "DiveDedav/PortTypeNames.h"
#include "DiveDedav/SimplePortT.h"
#include "GLRenderDevice/FilterKit/MeshGroupObject.h"

#include <vector>

namespace OrvsPlugin
{
// The fields of MeshGroupObject; the material index buffer is an array buffer, and both buffer
// names are 0 for an object without triangles. The library tells the types apart and names their
// ports: it holds the texts ObjectPortName and ObjectTypeName (the single-object port's class name
// and transported type), ListPortName and ListTypeName (the same for the list port).
template <typename Library>
class KestruneObjectT : public Ulvo::OpenGL::MeshGroupObject
{
};

template <typename Library>
using KestruneObjectPortT = Ulvo::DiveDedav::SimplePortT<KestruneObjectT<Library>*>;
template <typename Library>
using KestruneObjectListPortT = Ulvo::DiveDedav::SimplePortT<std::vector<KestruneObjectT<Library>*>>;
} // namespace OrvsPlugin

namespace Ulvo
{
namespace DiveDedav
{
template <typename Library>
struct PortTypeNames<OrvsPlugin::KestruneObjectT<Library>*>
{
    static constexpr const char* ClassName = Library::ObjectPortName;
    static constexpr const char* TransportedType = Library::ObjectTypeName;
    static constexpr const char* StoredType = Library::ObjectTypeName;
};

template <typename Library>
struct PortTypeNames<std::vector<OrvsPlugin::KestruneObjectT<Library>*>>
{
    static constexpr const char* ClassName = Library::ListPortName;
    static constexpr const char* TransportedType = Library::ListTypeName;
    static constexpr const char* StoredType = Library::ListTypeName;
};
} // namespace DiveDedav
} // namespace Ulvo

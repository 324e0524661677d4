// The thirty built-in port types: their names, their classes and their registration.
#pragma once

#include "DiveDedav/ContainerPortT.h"
#include "Singleton/Core.h"
#include "DiveDedav/ImageData.h"
#include "DiveDedav/LightSource.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/PortTypeNames.h"
#include "DiveDedav/Mesh.h"
#include "DiveDedav/SimplePortT.h"
#include "DiveDedav/VectorT.h"

#include <string>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
// Ties the C++ type a port carries to two strings: the name of the port class and the carried type
// as text. The container of light sources follows as a specialization because its container is
// named separately. The aliases further down build the port classes from the same C++ types, and
// RegisterDefaultPorts registers them through those aliases, so a new built-in port needs a names
// entry, an alias and a registration call. The strings are written by hand: renaming an alias
// leaves its string as it was, and "std::vector< float >" with its inner blanks is a different
// text from "std::vector<float>".
ULVO_PORT_TYPE_NAMES(bool, "Ulvo::BoolPort", "bool")
ULVO_PORT_TYPE_NAMES(int, "Ulvo::IntPort", "int")
ULVO_PORT_TYPE_NAMES(unsigned int, "Ulvo::UnsignedIntPort", "unsigned int")
ULVO_PORT_TYPE_NAMES(float, "Ulvo::FloatPort", "float")
ULVO_PORT_TYPE_NAMES(double, "Ulvo::DoublePort", "double")
ULVO_PORT_TYPE_NAMES(std::string, "Ulvo::StringPort", "std::string")
ULVO_PORT_TYPE_NAMES(std::wstring, "Ulvo::WStringPort", "std::wstring")
ULVO_PORT_TYPE_NAMES(Vector2f, "Ulvo::Vector2fPort", "Ulvo::Vector2f")
ULVO_PORT_TYPE_NAMES(Vector2d, "Ulvo::Vector2dPort", "Ulvo::Vector2d")
ULVO_PORT_TYPE_NAMES(Vector2i, "Ulvo::Vector2iPort", "Ulvo::Vector2i")
ULVO_PORT_TYPE_NAMES(Vector3f, "Ulvo::Vector3fPort", "Ulvo::Vector3f")
ULVO_PORT_TYPE_NAMES(Vector3d, "Ulvo::Vector3dPort", "Ulvo::Vector3d")
ULVO_PORT_TYPE_NAMES(Vector3i, "Ulvo::Vector3iPort", "Ulvo::Vector3i")
ULVO_PORT_TYPE_NAMES(Vector4f, "Ulvo::Vector4fPort", "Ulvo::Vector4f")
ULVO_PORT_TYPE_NAMES(Vector4d, "Ulvo::Vector4dPort", "Ulvo::Vector4d")
ULVO_PORT_TYPE_NAMES(Vector4i, "Ulvo::Vector4iPort", "Ulvo::Vector4i")
ULVO_PORT_TYPE_NAMES(Matrix44f, "Ulvo::Matrix44fPort", "Ulvo::Matrix44f")
ULVO_PORT_TYPE_NAMES(Matrix33f, "Ulvo::Matrix33fPort", "Ulvo::Matrix33f")
ULVO_PORT_TYPE_NAMES(std::vector<float>, "Ulvo::VecOfFloatPort", "std::vector< float >")
ULVO_PORT_TYPE_NAMES(std::vector<double>, "Ulvo::VecOfDoublePort", "std::vector< double >")
ULVO_PORT_TYPE_NAMES(std::vector<int>, "Ulvo::VecOfIntPort", "std::vector< int >")
ULVO_PORT_TYPE_NAMES(std::vector<unsigned int>, "Ulvo::VecOfUIntPort", "std::vector< unsigned int >")
ULVO_PORT_TYPE_NAMES(std::vector<Vector2f>, "Ulvo::VecOfVec2fPort", "std::vector< Ulvo::Vector2f >")
ULVO_PORT_TYPE_NAMES(std::vector<Vector3f>, "Ulvo::VecOfVec3fPort", "std::vector< Ulvo::Vector3f >")
ULVO_PORT_TYPE_NAMES(std::vector<Vector4f>, "Ulvo::VecOfVec4fPort", "std::vector< Ulvo::Vector4f >")
ULVO_PORT_TYPE_NAMES(GFX::ImageData, "Ulvo::GFX::ImagePort", "Ulvo::GFX::ImageData")
ULVO_PORT_TYPE_NAMES(GFX::Mesh, "Ulvo::GFX::MeshPort", "Ulvo::GFX::Mesh")
ULVO_PORT_TYPE_NAMES(GFX::LightSource, "Ulvo::GFX::LightSourcePort", "Ulvo::GFX::LightSource")
ULVO_PORT_TYPE_NAMES(std::vector<GFX::Mesh>, "Ulvo::GFX::VecOfMeshPort", "std::vector< Ulvo::GFX::Mesh >")

template <>
struct ContainerPortTypeNames<GFX::LightSource, std::vector>
{
    // Spells the full path of the alias in the GFX namespace below. The specialization is chosen
    // by element type and container template together, so light sources in another container would
    // need one of their own. It has to be declared before anything instantiates these names for
    // the same pair; the alias alone does not do that.
    static constexpr const char* ClassName = "Ulvo::GFX::ContainerPortVecOfLightSources";
    // Names a single light source, not the vector, in the same text as the entry of
    // LightSourcePort. VecOfMeshPort differs here: it is a simple port whose carried type is the
    // whole vector of meshes.
    static constexpr const char* TransportedType = "Ulvo::GFX::LightSource";
    // The bare template name without an element type, since TransportedType already gives that.
    // Read together, the two describe a std::vector of Ulvo::GFX::LightSource.
    static constexpr const char* StoredType = "std::vector";
};

// Registers a creator for each built-in port type with the core's filter registry, in
// table order, replacing any creator registered under the same name before.
void RegisterDefaultPorts(Core& core);
} // namespace DiveDedav

// The built-in port classes under their registered names.
using BoolPort = DiveDedav::SimplePortT<bool>;
using IntPort = DiveDedav::SimplePortT<int>;
using UnsignedIntPort = DiveDedav::SimplePortT<unsigned int>;
using FloatPort = DiveDedav::SimplePortT<float>;
using DoublePort = DiveDedav::SimplePortT<double>;
using StringPort = DiveDedav::SimplePortT<std::string>;
using WStringPort = DiveDedav::SimplePortT<std::wstring>;
using Vector2fPort = DiveDedav::SimplePortT<Vector2f>;
using Vector2dPort = DiveDedav::SimplePortT<Vector2d>;
using Vector2iPort = DiveDedav::SimplePortT<Vector2i>;
using Vector3fPort = DiveDedav::SimplePortT<Vector3f>;
using Vector3dPort = DiveDedav::SimplePortT<Vector3d>;
using Vector3iPort = DiveDedav::SimplePortT<Vector3i>;
using Vector4fPort = DiveDedav::SimplePortT<Vector4f>;
using Vector4dPort = DiveDedav::SimplePortT<Vector4d>;
using Vector4iPort = DiveDedav::SimplePortT<Vector4i>;
using Matrix44fPort = DiveDedav::SimplePortT<Matrix44f>;
using Matrix33fPort = DiveDedav::SimplePortT<Matrix33f>;
using VecOfFloatPort = DiveDedav::SimplePortT<std::vector<float>>;
using VecOfDoublePort = DiveDedav::SimplePortT<std::vector<double>>;
using VecOfIntPort = DiveDedav::SimplePortT<std::vector<int>>;
using VecOfUIntPort = DiveDedav::SimplePortT<std::vector<unsigned int>>;
using VecOfVec2fPort = DiveDedav::SimplePortT<std::vector<Vector2f>>;
using VecOfVec3fPort = DiveDedav::SimplePortT<std::vector<Vector3f>>;
using VecOfVec4fPort = DiveDedav::SimplePortT<std::vector<Vector4f>>;

namespace GFX
{
using ImagePort = DiveDedav::SimplePortT<ImageData>;
using MeshPort = DiveDedav::SimplePortT<Mesh>;
using LightSourcePort = DiveDedav::SimplePortT<LightSource>;
using VecOfMeshPort = DiveDedav::SimplePortT<std::vector<Mesh>>;
using ContainerPortVecOfLightSources = DiveDedav::ContainerPortT<LightSource, std::vector>;
} // namespace GFX
} // namespace Ulvo

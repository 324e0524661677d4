// The three fixed names of a port type, supplied per value type by specialisation.
#pragma once

namespace Ulvo
{
namespace DiveDedav
{
// Each value type that a SimplePortT carries specialises this with
//     static constexpr const char* ClassName;        // the registered name, e.g. "Ulvo::FloatPort"
//     static constexpr const char* TransportedType;  // compared when ports are connected
//     static constexpr const char* StoredType;       // informational
// There is no general definition, so a port of an unnamed type does not compile.
template <typename T>
struct PortTypeNames;

// The specialisation for a type whose transported and stored type names are the same; written
// inside namespace Ulvo::DiveDedav.
#define ULVO_PORT_TYPE_NAMES(TYPE, CLASS_NAME, TYPE_NAME)         \
    template <>                                                   \
    struct PortTypeNames<TYPE>                                    \
    {                                                             \
        static constexpr const char* ClassName = CLASS_NAME;      \
        static constexpr const char* TransportedType = TYPE_NAME; \
        static constexpr const char* StoredType = TYPE_NAME;      \
    };

// The same for a ContainerPortT<T, C>; its transported type is that of the
// single-value port of T, so those sources can feed it.
template <typename T, template <typename...> class C>
struct ContainerPortTypeNames;
} // namespace DiveDedav
} // namespace Ulvo

// Port types a library registers after its filter records: a static PortTypeRegistrar per source
// file that declares port types, collected per library as FilterRegistrar collects filter records.
#pragma once

#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/FilterRegistry.h"

#include <functional>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
// Registers one or more port types with a registry.
using PortTypeRegistration = std::function<void(FilterRegistry&)>;

// This library's port-type registrations in the order their registrars ran. Empty in a library
// without port types of its own.
ULVO_LIBRARY_LOCAL std::vector<PortTypeRegistration>& GetLibraryPortTypes();

// One per source file that declares port types, as a static object:
//     static const PortTypeRegistrar s_Ports(RegisterSomePortTypes);
class ULVO_LIBRARY_LOCAL PortTypeRegistrar
{
public:
    explicit PortTypeRegistrar(PortTypeRegistration registration);
};
} // namespace DiveDedav
} // namespace Ulvo

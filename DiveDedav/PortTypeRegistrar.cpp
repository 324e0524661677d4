// The library's port-type registrations (see PortTypeRegistrar.h).
#include "DiveDedav/PortTypeRegistrar.h"

namespace Ulvo
{
namespace DiveDedav
{
std::vector<PortTypeRegistration>& GetLibraryPortTypes()
{
    static std::vector<PortTypeRegistration> registrations;
    return registrations;
}

PortTypeRegistrar::PortTypeRegistrar(PortTypeRegistration registration)
{
    GetLibraryPortTypes().push_back(std::move(registration));
}
} // namespace DiveDedav
} // namespace Ulvo

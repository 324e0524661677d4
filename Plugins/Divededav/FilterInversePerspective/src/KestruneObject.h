// The object record of this library and the two port types that carry objects.
#pragma once

#include "Plugins/Divededav/common/KestruneObjectT.h"

namespace InversePerspective
{
// The names its object ports are registered, saved and connected under.
struct Library
{
    static constexpr const char* ObjectPortName = "InversePerspective::KestruneObjectPort";
    static constexpr const char* ObjectTypeName = "InversePerspective::KestruneObject*";
    static constexpr const char* ListPortName = "InversePerspective::KestruneObjectListPort";
    static constexpr const char* ListTypeName = "std::vector<InversePerspective::KestruneObject*>";
};
using KestruneObject = OrvsPlugin::KestruneObjectT<Library>;
using KestruneObjectPort = OrvsPlugin::KestruneObjectPortT<Library>;
using KestruneObjectListPort = OrvsPlugin::KestruneObjectListPortT<Library>;
} // namespace InversePerspective

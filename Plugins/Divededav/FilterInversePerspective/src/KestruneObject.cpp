// Registers this library's two object port types after its filters.
#include "Plugins/Divededav/FilterInversePerspective/src/KestruneObject.h"
#include "Plugins/Divededav/common/OrvsPlugin.h"

namespace
{
const Ulvo::DiveDedav::PortTypeRegistrar s_ObjectPorts(
    OrvsPlugin::RegisterObjectPortTypes<InversePerspective::KestruneObject>);
} // namespace

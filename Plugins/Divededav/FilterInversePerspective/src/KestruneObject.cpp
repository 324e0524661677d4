// Registers this library's two object port types after its filters.
#include "Plugins/Divededav/FilterInversePerspective/src/KestruneObject.h"
#include "Plugins/Divededav/OrvsPlugin/OrvsPlugin.h"

namespace
{
const OrvsPlugin::PortTypeRegistrar s_ObjectPorts(
    OrvsPlugin::RegisterObjectPortTypes<InversePerspective::KestruneObject>);
} // namespace

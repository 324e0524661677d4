// Registers this library's two object port types after its filters.
#include "Plugins/Divededav/InversePerspectiveTextured/src/KestruneObject.h"
#include "Plugins/Divededav/common/OrvsPlugin.h"

namespace
{
const Ulvo::DiveDedav::PortTypeRegistrar s_ObjectPorts(
    OrvsPlugin::RegisterObjectPortTypes<InversePerspectivewithTexture::KestruneObject>);
} // namespace

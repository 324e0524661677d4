// The object record of this library and the two port types that carry objects.
#pragma once

#include "Plugins/Divededav/common/KestruneObjectT.h"

namespace InversePerspectivewithTexture
{
// The names its object ports are registered, saved and connected under.
struct Library
{
    static constexpr const char* ObjectPortName = "InversePerspectivewithTexture::KestruneObjectPort";
    static constexpr const char* ObjectTypeName = "InversePerspectivewithTexture::KestruneObject*";
    static constexpr const char* ListPortName = "InversePerspectivewithTexture::KestruneObjectListPort";
    static constexpr const char* ListTypeName = "std::vector<InversePerspectivewithTexture::KestruneObject*>";
};
using KestruneObject = OrvsPlugin::KestruneObjectT<Library>;
using KestruneObjectPort = OrvsPlugin::KestruneObjectPortT<Library>;
using KestruneObjectListPort = OrvsPlugin::KestruneObjectListPortT<Library>;
} // namespace InversePerspectivewithTexture

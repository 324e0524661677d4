// The object record of this library and the two port types that carry objects.
#pragma once

#include "DiveDedav/PortTypeNames.h"
#include "DiveDedav/SimplePortT.h"
#include "Plugins/Divededav/common/KestruneObjectT.h"

#include <vector>

namespace InversePerspectivewithTexture
{
struct Library;
using KestruneObject = OrvsPlugin::KestruneObjectT<Library>;
using KestruneObjectPort = Ulvo::DiveDedav::SimplePortT<KestruneObject*>;
using KestruneObjectListPort = Ulvo::DiveDedav::SimplePortT<std::vector<KestruneObject*>>;
} // namespace InversePerspectivewithTexture

namespace Ulvo
{
namespace DiveDedav
{
ULVO_PORT_TYPE_NAMES(InversePerspectivewithTexture::KestruneObject*, "InversePerspectivewithTexture::KestruneObjectPort",
                     "InversePerspectivewithTexture::KestruneObject*")
ULVO_PORT_TYPE_NAMES(std::vector<InversePerspectivewithTexture::KestruneObject*>,
                     "InversePerspectivewithTexture::KestruneObjectListPort",
                     "std::vector<InversePerspectivewithTexture::KestruneObject*>")
} // namespace DiveDedav
} // namespace Ulvo

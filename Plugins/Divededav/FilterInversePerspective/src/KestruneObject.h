// The object record of this library and the two port types that carry objects.
#pragma once

#include "DiveDedav/PortTypeNames.h"
#include "DiveDedav/SimplePortT.h"
#include "Plugins/Divededav/common/KestruneObjectT.h"

#include <vector>

namespace InversePerspective
{
struct Library;
using KestruneObject = OrvsPlugin::KestruneObjectT<Library>;
using KestruneObjectPort = Ulvo::DiveDedav::SimplePortT<KestruneObject*>;
using KestruneObjectListPort = Ulvo::DiveDedav::SimplePortT<std::vector<KestruneObject*>>;
} // namespace InversePerspective

namespace Ulvo
{
namespace DiveDedav
{
ULVO_PORT_TYPE_NAMES(InversePerspective::KestruneObject*, "InversePerspective::KestruneObjectPort",
                     "InversePerspective::KestruneObject*")
ULVO_PORT_TYPE_NAMES(std::vector<InversePerspective::KestruneObject*>,
                     "InversePerspective::KestruneObjectListPort",
                     "std::vector<InversePerspective::KestruneObject*>")
} // namespace DiveDedav
} // namespace Ulvo

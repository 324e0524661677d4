// The port handles of an owner split by direction.
#pragma once

#include "DiveDedav/PortHandle.h"

#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
struct PortsByDirection
{
    std::vector<PortHandle<Port>> m_ReceivingPorts;
    std::vector<PortHandle<Port>> m_SourcePorts;
};
} // namespace DiveDedav
} // namespace Ulvo

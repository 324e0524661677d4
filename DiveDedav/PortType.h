// The direction of a port.
#pragma once

namespace Ulvo
{
namespace DiveDedav
{
enum PortType
{
    Source = 0, // an output: produces a value
    Receiving = 1, // an input: fed by an edge
};
} // namespace DiveDedav
} // namespace Ulvo

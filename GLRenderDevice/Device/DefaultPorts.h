// Registration of the render device's port types with a core's filter registry.
#pragma once

#include "Singleton/Core.h"

namespace Ulvo
{
namespace OpenGL
{
// Registers every GL port type of this library with the core's filter registry; a later
// call replaces the creators stored under the same class names. Every device calls it
// when it is made.
void RegisterDefaultPorts(Core& core);
} // namespace OpenGL
} // namespace Ulvo

// Starting the engine core: search directories and plug-ins.
#pragma once

#include "Engine/CoreDesc.h"

namespace Ulvo
{
// Fills the directory manager from the description and, when the engine root's architecture
// directory exists below the program directory, loads the plug-ins of its "Plugins/" directory.
// An exception of a plug-in's callback passes on.
void InitializeCore(Core& core, const CoreDesc& description);
} // namespace Ulvo

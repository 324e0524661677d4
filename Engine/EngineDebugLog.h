// The engine host's debug log, shared by the start-up code and the plug-in manager.
#pragma once

#include "DiveDedav/DebugLog.h"

namespace Ulvo
{
DebugLog& GetEngineDebugLog();
} // namespace Ulvo

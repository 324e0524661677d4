// The engine host's debug log, shared by the start-up code and the plug-in manager.
#include "Engine/EngineDebugLog.h"

namespace Ulvo
{
DebugLog& GetEngineDebugLog()
{
    static DebugLog log;
    return log;
}
} // namespace Ulvo

// The render device library's own debug log.
#include "GLRenderDevice/Device/DebugLogGL.h"

namespace Ulvo
{
namespace OpenGL
{
DebugLog& GetDebugLog()
{
    // Built on first use so that static initialisers of the library may already write to it.
    static DebugLog s_DebugLog;
    return s_DebugLog;
}
} // namespace OpenGL
} // namespace Ulvo

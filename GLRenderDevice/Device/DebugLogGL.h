// The render device library's own debug log.
#pragma once

#include "DiveDedav/DebugLog.h"

namespace Ulvo
{
namespace OpenGL
{
// The one debug log of this library, enabled from the start and alive until the
// library is unloaded; reports made without a logger go here.
DebugLog& GetDebugLog();
} // namespace OpenGL
} // namespace Ulvo

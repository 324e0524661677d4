// Registration of the render device's port types.
#include "GLRenderDevice/DefaultPorts.h"

namespace Ulvo
{
namespace OpenGL
{
void RegisterDefaultPorts(Core& /*core*/)
{
    // The library defines no GL port type yet; each one is added here as it comes.
}
} // namespace OpenGL
} // namespace Ulvo

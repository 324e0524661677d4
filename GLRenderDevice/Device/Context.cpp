// The platform-independent OpenGL context.
#include "GLRenderDevice/Device/Context.h"

namespace Ulvo
{
namespace OpenGL
{
Context::Context(const std::string& name, Context* sharedContext) : m_pSharedContext(sharedContext)
{
    m_sName = name;
}
} // namespace OpenGL
} // namespace Ulvo

// The platform-independent OpenGL context, and the register of live contexts that owned GL names
// look their context up in (contexts are made, used and destroyed on the GL thread).
#include "GLRenderDevice/Device/Context.h"

#include <unordered_map>

namespace Ulvo
{
namespace OpenGL
{
namespace
{
std::unordered_map<std::uint64_t, Context*>& LiveContexts()
{
    static std::unordered_map<std::uint64_t, Context*> contexts;
    return contexts;
}

std::uint64_t NextSerial()
{
    static std::uint64_t last = 0;
    return ++last;
}
} // namespace

Context::Context(const std::string& name, Context* sharedContext)
    : m_pSharedContext(sharedContext),
      m_uSerial(NextSerial()),
      m_uShareGroup(sharedContext ? sharedContext->GetShareGroup() : m_uSerial)
{
    m_sName = name;
    LiveContexts().emplace(m_uSerial, this);
}

Context::~Context()
{
    LiveContexts().erase(m_uSerial);
}

Context* Context::FindBySerial(std::uint64_t serial)
{
    const auto found = LiveContexts().find(serial);
    return found == LiveContexts().end() ? nullptr : found->second;
}

Context* Context::FindInShareGroup(std::uint64_t shareGroup)
{
    Context* member = nullptr;
    for (const auto& live : LiveContexts())
        if (live.second->m_uShareGroup == shareGroup)
        {
            if (live.second->IsCurrent())
                return live.second;
            member = live.second;
        }
    return member;
}

Context* Context::FindCurrent() noexcept
{
    for (const auto& live : LiveContexts())
        if (live.second->IsCurrent())
            return live.second;
    return nullptr;
}
} // namespace OpenGL
} // namespace Ulvo

// The filter drag-and-drop data object and its table of pending drags.
#include "EditorKit/DropContainerDivededavFilter.h"

#include <cstring>
#include <map>
#include <random>

namespace UlvoEditor
{
namespace
{
using PendingDrags = std::map<std::uint64_t, const DropContainerDivededavFilter*>;

PendingDrags& GetPendingDrags()
{
    static PendingDrags drags;
    return drags;
}

// Tokens start at a random value so that bytes from another process are unlikely to
// name one of ours; within the process they never repeat.
std::uint64_t NextToken()
{
    static std::uint64_t next = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) | device();
    }();
    return next++;
}
} // namespace

const char* const DropContainerDivededavFilter::ms_sFormatName = "DropContainerData_DivededavFilter";

DropContainerDivededavFilter::DropContainerDivededavFilter(std::shared_ptr<Ulvo::DiveDedav::Filter> filter)
    : wxDataObjectSimple(wxDataFormat(ms_sFormatName)), m_pFilter(std::move(filter)), m_Token(NextToken())
{
    GetPendingDrags()[m_Token] = this;
}

DropContainerDivededavFilter::~DropContainerDivededavFilter()
{
    GetPendingDrags().erase(m_Token);
}

size_t DropContainerDivededavFilter::GetDataSize() const
{
    return sizeof(m_Token);
}

bool DropContainerDivededavFilter::GetDataHere(void* buffer) const
{
    if (!buffer)
        return false;
    std::memcpy(buffer, &m_Token, sizeof(m_Token));
    return true;
}

bool DropContainerDivededavFilter::SetData(size_t length, const void* buffer)
{
    if (!buffer || length != sizeof(std::uint64_t))
        return false;
    std::uint64_t token = 0;
    std::memcpy(&token, buffer, sizeof(token));
    const PendingDrags& drags = GetPendingDrags();
    auto source = drags.find(token);
    if (source == drags.end())
        return false;
    m_pFilter = source->second->m_pFilter;
    return true;
}
} // namespace UlvoEditor

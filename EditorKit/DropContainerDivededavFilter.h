// Drag-and-drop data that carries a flow-graph filter from one pane to another.
#pragma once

#include <wx/dataobj.h>

#include <cstdint>
#include <memory>

namespace Ulvo
{
namespace DiveDedav
{
class Filter;
} // namespace DiveDedav
} // namespace Ulvo

namespace UlvoEditor
{
// The data written into the toolkit's buffer is a process-local token that names this
// source object in a table of pending drags, never the bytes of a pointer: a target reads
// the token and, only when the table knows it, shares the source's filter. A token the
// table does not know (a forged buffer, another process, a source already gone) is refused.
class DropContainerDivededavFilter : public wxDataObjectSimple
{
public:
    explicit DropContainerDivededavFilter(std::shared_ptr<Ulvo::DiveDedav::Filter> filter = nullptr);
    ~DropContainerDivededavFilter() override;
    DropContainerDivededavFilter(const DropContainerDivededavFilter&) = delete;
    DropContainerDivededavFilter& operator=(const DropContainerDivededavFilter&) = delete;

    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    bool SetData(size_t length, const void* buffer) override;

    const std::shared_ptr<Ulvo::DiveDedav::Filter>& GetFilter() const { return m_pFilter; }

    static const char* const ms_sFormatName;

private:
    std::shared_ptr<Ulvo::DiveDedav::Filter> m_pFilter;
    std::uint64_t m_Token;
};
} // namespace UlvoEditor

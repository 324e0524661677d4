// The command-line run's "--set": a filter's member set before the run as its parameter pane sets it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class wxWindow;

namespace Ulvo
{
namespace DiveDedav
{
class ScopeItem;
} // namespace DiveDedav
} // namespace Ulvo

namespace UlvoRender
{
// A filter (or control-flow filter) of the graph as a setting names it: its title (what its box
// on the canvas shows) and its id (the number the blueprint file gives it, "PortOwnerID").
struct NamedFilter
{
    std::shared_ptr<Ulvo::DiveDedav::ScopeItem> m_pFilter;
    unsigned int m_uiId;
};

// Sets "<filter title or id>.<member>=<value>" on the filter: its parameter pane is built in the
// parent (a window that is never shown) as the editor builds it, the member is the caption of a
// row of the pane, and the value goes through the row's widget as an undone or redone edit goes:
// into the member in the form the blueprint stores it, then the widget's callback runs, so that
// the filter reacts as it does to the widget (a flag to rebuild, ports made anew). A value of
// several parts (a vector, a colour, a matrix) gives its parts separated by commas, as the
// refusals show the member's current value. The filters come in the order the refusals list
// them. Throws std::runtime_error, changing nothing, for a filter or member that does not exist
// (the text lists those that do) or a value that does not read as the member's; what the
// callback throws passes on.
void SetMember(const std::vector<NamedFilter>& filters, wxWindow* parent, const std::string& setting);
} // namespace UlvoRender

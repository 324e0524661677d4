// The command-line run's "--set", "--press" and "--list": a filter's members set, its pane actions
// pressed and everything listed through the model's instrumenter, as the filter's pane would.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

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
// on the canvas shows) and its id (the number the blueprint file gives it, "PortOwnerID"), and its
// registered type.
struct NamedFilter
{
    std::shared_ptr<Ulvo::DiveDedav::ScopeItem> m_pFilter;
    unsigned int m_uiId;
    std::string m_sType;
};

// Sets "<filter title or id>.<member>=<value>" on the filter: the member is the caption of a row
// of its pane, and the value is set as the pane's widget sets it: into the member in the form the
// blueprint stores it, then the member's callback runs, so that the filter reacts as it does to
// the widget (a flag to rebuild, ports made anew). A value of several parts (a vector, a colour, a
// matrix) gives its parts separated by commas, as the refusals show the member's current value.
// The filters come in the order the refusals list them. Throws std::runtime_error, changing
// nothing, for a filter or member that does not exist (the text lists those that do) or a value
// that the member does not take (the text says what it takes); what the callback throws passes on.
void SetMember(const std::vector<NamedFilter>& filters, const std::string& setting);

// Presses "<filter title or id>.<action>": runs the callback of the button of that caption in the
// filter's pane. Throws std::runtime_error, changing nothing, for a filter or action that does not
// exist (the text lists those that do); what the callback throws passes on.
void PressAction(const std::vector<NamedFilter>& filters, const std::string& press);
// Throws what PressAction throws for a filter or action that does not exist, pressing nothing.
void CheckPress(const std::vector<NamedFilter>& filters, const std::string& press);

// Lists each filter (id, title, type), each of its members (caption, kind, value as --set takes
// it, range or options) and each of its actions, one line each.
void ListFilters(const std::vector<NamedFilter>& filters, std::ostream& out);
} // namespace UlvoRender

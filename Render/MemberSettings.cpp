// A filter's members set, its actions pressed and everything listed, from the command line.
#include "Render/MemberSettings.h"

#include "DiveDedav/MemberInstrumenter.h"
#include "DiveDedav/ScopeItem.h"

#include <algorithm>
#include <stdexcept>

namespace UlvoRender
{
namespace
{
using Ulvo::MemberInstrumenter;

// Turns a "--set" or "--press" text into a change on one filter, and prints what the filters
// offer. The text is split into a filter and a caption, a MemberInstrumenter is built over that
// filter, and the caption is looked up there before a value is stored or an action pressed. A
// failed lookup throws std::runtime_error, with the list helpers filling in the names that would
// have matched. Nothing is kept between calls: the filters themselves hold the state.
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string Title(const NamedFilter& filter)
{
    return Quoted(filter.m_pFilter->GetName()) + " (" + std::to_string(filter.m_uiId) + ")";
}

std::string MemberList(const MemberInstrumenter& members)
{
    std::string list;
    for (const MemberInstrumenter::Member* member : members.GetMembers())
        list += (list.empty() ? "" : ", ") + Quoted(member->m_sCaption) + " = " +
                MemberInstrumenter::PartsText(MemberInstrumenter::GetStoredValue(*member));
    return list.empty() ? "no member" : list;
}

std::string ActionList(const MemberInstrumenter& members)
{
    std::string list;
    for (const std::string& action : members.GetActions())
        list += (list.empty() ? "" : ", ") + Quoted(action);
    return list.empty() ? "no action" : list;
}

std::string FilterList(const std::vector<NamedFilter>& filters)
{
    std::string list;
    for (const NamedFilter& filter : filters)
        list += (list.empty() ? "" : ", ") + Title(filter);
    return list.empty() ? "no filter" : list;
}

// The filters the text names: those of that title, or the one of that id.
std::vector<const NamedFilter*> Named(const std::vector<NamedFilter>& filters, const std::string& text)
{
    // Titles go first, so a filter titled "12" is found by that text even when another filter has
    // the id 12.
    std::vector<const NamedFilter*> named;
    for (const NamedFilter& filter : filters)
        if (filter.m_pFilter->GetName() == text)
            named.push_back(&filter);
    // The id is tried only when no title matched and the text is all digits. An empty text has no
    // non-digit either, so it needs its own test.
    if (!named.empty() || text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return named;
    // Ids are compared as text, so "07" does not name the filter with id 7.
    for (const NamedFilter& filter : filters)
        if (std::to_string(filter.m_uiId) == text)
            named.push_back(&filter);
    return named;
}

// The filter and the caption that "<filter title or id>.<caption>" names. A title may hold dots
// ("OpenGL.GammaCorrection"), a caption too: every split is tried, the longest title first.
std::pair<const NamedFilter*, std::string> FilterAndCaption(const std::vector<NamedFilter>& filters,
                                                            const std::string& name, const std::string& option,
                                                            const std::string& given)
{
    // "OpenGL.GammaCorrection.Gamma" is tried as "OpenGL.GammaCorrection" first, then as "OpenGL".
    // Stopping at dot 0 rules out an empty title and keeps dot - 1 from wrapping to npos, which
    // would start the search again from the end.
    for (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0; dot = name.rfind('.', dot - 1))
    {
        const std::vector<const NamedFilter*> named = Named(filters, name.substr(0, dot));
        // An ambiguous title ends the search at once, even if a shorter split would name a single
        // filter.
        if (named.size() > 1)
        {
            std::string ids;
            for (const NamedFilter* filter : named)
                ids += (ids.empty() ? "" : ", ") + std::to_string(filter->m_uiId);
            throw std::runtime_error(Quoted(name.substr(0, dot)) + " is the title of " + std::to_string(named.size()) +
                                     " filters; name one by its id: " + ids + ".");
        }
        // The caption is not checked here: the first split whose left part names one filter wins,
        // and the caller finds out whether that filter has the caption.
        if (named.size() == 1)
            return {named.front(), name.substr(dot + 1)};
    }
    throw std::runtime_error(option + " " + Quoted(given) + " names no filter of the graph; it has " +
                             FilterList(filters) + ".");
}
} // namespace

void SetMember(const std::vector<NamedFilter>& filters, const std::string& setting)
{
    // The first "=" splits the setting, so a value may hold more of them: "Blur.Text=a=b" sets
    // "a=b". A title or caption that holds one cannot be named here.
    const size_t equals = setting.find('=');
    if (equals == std::string::npos)
        throw std::runtime_error("--set takes \"<filter title or id>.<member>=<value>\", not " + Quoted(setting) + ".");
    const std::string value = setting.substr(equals + 1);
    // The whole setting goes along as the last argument, so that a refusal can quote what the user
    // typed.
    const auto [target, caption] = FilterAndCaption(filters, setting.substr(0, equals), "--set", setting);

    MemberInstrumenter members(*target->m_pFilter);
    const MemberInstrumenter::Member* member = members.FindMember(caption);
    if (!member)
        throw std::runtime_error(Title(*target) + " has no member " + Quoted(caption) + "; its pane has " +
                                 MemberList(members) + ".");
    // StoredFromText runs before SetStoredValue is entered, so a text it refuses stores nothing.
    // Only MemberValueRefused is reworded here; other exceptions go on to the caller.
    try
    {
        members.SetStoredValue(caption, members.StoredFromText(*member, value));
    }
    catch (const Ulvo::MemberValueRefused& refusal)
    {
        // The refusal shows the member's present value as a pattern to follow, and mentions the
        // number of parts only when there is more than one.
        const std::string current = MemberInstrumenter::GetStoredValue(*member);
        const size_t parts = MemberInstrumenter::StoredParts(current).size();
        throw std::runtime_error("The member " + Quoted(caption) + " of " + Title(*target) + " cannot take " +
                                 Quoted(value) + ": it holds " + Quoted(MemberInstrumenter::PartsText(current)) +
                                 (parts > 1 ? ", " + std::to_string(parts) + " parts separated by commas" : "") +
                                 ". It takes " + refusal.GetForm() + ".");
    }
}

namespace
{
// The filter and the caption of the action the press names; throws as PressAction does.
std::pair<const NamedFilter*, std::string> NamedAction(const std::vector<NamedFilter>& filters, const std::string& press)
{
    const auto [target, caption] = FilterAndCaption(filters, press, "--press", press);
    const MemberInstrumenter members(*target->m_pFilter);
    // The caption must equal one of the action captions exactly, letter case included.
    const std::vector<std::string> actions = members.GetActions();
    if (std::find(actions.begin(), actions.end(), caption) == actions.end())
        throw std::runtime_error(Title(*target) + " has no action " + Quoted(caption) + "; its pane has " +
                                 ActionList(members) + ".");
    return {target, caption};
}
} // namespace

void CheckPress(const std::vector<NamedFilter>& filters, const std::string& press)
{
    // The returned pair is dropped: the call matters only for what it throws.
    NamedAction(filters, press);
}

void PressAction(const std::vector<NamedFilter>& filters, const std::string& press)
{
    // The same lookup as in CheckPress, so both refuse the same presses with the same text.
    const auto [target, caption] = NamedAction(filters, press);
    MemberInstrumenter members(*target->m_pFilter);
    members.Press(caption);
}

void ListFilters(const std::vector<NamedFilter>& filters, std::ostream& out)
{
    for (const NamedFilter& filter : filters)
    {
        out << filter.m_uiId << " " << Quoted(filter.m_pFilter->GetName()) << " " << filter.m_sType << "\n";
        MemberInstrumenter members(*filter.m_pFilter);
        for (const MemberInstrumenter::Member* member : members.GetMembers())
        {
            out << "  member " << Quoted(member->m_sCaption) << " " << member->m_sKind << " = "
                << Quoted(MemberInstrumenter::PartsText(MemberInstrumenter::GetStoredValue(*member)));
            // Options take precedence: a member with both options and a range shows only its
            // options.
            if (!member->m_Options.empty())
            {
                out << " options";
                // Each option follows its index, counted from 0, as in: options 0 "Off", 1 "On".
                for (size_t i = 0; i < member->m_Options.size(); ++i)
                    out << (i ? ", " : " ") << i << " " << Quoted(member->m_Options[i]);
            }
            else if (!member->m_sRange.empty())
                out << " " << member->m_sRange;
            out << "\n";
        }
        for (const std::string& action : members.GetActions())
            out << "  action " << Quoted(action) << "\n";
    }
}
} // namespace UlvoRender

// A filter's member set through its parameter pane's widget, from the command line.
#include "Editor/Render/MemberSettings.h"

#include "DiveDedav/ScopeItem.h"
#include "EditorKit/Instrumentation/BaseInstrumentWx.h"
#include "EditorKit/Instrumentation/InstrumenterWxPanel.h"

#include <tinyxml.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace UlvoRender
{
namespace
{
using UlvoEditor::Instrumentation::BaseInstrumentWx;
using UlvoEditor::Instrumentation::InstrumenterWxPanel;
using UlvoEditor::Instrumentation::ValueWidget;

// Sets one filter member from a "filter.member=value" text. SetMember finds the filter by title or
// id, builds its parameter pane and picks the row by caption. The value is then placed into the
// parts of the widget's stored XML, read by the widget and compared with what it reports back. The
// old value returns before the checked one is handed to the pane, and a setting that fails a check
// ends in a std::runtime_error naming the cause.
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The "value" attributes of the stored form's elements, in document order: the value's parts.
std::vector<TiXmlAttribute*> Parts(TiXmlElement* element)
{
    // An element's own attributes come before those of its children, depth first. WithParts relies
    // on this order matching PartTexts. The pointers belong to the parsed document and are valid
    // only while it lives.
    std::vector<TiXmlAttribute*> parts;
    for (TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
        if (std::string(attribute->Name()) == "value")
            parts.push_back(attribute);
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const std::vector<TiXmlAttribute*> inner = Parts(child);
        parts.insert(parts.end(), inner.begin(), inner.end());
    }
    return parts;
}

// Copies the texts out, since the document ends with this function. Text without a root element
// gives an empty list.
std::vector<std::string> PartTexts(const std::string& stored)
{
    TiXmlDocument document;
    document.Parse(stored.c_str());
    std::vector<std::string> texts;
    if (TiXmlElement* root = document.RootElement())
        for (const TiXmlAttribute* part : Parts(root))
            texts.push_back(part->Value());
    return texts;
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ",") + part;
    return text;
}

// The stored form with its parts replaced; empty when the count differs.
std::string WithParts(const std::string& stored, const std::vector<std::string>& values)
{
    TiXmlDocument document;
    document.Parse(stored.c_str());
    TiXmlElement* root = document.RootElement();
    if (!root)
        return {};
    const std::vector<TiXmlAttribute*> parts = Parts(root);
    // A stored form of three parts given "1,2" stops here, and the empty result makes SetMember
    // refuse the value.
    if (parts.size() != values.size())
        return {};
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i]->SetValue(values[i].c_str());
    TiXmlPrinter printer;
    // Printing from the root leaves out anything beside it in the document, such as an XML
    // declaration.
    root->Accept(&printer);
    return printer.CStr();
}

// Empty parts are kept: "1,,2" gives "1", "" and "2". Text without a comma gives one part, and so
// does empty text, so the result is never empty.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start))
    {
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Whether the member read the part as given: the same text, or the same number.
bool ReadAsGiven(const std::string& given, const std::string& read)
{
    if (given == read)
        return true;
    const auto number = [](const std::string& text, double& value) {
        // Without this test empty text would count as the number 0, because strtod stops at once
        // on the terminator.
        if (text.empty())
            return false;
        char* end = nullptr;
        errno = 0;
        value = std::strtod(text.c_str(), &end);
        // The whole text must be used: "12abc" stops at the "a" and is no number.
        return end && *end == '\0';
    };
    double a = 0.0, b = 0.0;
    // "0.5" matches "0.500000", while "1.5" read back as "1" does not. NaN differs from itself, so
    // two NaN values need their own test.
    return number(given, a) && number(read, b) && (a == b || (std::isnan(a) && std::isnan(b)));
}

// A row of the pane that edits a value: its caption and its widget.
struct Row
{
    std::string m_sCaption;
    wxWindow* m_pWindow;
    ValueWidget* m_pWidget;
};

// Walks the pane until the first index without a widget. The rows point to windows of the pane and
// must not be used after it.
std::vector<Row> ValueRows(const InstrumenterWxPanel& pane)
{
    std::vector<Row> rows;
    for (size_t i = 0; wxWindow* window = pane.GetRowWidget(i); ++i)
    {
        auto* named = dynamic_cast<BaseInstrumentWx*>(window);
        auto* widget = dynamic_cast<ValueWidget*>(window);
        // Rows lacking a name or a value, or not held by the pane as a value widget, are left out
        // and so cannot be set.
        if (named && widget && pane.HoldsValueWidget(window))
            rows.push_back({named->GetName(), window, widget});
    }
    return rows;
}

std::string RowList(const std::vector<Row>& rows)
{
    std::string list;
    for (const Row& row : rows)
        list += (list.empty() ? "" : ", ") + Quoted(row.m_sCaption) + " = " + Joined(PartTexts(row.m_pWidget->GetValueText()));
    return list.empty() ? "no member" : list;
}

std::string FilterList(const std::vector<NamedFilter>& filters)
{
    std::string list;
    for (const NamedFilter& filter : filters)
        list += (list.empty() ? "" : ", ") + Quoted(filter.m_pFilter->GetName()) + " (" + std::to_string(filter.m_uiId) + ")";
    return list.empty() ? "no filter" : list;
}

// The filters the text names: those of that title, or the one of that id.
std::vector<const NamedFilter*> Named(const std::vector<NamedFilter>& filters, const std::string& text)
{
    std::vector<const NamedFilter*> named;
    for (const NamedFilter& filter : filters)
        if (filter.m_pFilter->GetName() == text)
            named.push_back(&filter);
    // A title wins over an id: with a filter titled "7", the text "7" never reaches the id search.
    // Ids are compared as text, so "07" does not find id 7 and a long number cannot overflow.
    if (!named.empty() || text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return named;
    for (const NamedFilter& filter : filters)
        if (std::to_string(filter.m_uiId) == text)
            named.push_back(&filter);
    return named;
}

// The pane of the filter, built as the editor builds it, in a parent that is never shown.
class Pane
{
public:
    Pane(wxWindow* parent, Ulvo::DiveDedav::ScopeItem& filter)
        : m_pPanel(new InstrumenterWxPanel(parent, filter.GetName(), {}))
    {
        m_pPanel->InstrumentObject(filter);
    }
    // Windows are released through Destroy, not delete. This also runs when SetMember throws, and
    // the deleted copy operations keep it to one call per panel.
    ~Pane() { m_pPanel->Destroy(); }
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    InstrumenterWxPanel& Panel() { return *m_pPanel; }

private:
    InstrumenterWxPanel* m_pPanel;
};
} // namespace

void SetMember(const std::vector<NamedFilter>& filters, wxWindow* parent, const std::string& setting)
{
    // The first equals sign splits the setting, so a value may contain more of them: "A.b=c=d"
    // gives the value "c=d".
    const size_t equals = setting.find('=');
    if (equals == std::string::npos)
        throw std::runtime_error("--set takes \"<filter title or id>.<member>=<value>\", not " + Quoted(setting) + ".");
    const std::string name = setting.substr(0, equals);
    const std::string value = setting.substr(equals + 1);

    // A title may hold dots ("OpenGL.GammaCorrection"), a caption too: every split is tried, the
    // longest title first.
    const NamedFilter* target = nullptr;
    std::string member;
    // "OpenGL.GammaCorrection.Gamma" tries "OpenGL.GammaCorrection" first, then "OpenGL". The loop
    // stops at a dot in first position, which avoids an empty title and keeps dot - 1 from
    // wrapping.
    for (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0; dot = name.rfind('.', dot - 1))
    {
        const std::vector<const NamedFilter*> named = Named(filters, name.substr(0, dot));
        // A shared title is refused at once instead of trying a shorter one, since the choice
        // would be arbitrary.
        if (named.size() > 1)
        {
            std::string ids;
            for (const NamedFilter* filter : named)
                ids += (ids.empty() ? "" : ", ") + std::to_string(filter->m_uiId);
            throw std::runtime_error(Quoted(name.substr(0, dot)) + " is the title of " + std::to_string(named.size()) +
                                     " filters; name one by its id: " + ids + ".");
        }
        if (named.size() == 1)
        {
            target = named.front();
            member = name.substr(dot + 1);
            // The first filter found settles the split. If its pane lacks the member, no shorter
            // title is tried.
            break;
        }
    }
    if (!target)
        throw std::runtime_error("--set " + Quoted(setting) + " names no filter of the graph; it has " +
                                 FilterList(filters) + ".");

    Pane pane(parent, *target->m_pFilter);
    const std::vector<Row> rows = ValueRows(pane.Panel());
    const Row* row = nullptr;
    // The search runs to the end, so of several rows with the same caption the last is taken.
    for (const Row& candidate : rows)
        if (candidate.m_sCaption == member)
            row = &candidate;
    const std::string title = Quoted(target->m_pFilter->GetName()) + " (" + std::to_string(target->m_uiId) + ")";
    if (!row)
        throw std::runtime_error(title + " has no member " + Quoted(member) + "; its pane has " + RowList(rows) + ".");

    // The value in the member's stored form, read by the widget as an undo reads it: refused
    // unless the member reads each part as given.
    const std::string before = row->m_pWidget->GetValueText();
    const std::vector<std::string> currentParts = PartTexts(before);
    // A member of one part takes the value whole, commas included; otherwise "1,2,3" becomes three
    // parts.
    const std::vector<std::string> given = currentParts.size() == 1 ? std::vector<std::string>{value} : Split(value);
    const std::string stored = WithParts(before, given);
    bool read = !stored.empty();
    if (read)
    {
        try
        {
            row->m_pWidget->SetValueText(stored);
            const std::vector<std::string> parts = PartTexts(row->m_pWidget->GetValueText());
            // A part read back beyond those given counts as a mismatch; the index test also guards
            // the access to given.
            for (size_t i = 0; i < parts.size() && read; ++i)
                read = i < given.size() && ReadAsGiven(given[i], parts[i]);
        }
        catch (const std::exception&)
        {
            // A widget that throws on the text is treated like one that reads it differently, and
            // ends in the same message below.
            read = false;
        }
        // The trial changed the member, so the old value is put back in either case: a refused
        // setting leaves it as it was, and an accepted one is applied from the original state.
        row->m_pWidget->SetValueText(before);
    }
    if (!read)
        throw std::runtime_error("The member " + Quoted(member) + " of " + title + " cannot take " + Quoted(value) +
                                 ": it holds " +
                                 Quoted(Joined(currentParts)) +
                                 (currentParts.size() > 1 ? ", " + std::to_string(currentParts.size()) +
                                                                " parts separated by commas"
                                                          : std::string()) +
                                 ".");
    pane.Panel().RestoreValue(row->m_pWindow, stored);
}
} // namespace UlvoRender

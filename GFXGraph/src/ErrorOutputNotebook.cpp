// The error list, the output text and the notebook that holds them.
#include "GFXGraph/src/ErrorOutputNotebook.h"

#include "DiveDedav/StringConversion.h"
#include "GFXGraph/src/wxToggleButtonWithBitmap.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"

#include <wx/artprov.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace UlvoEditor
{
namespace
{
const wxSize kIconSize(16, 16);
const wxColour kOutputBackground(42, 42, 44);
constexpr int kMirrorInterval = 100; // milliseconds between appends of the debug channel's text
constexpr long kMirrorKeptCharacters = 200000; // what the output keeps of it

// The order of these calls fixes the column numbers: the icon column is appended first as 0, so
// description, file and line become 1, 2 and 3, the numbers GetRowText reads by.
void AddTextColumn(wxDataViewListCtrl& list, const wxString& title, int width, int minWidth)
{
    wxDataViewColumn* column = list.AppendTextColumn(title, wxDATAVIEW_CELL_INERT, width, wxALIGN_LEFT,
                                                     wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE |
                                                         wxDATAVIEW_COL_REORDERABLE);
    column->SetMinWidth(minWidth);
}
} // namespace

wxString WxStringFromUtf8(const std::string& text)
{
    // Decoded strictly where the bytes are UTF-8 (never to a surrogate, which the toolkit could not
    // show), every other byte kept as the character of its value.
    return wxString(Ulvo::StringToWString(text));
}

// The list's rows, with the flag of each that shows it as past.
class ErrorListCtrl::RowStore : public wxDataViewListStore
{
public:
    bool GetAttrByRow(unsigned int row, unsigned int /*column*/, wxDataViewItemAttr& attr) const override
    {
        // False leaves the row in the control's default look; only past rows get the grey, slanted
        // attributes.
        if (!IsPast(row))
            return false;
        attr.SetColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        attr.SetItalic(true);
        return true;
    }
    bool IsPast(unsigned int row) const { return row < m_Past.size() && m_Past[row]; }
    void SetPast(unsigned int row)
    {
        // The flags grow only as far as the highest row marked so far. Marking row 5 first makes
        // six flags, five of them false; IsPast takes a row beyond the end as current.
        if (m_Past.size() <= row)
            m_Past.resize(row + 1, false);
        m_Past[row] = true;
        // The flag is no cell value, so the view must be told to draw the row again.
        RowChanged(row);
    }

private:
    std::vector<bool> m_Past;
};

ErrorListCtrl::ErrorListCtrl(wxWindow* parent)
    : wxDataViewListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_ROW_LINES),
      m_pStore(new RowStore()),
      m_ErrorIcon(wxArtProvider::GetIcon(wxART_ERROR, wxART_OTHER, kIconSize)),
      m_WarningIcon(wxArtProvider::GetIcon(wxART_NORMAL_FILE, wxART_OTHER, kIconSize))
{
    // The store replaces the control's default one before any column is appended, because
    // appending a column to the list also registers it in the associated store.
    AssociateModel(m_pStore);
    // The control took its own reference above. Giving up the one from construction leaves the
    // control as the sole owner, and m_pStore stays usable as long as the control keeps this
    // model.
    m_pStore->DecRef();
    AppendIconTextColumn(wxEmptyString, wxDATAVIEW_CELL_INERT, 50, wxALIGN_LEFT,
                         wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_REORDERABLE);
    AddTextColumn(*this, "Description", 500, 200);
    AddTextColumn(*this, "File", 600, 200);
    AddTextColumn(*this, "Line", 50, 30);
    Bind(wxEVT_MOTION, &ErrorListCtrl::OnMotion, this);
}

// Outside a validation every call adds a row, and no later validation turns that row past, since
// only keyed rows enter m_StandingRows.
bool ErrorListCtrl::AddEntry(int line, const std::string& message, bool isError, std::string file)
{
    std::string key;
    if (m_iValidationDepth > 0)
    {
        key = (isError ? "E" : "W") + std::to_string(line) + '\n' + file + '\0' + message;
        const auto previous = m_PreviousRows.find(key);
        if (previous != m_PreviousRows.end())
        {
            // Moving one entry, not all equal ones, pairs duplicates one to one: if the previous
            // validation reported a message twice and this one reports it once, one row stands and
            // the other turns past. The entry is copied before the erase invalidates the iterator.
            m_StandingRows.insert(*previous);
            m_PreviousRows.erase(previous);
            return false;
        }
    }
    AppendRow(wxString::Format("%d", line), message, isError, file);
    // AppendRow puts the new row last, so its index is the item count less one. The maps keep such
    // indices, which hold only while no row is removed or inserted before them.
    if (m_iValidationDepth > 0)
        m_StandingRows.emplace(std::move(key), static_cast<unsigned int>(GetItemCount() - 1));
    return true;
}

// The values must follow the order of the columns made in the constructor: icon with text,
// message, file, line.
void ErrorListCtrl::AppendRow(const wxString& lineText, const std::string& message, bool isError,
                              const std::string& file)
{
    wxVector<wxVariant> row;
    wxVariant icon;
    icon << wxDataViewIconText(wxEmptyString, isError ? m_ErrorIcon : m_WarningIcon);
    row.push_back(icon);
    row.push_back(wxVariant(WxStringFromUtf8(message)));
    row.push_back(wxVariant(WxStringFromUtf8(file)));
    row.push_back(wxVariant(lineText));
    AppendItem(row);
    EnsureVisible(RowToItem(GetItemCount() - 1));
}

// Line -1 with an empty file marks a message without a place. The line column then shows "-1",
// while the tooltip shows just the message.
void ErrorListCtrl::AddError(const std::string& message)
{
    AddEntry(-1, message, true, std::string());
}

void ErrorListCtrl::AddWarning(const std::string& message)
{
    AddEntry(-1, message, false, std::string());
}

void ErrorListCtrl::BeginValidationRows()
{
    // A validation inside another one reports into the outer one.
    if (m_iValidationDepth++ > 0)
        return;
    // Clearing first makes the swap leave m_StandingRows empty for the new validation, while the
    // rows that stood until now wait in m_PreviousRows to be reported again.
    m_PreviousRows.clear();
    m_PreviousRows.swap(m_StandingRows);
}

void ErrorListCtrl::EndValidationRows()
{
    // An end without a begin is ignored, so the depth never falls below zero. Begin, begin, end,
    // end counts 1, 2, 1, 0, and only the last end goes on to mark rows.
    if (m_iValidationDepth == 0 || --m_iValidationDepth > 0)
        return;
    // What AddEntry has not moved back was not reported this time. These rows leave both maps, so
    // a fault that returns later gets a new row.
    for (const auto& mended : m_PreviousRows)
        m_pStore->SetPast(mended.second);
    m_PreviousRows.clear();
}

// The fault pointer serves only as a key and is never dereferenced. Say the fault shows A in row 3
// and B in row 4, and now reports B and C: B keeps row 4, C is appended, A's row 3 turns past, and
// only C is returned.
std::vector<FaultRowsLogger::Row> ErrorListCtrl::ReportFaultRows(const void* fault,
                                                                 const std::vector<FaultRowsLogger::Row>& rows)
{
    std::vector<std::pair<std::string, unsigned int>> previous;
    const auto found = m_FaultRows.find(fault);
    if (found != m_FaultRows.end())
    {
        // The old entry is taken out whole and put back below only if rows still stand, so a
        // mended fault leaves nothing in the map.
        previous = std::move(found->second);
        m_FaultRows.erase(found);
    }
    std::vector<std::pair<std::string, unsigned int>> standing;
    std::vector<FaultRowsLogger::Row> added;
    for (const FaultRowsLogger::Row& row : rows)
    {
        // The detail is not part of the key, so a row that still stands keeps the detail it was
        // first shown with.
        std::string key = std::to_string(row.m_iLine) + '\n' + row.m_sFile + '\0' + row.m_sMessage;
        const auto same = std::find_if(previous.begin(), previous.end(),
                                       [&key](const std::pair<std::string, unsigned int>& old) { return old.first == key; });
        if (same != previous.end())
        {
            standing.push_back(*same);
            // Each old row can match only once; two equal reported rows need two old ones, or the
            // second is appended.
            previous.erase(same);
            continue;
        }
        AppendRow(row.m_iLine < 0 ? wxString() : wxString::Format("%d", row.m_iLine), row.m_sMessage, true, row.m_sFile);
        const unsigned int shown = static_cast<unsigned int>(GetItemCount() - 1);
        if (!row.m_sDetail.empty())
            m_Details[shown] = WxStringFromUtf8(row.m_sDetail);
        standing.emplace_back(std::move(key), shown);
        added.push_back(row);
    }
    for (const auto& mended : previous)
        m_pStore->SetPast(mended.second);
    if (!standing.empty())
        m_FaultRows[fault] = std::move(standing);
    return added;
}

bool ErrorListCtrl::IsPastRow(unsigned int row) const
{
    return m_pStore->IsPast(row);
}

wxString ErrorListCtrl::GetRowText(unsigned int row) const
{
    wxString text = GetTextValue(row, 1);
    text.Trim();
    const wxString file = GetTextValue(row, 2);
    const wxString line = GetTextValue(row, 3);
    // File "a.fx" with line "12" gives "a.fx:12"; a line of "-1" or an empty one gives the file
    // alone. Without a file the line is left out too.
    if (!file.empty())
        text << "\n"
             << file << (line == "-1" || line.empty() ? wxString() : ":" + line);
    const auto detail = m_Details.find(row);
    if (detail != m_Details.end())
        text << "\n\n"
             << detail->second;
    return text;
}

void ErrorListCtrl::OnMotion(wxMouseEvent& event)
{
    // Skipping lets the control's own handling of the mouse go on.
    event.Skip();
    // The event counts from the rows' area below the header; the hit test from the control's corner.
    wxDataViewItem item;
    wxDataViewColumn* column = nullptr;
    HitTest(ScreenToClient(wxGetMousePosition()), item, column);
    const wxString tip = item.IsOk() ? GetRowText(static_cast<unsigned int>(ItemToRow(item))) : wxString();
    // The tip is set only when its text changes, not on every motion within the same row.
    if (tip.empty())
        UnsetToolTip();
    else if (tip != GetToolTipText())
        SetToolTip(tip);
}

OutputCtrl::OutputCtrl(wxWindow* parent)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxTE_AUTO_URL | wxHSCROLL, wxDefaultValidator,
                 "text")
{
    SetDefaultStyle(wxTextAttr(wxColour(255, 255, 255), kOutputBackground));
    SetBackgroundColour(kOutputBackground);
}

void OutputCtrl::AppendMessage(const wxString& message)
{
    // Where the text ends, without reading it: its length and the column of its end.
    const long end = GetLastPosition();
    long column = 0;
    long row = 0;
    // Column 0 at the end means that the last character is a line break. If the position cannot be
    // resolved, the line counts as unfinished and gets a break: "ab" followed by the message "c"
    // becomes "ab", "c" and a final break.
    const bool lineEnded = end == 0 || (PositionToXY(end, &column, &row) && column == 0);
    wxString line = lineEnded ? message : "\n" + message;
    if (!line.EndsWith("\n"))
        line << "\n";
    AppendText(line);
}

DebugOutputMirror::DebugOutputMirror(OutputCtrl* output) : m_pOutput(output), m_Timer(this)
{
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Flush(); });
    // The sink calls into this object, so the destructor must put the earlier one back. Mirrors
    // that overlap must end in reverse order of their creation, or an ended one's sink would be
    // restored.
    m_Previous = Ulvo::Platform::SetDebugOutputSink([this](const std::wstring& text) { Receive(text); });
}

DebugOutputMirror::~DebugOutputMirror()
{
    m_Timer.Stop();
    Ulvo::Platform::SetDebugOutputSink(m_Previous);
}

void DebugOutputMirror::Receive(const std::wstring& text)
{
    if (m_Previous)
        m_Previous(text);
    else
        Ulvo::Platform::WriteStandardError(text);
    m_sPending += text;
    // A running timer is not restarted: pieces at 0, 30 and 90 ms are appended together at about
    // 100 ms. Restarting it for each piece would let a steady stream put off the append without
    // end.
    if (!m_Timer.IsRunning())
        m_Timer.StartOnce(kMirrorInterval);
}

void DebugOutputMirror::Flush()
{
    if (m_sPending.empty() || !m_pOutput)
        return;
    m_pOutput->AppendText(wxString(m_sPending));
    m_sPending.clear();
    // The limit counts all text in the control, logged messages included. At 200,300 characters
    // the oldest 300 go.
    const long excess = m_pOutput->GetLastPosition() - kMirrorKeptCharacters;
    if (excess > 0)
        m_pOutput->Remove(0, excess);
}

ErrorOutputNotebook::ErrorOutputNotebook(wxWindow* parent)
    : wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxSize(430, 200),
                    wxAUI_NB_BOTTOM | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_TAB_EXTERNAL_MOVE |
                        wxNO_BORDER)
{
    // Both pages are created under the notebook's parent; AddPage makes them children of the
    // notebook.
    wxPanel* errorPage = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    // The row of toggle buttons; they filter nothing, the list shows every row.
    wxPanel* buttonRow = new wxPanel(errorPage, wxID_ANY, wxDefaultPosition, wxSize(300, 30),
                                     wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_pErrorsButton = new wxToggleButtonWithBitmap(
        buttonRow, wxID_ANY, wxArtProvider::GetBitmap(wxART_ERROR, wxART_OTHER, kIconSize), "Errors",
        wxDefaultPosition, wxSize(70, 20), 0, wxDefaultValidator, "check");
    buttons->Add(m_pErrorsButton, 0, wxEXPAND, 0);
    m_pWarningsButton = new wxToggleButtonWithBitmap(
        buttonRow, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING, wxART_OTHER, kIconSize), "Warnings",
        wxDefaultPosition, wxSize(90, 20), 0, wxDefaultValidator, "check");
    buttons->Add(m_pWarningsButton, 0, wxEXPAND, 0);
    buttonRow->SetSizer(buttons);
    sizer->Add(buttonRow, 0, wxEXPAND, 0);
    // The list must exist before the pages are added, because it supplies the icons of both tabs.
    m_pErrorList = new ErrorListCtrl(errorPage);
    sizer->Add(m_pErrorList, 1, wxEXPAND, 0);
    errorPage->SetSizer(sizer);

    m_pOutput = new OutputCtrl(parent);

    AddPage(errorPage, "Error List", false, m_pErrorList->GetErrorIcon());
    AddPage(m_pOutput, "Output", false, m_pErrorList->GetWarningIcon());
    SetSelection(1);
}
} // namespace UlvoEditor

// The editor's "Info" pane: a notebook with the error list and the output text.
#pragma once

#include <wx/aui/auibook.h>
#include <wx/dataview.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace UlvoEditor
{
// What a logger offers beside its rows when it keeps the rows of the graph's validation apart
// (the editor's logger does): the blueprint controller brackets every validation with the two
// calls, so that the faults a validation finds are told from other errors.
class ValidationRowsLogger
{
public:
    virtual ~ValidationRowsLogger() = default;
    virtual void BeginValidationRows() = 0;
    virtual void EndValidationRows() = 0;
};

// What a logger offers beside its rows when it can show the rows of a standing fault (the editor's
// logger does): the rows of a filter whose shaders failed to build stand until they build again.
class FaultRowsLogger
{
public:
    // A row names its file and line (-1: none, shown as an empty column); its detail (a
    // compiler's whole log, say) shows with the row's whole text.
    struct Row
    {
        std::string m_sFile;
        int m_iLine = -1;
        std::string m_sMessage;
        std::string m_sDetail;
    };
    virtual ~FaultRowsLogger() = default;
    // The fault's error rows as they are now: a row the fault already shows stays as it is, its
    // other rows turn past and the new ones are added. No rows: the fault is mended, all its rows
    // turn past.
    virtual void ReportFaultRows(const void* fault, const std::vector<Row>& rows) = 0;
};

// One row per warning or error; rows are never removed. The newest row is scrolled into view.
// A row's tooltip holds its whole text and file, which a narrow pane cuts off.
class ErrorListCtrl : public wxDataViewListCtrl
{
public:
    explicit ErrorListCtrl(wxWindow* parent);

    // Row: icon (error or plain), message, file, line (shown as its decimal text). Returns
    // whether a row was added: a validation's row that the previous validation added is not.
    bool AddEntry(int line, const std::string& message, bool isError, std::string file);
    void AddError(const std::string& message);
    void AddWarning(const std::string& message);

    // The rows of one validation of the graph: between the two calls a row equal to one that
    // the previous validation reported still holds and is not added again; at the end the rows of
    // the previous validation that this one did not report are shown as past (grey and slanted).
    void BeginValidationRows();
    void EndValidationRows();
    bool IsPastRow(unsigned int row) const;
    // The rows of one fault (FaultRowsLogger::ReportFaultRows); returns the rows it added.
    std::vector<FaultRowsLogger::Row> ReportFaultRows(const void* fault, const std::vector<FaultRowsLogger::Row>& rows);
    // The row's whole text and its file and line, then its detail, as its tooltip shows them.
    wxString GetRowText(unsigned int row) const;

    const wxIcon& GetErrorIcon() const { return m_ErrorIcon; }
    const wxIcon& GetWarningIcon() const { return m_WarningIcon; }

private:
    class RowStore;
    void OnMotion(wxMouseEvent& event);
    // Appends the row; its line column shows lineText.
    void AppendRow(const wxString& lineText, const std::string& message, bool isError, const std::string& file);

    RowStore* m_pStore; // owned by the control
    wxIcon m_ErrorIcon;
    wxIcon m_WarningIcon;
    // The validation rows that hold by their texts, those of the validation in progress, and
    // those of the previous one that it has not reported yet.
    std::unordered_multimap<std::string, unsigned int> m_StandingRows;
    std::unordered_multimap<std::string, unsigned int> m_PreviousRows;
    int m_iValidationDepth = 0;
    // The rows that each standing fault shows, with the text that tells them apart.
    std::unordered_map<const void*, std::vector<std::pair<std::string, unsigned int>>> m_FaultRows;
    // The details of the rows that have one.
    std::unordered_map<unsigned int, wxString> m_Details;
};

// Text is appended unchanged, but every logged message takes a line of its own.
class OutputCtrl : public wxTextCtrl
{
public:
    explicit OutputCtrl(wxWindow* parent);

    // The message on a line of its own: after a line break when the text does not end with one,
    // and ended with a line break when the message lacks it.
    void AppendMessage(const wxString& message);
};

// While it lives, every piece sent to the debug channel still goes where it went before (standard
// error) and also into the output text. Pieces are gathered and appended at most every 100 ms, so a
// graph that logs in every run keeps the editor responsive; the text keeps its last 200,000
// characters.
class DebugOutputMirror : public wxEvtHandler
{
public:
    explicit DebugOutputMirror(OutputCtrl* output);
    ~DebugOutputMirror() override;
    DebugOutputMirror(const DebugOutputMirror&) = delete;
    DebugOutputMirror& operator=(const DebugOutputMirror&) = delete;

    // Appends what is gathered now.
    void Flush();

private:
    void Receive(const std::wstring& text);

    OutputCtrl* m_pOutput;
    wxTimer m_Timer;
    std::wstring m_sPending;
    std::function<void(const std::wstring&)> m_Previous;
};

// Texts from the engine are UTF-8; bytes that are no valid UTF-8 are taken one by one,
// so nothing a caller logs is dropped.
wxString WxStringFromUtf8(const std::string& text);

class wxToggleButtonWithBitmap;

// Page 1: the "Errors" and "Warnings" toggle buttons above the error list; page 2, shown
// first: the output text.
class ErrorOutputNotebook : public wxAuiNotebook
{
public:
    explicit ErrorOutputNotebook(wxWindow* parent);

    // Either may be null; the logger then skips that part.
    ErrorListCtrl* GetErrorListCtrl() const { return m_pErrorList; }
    OutputCtrl* GetOutputCtrl() const { return m_pOutput; }
    wxToggleButtonWithBitmap* GetErrorsButton() const { return m_pErrorsButton; }
    wxToggleButtonWithBitmap* GetWarningsButton() const { return m_pWarningsButton; }

private:
    ErrorListCtrl* m_pErrorList = nullptr;
    OutputCtrl* m_pOutput = nullptr;
    wxToggleButtonWithBitmap* m_pErrorsButton = nullptr;
    wxToggleButtonWithBitmap* m_pWarningsButton = nullptr;
};
} // namespace UlvoEditor

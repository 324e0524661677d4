// The editor's logger.
#include "GFXGraph/src/Logger.h"

namespace UlvoEditor
{
// Sends warnings and errors through AddRow, which offers them to the error list before writing
// them to the output, while plain messages go straight to the output. The list and the output
// control are looked up anew on each call, and the half whose control is missing is skipped.
void Logger::LogWarning(const std::string& message)
{
    AddRow(-1, message, false, std::string());
}

void Logger::LogWarningAt(const std::string& file, int line, const std::string& message)
{
    AddRow(line, message, false, file);
}

void Logger::LogError(const std::string& message)
{
    AddRow(-1, message, true, std::string());
}

void Logger::LogErrorAt(const std::string& file, int line, const std::string& message)
{
    AddRow(line, message, true, file);
}

void Logger::LogMessage(const std::string& message)
{
    AppendOutput(message);
}

void Logger::BeginValidationRows()
{
    if (ErrorListCtrl* list = List())
        list->BeginValidationRows();
}

void Logger::EndValidationRows()
{
    if (ErrorListCtrl* list = List())
        list->EndValidationRows();
}

void Logger::ReportFaultRows(const void* fault, const std::vector<Row>& rows)
{
    ErrorListCtrl* list = List();
    // With a list, only the rows it returns are written; without one, all the given rows are.
    for (const Row& row : list ? list->ReportFaultRows(fault, rows) : rows)
        AppendOutput(row.m_sMessage);
}

void Logger::AddRow(int line, const std::string& message, bool isError, const std::string& file)
{
    // When the list answers false the text is dropped from the output too.
    if (ErrorListCtrl* list = List())
        if (!list->AddEntry(line, message, isError, file))
            return;
    AppendOutput(message);
}

void Logger::AppendOutput(const std::string& message)
{
    if (m_pNotebook && m_pNotebook->GetOutputCtrl())
        m_pNotebook->GetOutputCtrl()->AppendMessage(WxStringFromUtf8(message));
}
} // namespace UlvoEditor

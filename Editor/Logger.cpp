// The editor's logger.
#include "Editor/Logger.h"

#include "GFXGraph/src/ErrorOutputNotebook.h"

namespace UlvoEditor
{
// Turns log calls into text in the notebook: warnings and errors add a row to the error list and
// then go to the output, while plain messages go to the output alone. Calls without a source place
// pass line -1 and an empty file name. Both controls are fetched anew on each call, and a null
// notebook or control skips that step silently.
void Logger::LogWarning(const std::string& message)
{
    AddRow(-1, message, false, std::string());
    AppendOutput(message);
}

void Logger::LogWarningAt(const std::string& file, int line, const std::string& message)
{
    AddRow(line, message, false, file);
    AppendOutput(message);
}

void Logger::LogError(const std::string& message)
{
    AddRow(-1, message, true, std::string());
    AppendOutput(message);
}

void Logger::LogErrorAt(const std::string& file, int line, const std::string& message)
{
    AddRow(line, message, true, file);
    AppendOutput(message);
}

void Logger::LogMessage(const std::string& message)
{
    AppendOutput(message);
}

void Logger::AddRow(int line, const std::string& message, bool isError, const std::string& file)
{
    if (m_pNotebook && m_pNotebook->GetErrorListCtrl())
        m_pNotebook->GetErrorListCtrl()->AddEntry(line, message, isError, file);
}

void Logger::AppendOutput(const std::string& message)
{
    if (m_pNotebook && m_pNotebook->GetOutputCtrl())
        m_pNotebook->GetOutputCtrl()->AppendText(WxStringFromUtf8(message));
}
} // namespace UlvoEditor

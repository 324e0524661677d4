// The editor's logger: warnings and errors as rows of the error list, all text into the output.
#pragma once

#include "DiveDedav/LoggerInterface.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"

namespace UlvoEditor
{
// Every message takes a line of its own in the output. The rows of a validation of the graph
// that still hold from the previous validation are neither listed nor written again.
class Logger : public Ulvo::LoggerInterface, public ValidationRowsLogger, public FaultRowsLogger
{
public:
    // The notebook is not owned; nothing may log after the main frame is gone.
    explicit Logger(ErrorOutputNotebook* notebook) : m_pNotebook(notebook) {}

    void LogWarning(const std::string& message) override;
    void LogWarningAt(const std::string& file, int line, const std::string& message) override;
    void LogError(const std::string& message) override;
    void LogErrorAt(const std::string& file, int line, const std::string& message) override;
    void LogMessage(const std::string& message) override;

    void BeginValidationRows() override;
    void EndValidationRows() override;
    // The rows added are written into the output as well.
    void ReportFaultRows(const void* fault, const std::vector<Row>& rows) override;

private:
    // The row, then the text, unless the row still holds from the previous validation.
    void AddRow(int line, const std::string& message, bool isError, const std::string& file);
    void AppendOutput(const std::string& message);
    ErrorListCtrl* List() const { return m_pNotebook ? m_pNotebook->GetErrorListCtrl() : nullptr; }

    ErrorOutputNotebook* m_pNotebook;
};
} // namespace UlvoEditor

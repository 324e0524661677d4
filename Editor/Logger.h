// The editor's logger: warnings and errors as rows of the error list, all text into the output.
#pragma once

#include "DiveDedav/LoggerInterface.h"

namespace UlvoEditor
{
class ErrorOutputNotebook;

class Logger : public Ulvo::LoggerInterface
{
public:
    // The notebook is not owned; nothing may log after the main frame is gone.
    explicit Logger(ErrorOutputNotebook* notebook) : m_pNotebook(notebook) {}

    void LogWarning(const std::string& message) override;
    void LogWarningAt(const std::string& file, int line, const std::string& message) override;
    void LogError(const std::string& message) override;
    void LogErrorAt(const std::string& file, int line, const std::string& message) override;
    void LogMessage(const std::string& message) override;

private:
    void AddRow(int line, const std::string& message, bool isError, const std::string& file);
    void AppendOutput(const std::string& message);

    ErrorOutputNotebook* m_pNotebook;
};
} // namespace UlvoEditor

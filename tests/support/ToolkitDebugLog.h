// Test helper: records the toolkit's debug-level log records while it exists.
#pragma once

#include <wx/log.h>

#include <string>
#include <vector>

namespace UlvoTest
{
// Becomes the toolkit's log target at the debug level; the previous target and level come
// back when it goes.
class ToolkitDebugLog
{
public:
    struct Record
    {
        std::string message;
        std::string file;
        int line = 0;
    };

    ToolkitDebugLog() : m_pRecords(new Records), m_pPrevious(wxLog::SetActiveTarget(m_pRecords)), m_PreviousLevel(wxLog::GetLogLevel())
    {
        wxLog::SetLogLevel(wxLOG_Debug);
    }
    ~ToolkitDebugLog()
    {
        wxLog::SetLogLevel(m_PreviousLevel);
        delete wxLog::SetActiveTarget(m_pPrevious);
    }
    ToolkitDebugLog(const ToolkitDebugLog&) = delete;
    ToolkitDebugLog& operator=(const ToolkitDebugLog&) = delete;

    const std::vector<Record>& GetRecords() const { return m_pRecords->m_Records; }
    std::vector<std::string> GetMessages() const
    {
        std::vector<std::string> messages;
        for (const Record& record : GetRecords())
            messages.push_back(record.message);
        return messages;
    }
    void Clear() { m_pRecords->m_Records.clear(); }

private:
    struct Records : wxLog
    {
        void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override
        {
            if (level == wxLOG_Debug)
                m_Records.push_back({message.utf8_string(), info.filename ? info.filename : "", info.line});
        }
        std::vector<Record> m_Records;
    };

    Records* m_pRecords; // owned by the toolkit while it is the target
    wxLog* m_pPrevious;
    wxLogLevel m_PreviousLevel;
};
} // namespace UlvoTest

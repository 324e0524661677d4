// The debug log: pieces of text sent at once to the platform's debug channel.
#pragma once

#include <sstream>
#include <string>

namespace Ulvo
{
// One per library that writes debug output, enabled from the start. Every piece
// (narrow text, wide text, integer) is sent on its own: a line break is a piece too.
class DebugLog
{
public:
    void WriteText(const char* text);
    void WriteText(const std::string& text);
    void WritePath(const std::wstring& text);
    void WriteInt(int value);

    DebugLog& operator<<(const char* text) { WriteText(text); return *this; }
    DebugLog& operator<<(const std::string& text) { WriteText(text); return *this; }
    DebugLog& operator<<(const std::wstring& text) { WritePath(text); return *this; }
    DebugLog& operator<<(const wchar_t* text) { WritePath(text ? text : L""); return *this; }
    DebugLog& operator<<(int value) { WriteInt(value); return *this; }

    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }

private:
    void SendStream();

    std::wstring m_sText;
    std::wstringstream m_Stream;
    bool m_bEnabled = true;
};
} // namespace Ulvo

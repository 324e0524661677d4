// The debug log: every piece goes to the platform's debug channel as soon as it is written.
#include "DiveDedav/DebugLog.h"

#include "DiveDedav/StringConversion.h"
#include "Platform/Process.h"

namespace Ulvo
{
// Turns each value into wide text and, while the log is enabled, hands it straight to the
// platform's debug output. Narrow text is converted in one go; wide text and numbers pass through
// one shared stream. Both ways end in m_sText, which keeps the last piece.
void DebugLog::WriteText(const char* text)
{
    if (!m_bEnabled || !text || !*text)
        return;
    WriteText(std::string(text));
}

void DebugLog::WriteText(const std::string& text)
{
    if (!m_bEnabled || text.empty())
        return;
    const std::wstring wide = StringToWString(text);
    if (wide.empty())
        return;
    m_sText = wide;
    Platform::WriteDebugOutput(m_sText);
}

void DebugLog::WritePath(const std::wstring& text)
{
    WriteStreamed(text);
}

void DebugLog::WriteInt(int value)
{
    WriteStreamed(value);
}

void DebugLog::WriteUnsigned(unsigned int value)
{
    WriteStreamed(value);
}

void DebugLog::WriteFloat(float value)
{
    WriteStreamed(static_cast<double>(value));
}

void DebugLog::WriteDouble(double value)
{
    WriteStreamed(value);
}

template <typename T>
void DebugLog::WriteStreamed(const T& value)
{
    if (!m_bEnabled)
        return;
    m_Stream << value;
    m_sText = m_Stream.str();
    if (m_sText.empty())
        return;
    Platform::WriteDebugOutput(m_sText);
    // The stream is reused, so without emptying it here 5 followed by 7 would send "57" the second
    // time.
    m_Stream.str(std::wstring());
    m_Stream.clear();
}
} // namespace Ulvo

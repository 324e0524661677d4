// The debug log: pieces of text sent at once to the platform's debug channel.
#pragma once

#include <sstream>
#include <string>

namespace Ulvo
{
// One per library that writes debug output, enabled from the start. Every piece
// (narrow text, wide text, number) is sent on its own: a line break is a piece too.
// Numbers take the stream's default formatting: integers in decimal, floating-point
// values in general notation with six significant digits (a float widened to double).
class DebugLog
{
public:
    void WriteText(const char* text);
    void WriteText(const std::string& text);
    void WritePath(const std::wstring& text);
    void WriteInt(int value);
    void WriteUnsigned(unsigned int value);
    void WriteFloat(float value);
    void WriteDouble(double value);

    // clang-format off
    DebugLog& operator<<(const char* text) { WriteText(text); return *this; }
    DebugLog& operator<<(const std::string& text) { WriteText(text); return *this; }
    DebugLog& operator<<(const std::wstring& text) { WritePath(text); return *this; }
    DebugLog& operator<<(const wchar_t* text) { WritePath(text ? text : L""); return *this; }
    DebugLog& operator<<(int value) { WriteInt(value); return *this; }
    DebugLog& operator<<(unsigned int value) { WriteUnsigned(value); return *this; }
    DebugLog& operator<<(float value) { WriteFloat(value); return *this; }
    DebugLog& operator<<(double value) { WriteDouble(value); return *this; }
    // clang-format on

    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }

private:
    // Inserts the value into the wide stream and sends what it made as one piece.
    template <typename T>
    void WriteStreamed(const T& value);

    std::wstring m_sText;
    std::wstringstream m_Stream;
    bool m_bEnabled = true;
};
} // namespace Ulvo

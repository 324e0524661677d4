// Test helper: what reaches the debug channel while the object lives, piece by piece.
#pragma once

#include "Platform/Process.h"
#include "Platform/Utf8.h"

#include <string>
#include <vector>

namespace UlvoTest
{
class CapturedDebugOutput
{
public:
    CapturedDebugOutput()
    {
        m_Previous = Ulvo::Platform::SetDebugOutputSink([this](const std::wstring& piece) { m_vPieces.push_back(piece); });
    }
    ~CapturedDebugOutput() { Ulvo::Platform::SetDebugOutputSink(m_Previous); }
    CapturedDebugOutput(const CapturedDebugOutput&) = delete;
    CapturedDebugOutput& operator=(const CapturedDebugOutput&) = delete;

    // Everything sent, joined, in UTF-8.
    std::string Text() const
    {
        std::wstring all;
        for (const std::wstring& piece : m_vPieces)
            all += piece;
        return Ulvo::Platform::EncodeUtf8(all);
    }
    void Clear() { m_vPieces.clear(); }

    std::vector<std::wstring> m_vPieces;

private:
    Ulvo::Platform::DebugOutputSink m_Previous;
};
} // namespace UlvoTest

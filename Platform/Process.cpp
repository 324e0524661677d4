// Program path from /proc/self/exe; the debug channel is standard error.
#include "Platform/Process.h"
#include "Platform/Utf8.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace
{
// Debug text goes through one process-wide sink slot: WriteDebugOutput looks at it on every call
// and falls back to standard error while it is empty.
Ulvo::Platform::DebugOutputSink& Sink()
{
    static Ulvo::Platform::DebugOutputSink sink;
    return sink;
}
} // namespace

namespace Ulvo
{
namespace Platform
{
std::wstring GetProgramPath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::wstring();
    return WideFromPath(path);
}

void WriteDebugOutput(const std::wstring& text)
{
    if (Sink())
        Sink()(text);
    else
        WriteStandardError(text);
}

void WriteStandardError(const std::wstring& text)
{
    const std::string utf8 = EncodeUtf8(text);
    // Written by length, so a zero character inside the text does not cut it short.
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink)
{
    DebugOutputSink previous = std::move(Sink());
    // Moving out leaves the slot in an unspecified state; this assignment makes it definite again.
    Sink() = std::move(sink);
    return previous;
}

void IgnoreFileSizeLimitSignal()
{
    // Programs started later inherit the ignored signal through exec.
    std::signal(SIGXFSZ, SIG_IGN);
}
} // namespace Platform
} // namespace Ulvo

// The running program's path and the debug output channel.
#pragma once

#include <functional>
#include <string>

namespace Ulvo
{
namespace Platform
{
// Absolute path of the running program's file ("" when the system cannot tell).
std::wstring GetProgramPath();

// Sends one piece of text to the debug channel (standard error) at once.
void WriteDebugOutput(const std::wstring& text);

// Writes the text to standard error at once, as the debug channel does without a sink of its own.
void WriteStandardError(const std::wstring& text);

// Replaces the channel, for tests that read what was sent piece by piece; an empty
// function restores standard error. Returns the previous sink. The sink is one for the whole
// process and not synchronised: set it, write and put the previous one back on one thread.
using DebugOutputSink = std::function<void(const std::wstring&)>;
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

// From now on a write past the process's file-size limit fails with "File too large" instead of
// ending the process with SIGXFSZ (which would leave a save's temporary file behind).
void IgnoreFileSizeLimitSignal();
} // namespace Platform
} // namespace Ulvo

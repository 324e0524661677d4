// The command-line run: a blueprint loaded as the editor loads it, run frame by frame on a
// fixed-step clock, each kept frame's window pictures written as PNG files.
#pragma once

#include "Editor/Render/RenderOptions.h"

#include <ostream>

namespace UlvoRender
{
// Runs the options (which ParseRenderOptions made) on the display the process has, writing
// the progress and the summary to out (redrawn in place when it is a terminal) and every
// message to err; returns the exit status. While it runs, the current folder is the blueprint's
// folder, as the editor's open dialog makes it; the process's toolkit is used when it runs one.
int RunRenderCommand(const RenderOptions& options, std::ostream& out, bool outIsTerminal, std::ostream& err);
} // namespace UlvoRender

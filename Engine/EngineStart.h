// Starting and releasing an engine core as every program built on the engine does: the editor,
// with its frames as render windows, and the command-line run, with windows of its own.
#pragma once

#include "Engine/RenderWindowManager.h"

namespace Ulvo
{
class Core;
struct CoreDesc;

// The directories and plug-ins (their init callbacks run here), the built-in port types and the
// render-window manager's creator. A failure releases what was made (plug-ins in order, through
// ReleaseEngineCore) and passes on. The lines the start-up writes to the debug channel about the
// directories it searches ("pathArchitecture = ...") are not passed on: they tell a user nothing.
void PrepareEngineCore(Core& core, const CoreDesc& description, GFX::RenderWindowManager::Creator creator);
// Destroys the core's render windows, contexts and devices, with their notifications.
void ClearDeviceConfiguration(Core& core);
// Every per-core singleton, in name order with the plug-in manager last.
void ReleaseEngineCore(Core& core);
} // namespace Ulvo

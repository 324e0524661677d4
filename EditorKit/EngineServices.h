// The engine services the editor's start-up and shut-down call, each behind one name.
#pragma once

#include "Engine/RenderWindowManager.h"

namespace Ulvo
{
class Core;
struct CoreDesc;
} // namespace Ulvo

namespace UlvoEditor
{
// Directories and plug-ins (their init callbacks run here; their exceptions pass on).
void StartEngineCore(Ulvo::Core& core, const Ulvo::CoreDesc& description);
// The 30 built-in port types, into the core's filter registry.
void RegisterBuiltInPortTypes(Ulvo::Core& core);
// Makes the creator the render-window manager's creator; without one, the editor's frames.
void InstallRenderWindowCreator(Ulvo::Core& core, Ulvo::GFX::RenderWindowManager::Creator creator = {});
// The three above, as the editor's start-up calls them (a command-line run gives the creator of
// its own windows): a failure releases what was made (plug-ins in order, through
// ReleaseEngineCore) and passes on. The lines the start-up writes to the debug channel about the
// directories it searches ("pathArchitecture = ...") are not passed on.
void PrepareEngineCore(Ulvo::Core& core, const Ulvo::CoreDesc& description,
                       Ulvo::GFX::RenderWindowManager::Creator creator = {});
// Destroys the core's render windows, contexts and devices, with their notifications.
void ClearDeviceConfiguration(Ulvo::Core& core);
// Every per-core singleton, in name order with the plug-in manager last.
void ReleaseEngineCore(Ulvo::Core& core);
} // namespace UlvoEditor

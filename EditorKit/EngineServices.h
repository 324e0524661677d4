// The editor's engine start-up: the engine's own, with the editor's frames as render windows.
#pragma once

namespace Ulvo
{
class Core;
struct CoreDesc;
} // namespace Ulvo

namespace UlvoEditor
{
// Ulvo::PrepareEngineCore with render windows in frames of their own (CreateRenderWindowFrame).
void PrepareEngineCore(Ulvo::Core& core, const Ulvo::CoreDesc& description);
} // namespace UlvoEditor

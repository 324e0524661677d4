// The editor's engine start-up.
#include "EditorKit/EngineServices.h"

#include "EditorKit/RenderWindowFrame.h"
#include "Engine/EngineStart.h"

namespace UlvoEditor
{
// Hands the core and description on to the engine's start-up, with CreateRenderWindowFrame as the
// third argument.
void PrepareEngineCore(Ulvo::Core& core, const Ulvo::CoreDesc& description)
{
    Ulvo::PrepareEngineCore(core, description, &CreateRenderWindowFrame);
}
} // namespace UlvoEditor

// The "Window" parameter of filters that follow a render window: a choice among the
// device configuration's windows by name.
#pragma once

#include "DiveDedav/Instrumenter.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindow.h"

#include <functional>
#include <string>

namespace Ulvo
{
namespace GFX
{
// Offers the configuration's windows, by name in list order, opening on the target's window
// (the first when the target holds none or one not listed). Picking index i stores the i-th
// window of the list as it was when the pane was built (null for an index outside it) in
// *target, then calls onChanged. The selection runs once at once with the opening index, so
// a target without window gets the first one and onChanged runs before the control exists.
// Without any window it throws std::runtime_error "No RenderWindow found. Please add one and
// retry." and touches neither the target nor onChanged. Returns AddOption's handle.
Instrumenter::Handle AddRenderWindowOption(Instrumenter& instrumenter, DeviceConfiguration& configuration,
                                           const std::string& label, RenderWindow** target,
                                           std::function<void()> onChanged);
} // namespace GFX
} // namespace Ulvo

// What the two OpenGL filter base classes share: choosing, saving and offering their device and context.
#pragma once

#include "DiveDedav/Core.h"

#include <functional>

namespace Ulvo
{
class Instrumenter;

namespace DiveDedav
{
namespace Serialization
{
class Serializer;
}
} // namespace DiveDedav

namespace OpenGL
{
class Context;
class Device;

namespace Detail
{
// The last OpenGL device and the last OpenGL context in the order of the core's device
// configuration; null when there is none.
void PickDeviceAndContext(Core& core, Device*& device, Context*& context);

// Writes or reads "MainDevicePtr" and "MainContextPtr" (class and resource name each) in the
// serializer's current node, which is current again afterwards. A null device or context is
// written with empty names, and empty names read back as none.
void SerializeDeviceAndContext(Core& core, DiveDedav::Serialization::Serializer& serializer, Device*& device,
                               Context*& context);

// Adds the option lists "Main Device" and "Main Context" and the button "Reset". Each press
// releases the filter's resources on its current pair (that context made current first), takes
// the pair chosen at that moment into device and context and initialises the filter again. The
// chosen values belong to the instrumenter; device and context must outlive it.
void InstrumentDeviceAndContext(Core& core, Instrumenter& instrumenter, Device*& device, Context*& context,
                                std::function<void(Device&, Context&)> releaseResources,
                                std::function<void()> initialize);

// Makes the context current; std::runtime_error "No context to activate" when it is null.
void Activate(Context* context);
} // namespace Detail
} // namespace OpenGL
} // namespace Ulvo

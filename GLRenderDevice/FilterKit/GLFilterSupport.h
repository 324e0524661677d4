// What the OpenGL filter base classes and window handlers share: choosing, saving and offering their device and context.
#pragma once

#include "Singleton/Core.h"

#include <functional>
#include <string>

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

namespace GFX
{
class BaseContext;
class RenderDevice;
} // namespace GFX

namespace OpenGL
{
class Context;
class Device;

namespace Detail
{
// The object as the OpenGL class when it is of the named class or derives from it; else null.
Device* AsGLDevice(GFX::RenderDevice* device, const std::string& className);
Context* AsGLContext(GFX::BaseContext* context, const std::string& className);

// An object named by class and resource name, as saved.
struct Reference
{
    std::string className;
    std::string resourceName;
};
// Appends the element with "ClassName" and "ResourceName"; reading needs the element. The
// serializer's current node is current again afterwards.
void WriteReference(DiveDedav::Serialization::Serializer& serializer, const char* elementName,
                    const Reference& reference);
Reference ReadReference(DiveDedav::Serialization::Serializer& serializer, const char* elementName);

// An option list over the configuration's OpenGL devices (contexts), labelled "class - name"
// with the first preselected: choose receives the first one at once and then every choice
// (null for an index out of range). std::runtime_error "No suitable device found. Please add
// one and retry." ("No suitable context found. Please add a suitable context and retry.")
// when there is none, before the list is added.
void AddDeviceChoice(Core& core, Instrumenter& instrumenter, const std::string& name,
                     std::function<void(Device*)> choose);
void AddContextChoice(Core& core, Instrumenter& instrumenter, const std::string& name,
                      std::function<void(Context*)> choose);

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

// With both device and context, makes the context current and calls release: a filter's
// resources were made in its context, so they are deleted there. Otherwise nothing.
void ReleaseInContext(Device* device, Context* context, const std::function<void(Device&, Context&)>& release);
} // namespace Detail
} // namespace OpenGL
} // namespace Ulvo

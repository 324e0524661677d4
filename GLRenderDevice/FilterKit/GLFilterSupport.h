// What the OpenGL filter base classes and window handlers share: choosing, saving and offering their device and context.
#pragma once

#include "GLRenderDevice/Device/DeviceContextBinding.h"
#include "Singleton/Core.h"

#include <functional>
#include <string>

namespace Ulvo
{
class Instrumenter;

namespace DiveDedav
{
class ScopeExecuter;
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
// serializer's current node, which is current again afterwards. The binding's references are
// written whether or not it is bound (empty names when it never was). Reading keeps the names read
// and binds to the configuration's objects of those names; a device or context that is not there
// yet is bound when the configuration gets it, and an empty name keeps the binding as it is. A
// device of that name whose class is not the class read throws std::runtime_error "Failed to load
// RenderDevice!" with a second line naming the class expected and the class found.
void SerializeDeviceAndContext(Core& core, DiveDedav::Serialization::Serializer& serializer,
                               DeviceContextBinding& binding);

// Adds the option lists "Main Device" and "Main Context" and the button "Reset". Each press
// releases the filter's resources on its current pair (that context made current first), binds
// the pair chosen at that moment and initialises the filter again; a choice that is no longer in
// the configuration binds nothing (initialize then finds the device or context missing).
// The chosen values belong to the instrumenter; the binding must outlive it.
void InstrumentDeviceAndContext(Core& core, Instrumenter& instrumenter, DeviceContextBinding& binding,
                                std::function<void(Device&, Context&)> releaseResources,
                                std::function<void()> initialize);

// What a filter without its device or context lacks and what to do: "Missing OpenGL Device." or
// "Missing OpenGL Context.", then the name it waits for (or that the configuration has none) and
// where to load a configuration from. Empty when the binding holds both.
std::string MissingDeviceOrContext(const DeviceContextBinding& binding);

// The preface of a GL filter's run: true when the binding holds a device and a context. Otherwise
// the run gets one error row "<filter name>: " + MissingDeviceOrContext, once until the binding
// holds both again (reported remembers it), and false.
bool ReadyToRun(const DeviceContextBinding& binding, DiveDedav::ScopeExecuter& executer,
                const std::string& filterName, bool& reported);

// Makes the context current; std::runtime_error "No context to activate" when it is null.
void Activate(Context* context);

// With both device and context, makes the context current and calls release: a filter's
// resources were made in its context, so they are deleted there. Otherwise nothing.
void ReleaseInContext(Device* device, Context* context, const std::function<void(Device&, Context&)>& release);
} // namespace Detail
} // namespace OpenGL
} // namespace Ulvo

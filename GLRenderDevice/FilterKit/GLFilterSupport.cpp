// Choosing, saving and offering the device and context of an OpenGL filter.
#include "GLRenderDevice/FilterKit/GLFilterSupport.h"

#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/ScopeExecuter.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/TemporaryInstrumentData.h"
#include "Engine/DeviceConfiguration.h"
#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/Device/DebugLogGL.h"
#include "GLRenderDevice/Device/Device.h"
#include "Singleton/DependentSingleton.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
namespace Detail
{
namespace
{
// Finds the OpenGL devices and contexts among the configuration's objects, saves and loads a
// filter's pair by class and resource name, offers both in the parameter pane, and checks before a
// run that they are there. The state these steps share is the filter's DeviceContextBinding:
// loading and "Reset" write it, saving and the run check read it. "Reset" has a fixed order: the
// old pair's resources are released, then the binding takes the new choice, then the filter
// initialises.
const char* const DeviceClassName = "Ulvo::OpenGL::Device";
const char* const ContextClassName = "Ulvo::OpenGL::Context";

// Asked of the core at each use, so nothing here holds on to a configuration.
GFX::DeviceConfiguration& ConfigurationOf(Core& core)
{
    return DependentSingleton<GFX::DeviceConfiguration>::GetInstance(core);
}

// The object as the GL class when it names that class or derives from it. The cast guards
// against an object that only claims the name.
template <typename GL, typename Base>
GL* AsGL(Base* object, const char* className)
{
    // A null object gives null, so the result of a failed lookup can be passed straight in.
    if (!object || !object->IsClassDerivedFromOrSame(className))
        return nullptr;
    return dynamic_cast<GL*>(object);
}

// Keeps the order of the input and leaves out what does not fit. AddChoice builds its labels from
// this list, so an option's index is also the index of its object.
template <typename GL, typename Base>
std::vector<GL*> SuitableOf(const std::vector<Base*>& objects, const char* className)
{
    std::vector<GL*> suitable;
    for (Base* object : objects)
        if (GL* gl = AsGL<GL>(object, className))
            suitable.push_back(gl);
    return suitable;
}

// Whether the object is still one of the configuration's: a pane may outlive the devices and
// contexts it listed (the configuration cleared or loaded anew meanwhile).
template <typename GL>
bool IsListed(const std::vector<GL*>& objects, GL* object)
{
    // Compares addresses and never follows the pointer, so it can be asked about an object that
    // may already be destroyed.
    return object && std::find(objects.begin(), objects.end(), object) != objects.end();
}

// Gives the instrumenter a heap value and returns its address. Only the owning pointer moves into
// m_TemporaryData, so the address stays valid while that list grows, and for as long as it holds
// the entry.
template <typename T>
T* HandOver(Instrumenter& instrumenter)
{
    auto value = std::make_unique<TemporaryInstrumentDataT<T>>();
    T* pointer = &value->m_Value;
    instrumenter.m_TemporaryData.push_back(std::move(value));
    return pointer;
}

// One option list over the suitable objects, labelled "class - name", the first preselected.
template <typename GL, typename Base>
void AddChoice(Instrumenter& instrumenter, const std::string& name, const std::vector<Base*>& objects,
               const char* className, const char* noneText, std::function<void(GL*)> choose)
{
    const std::vector<GL*> suitable = SuitableOf<GL>(objects, className);
    // Thrown before anything is chosen or added, so the pane never gets an empty list.
    if (suitable.empty())
        throw std::runtime_error(noneText);
    std::vector<std::string> labels;
    for (GL* object : suitable)
        labels.push_back(object->GetNameOfClass() + " - " + object->GetName());
    // Matches the preselected index 0, so the caller has a choice even when the user never touches
    // the list.
    choose(suitable.front());
    // The callback outlives this call and therefore holds its own copies of the list and the
    // function. With two objects, index 1 chooses the second, while -1 or 2 chooses null.
    instrumenter.AddOption(name, labels, 0, [suitable, choose](int index) {
        choose(index >= 0 && static_cast<size_t>(index) < suitable.size() ? suitable[index] : nullptr);
    });
}
} // namespace

// The caller's class name may be narrower than Device; a plain Device is then refused although the
// cast alone would accept it.
Device* AsGLDevice(GFX::RenderDevice* device, const std::string& className)
{
    return AsGL<Device>(device, className.c_str());
}

Context* AsGLContext(GFX::BaseContext* context, const std::string& className)
{
    return AsGL<Context>(context, className.c_str());
}

void WriteReference(DiveDedav::Serialization::Serializer& serializer, const char* elementName,
                    const Reference& reference)
{
    // Puts the current node back on return. Without that, a second reference would be written
    // inside the element of the first instead of beside it.
    Serialization::CurrentNodeGuard<DiveDedav::Serialization::Serializer> guard(serializer);
    // TinyXML's LinkEndChild takes ownership of the new element, so nothing here deletes it.
    TiXmlNode* element = serializer.GetCurrentNode()->LinkEndChild(new TiXmlElement(elementName));
    serializer.SetCurrentNode(element);
    // Serialize also fills its argument when reading, so it gets copies it may change and not the
    // strings of the const reference.
    std::string className = reference.className;
    std::string resourceName = reference.resourceName;
    serializer.Serialize("ClassName", className);
    serializer.Serialize("ResourceName", resourceName);
}

Reference ReadReference(DiveDedav::Serialization::Serializer& serializer, const char* elementName)
{
    Serialization::CurrentNodeGuard<DiveDedav::Serialization::Serializer> guard(serializer);
    serializer.SetCurrentNode(Serialization::GetOrCreateChildElement(serializer.GetCurrentNode(), elementName, false));
    Reference reference;
    // These names must stay the same as in WriteReference, or saved references no longer load.
    serializer.Serialize("ClassName", reference.className);
    serializer.Serialize("ResourceName", reference.resourceName);
    return reference;
}

void AddDeviceChoice(Core& core, Instrumenter& instrumenter, const std::string& name,
                     std::function<void(Device*)> choose)
{
    AddChoice<Device>(instrumenter, name, ConfigurationOf(core).GetRenderDevices(), DeviceClassName,
                      "No suitable device found. Please add one and retry.", std::move(choose));
}

void AddContextChoice(Core& core, Instrumenter& instrumenter, const std::string& name,
                      std::function<void(Context*)> choose)
{
    AddChoice<Context>(instrumenter, name, ConfigurationOf(core).GetContexts(), ContextClassName,
                       "No suitable context found. Please add a suitable context and retry.", std::move(choose));
}

// Neither loop stops at a match, so with two OpenGL devices the second is taken. Where nothing
// fits, the pointer keeps the value it came with, so callers set it beforehand.
void PickDeviceAndContext(Core& core, Device*& device, Context*& context)
{
    GFX::DeviceConfiguration& configuration = ConfigurationOf(core);
    for (GFX::RenderDevice* candidate : configuration.GetRenderDevices())
        if (Device* gl = AsGL<Device>(candidate, DeviceClassName))
            device = gl;
    for (GFX::BaseContext* candidate : configuration.GetContexts())
        if (Context* gl = AsGL<Context>(candidate, ContextClassName))
            context = gl;
}

void SerializeDeviceAndContext(Core& core, DiveDedav::Serialization::Serializer& serializer,
                               DeviceContextBinding& binding)
{
    if (serializer.IsWriter())
    {
        WriteReference(serializer, "MainDevicePtr", binding.GetDeviceReference());
        WriteReference(serializer, "MainContextPtr", binding.GetContextReference());
        return;
    }
    const Reference deviceReference = ReadReference(serializer, "MainDevicePtr");
    // Set before the test below, which asks the binding whether this reference led to a device. A
    // name that the configuration does not know is no error here, and loading goes on.
    binding.SetDeviceReference(deviceReference);
    if (!deviceReference.resourceName.empty() && !binding.GetDevice())
    {
        // A device of that name that is there but of another class is a wrong file, not one
        // waiting for its configuration.
        if (const GFX::RenderDevice* found = ConfigurationOf(core).FindRenderDevice(deviceReference.resourceName))
            throw std::runtime_error(
                "Failed to load RenderDevice!\nExpected class should be derived from or same as \"" +
                deviceReference.className + "\" but found class of type: \"" + found->GetNameOfClass() + "\"");
    }
    // Comes last, so when the device is refused above the binding's context reference is still
    // untouched.
    binding.SetContextReference(ReadReference(serializer, "MainContextPtr"));
}

// Both lists must be added before "Reset": if either finds no suitable object it throws, and the
// button is not added.
void InstrumentDeviceAndContext(Core& core, Instrumenter& instrumenter, DeviceContextBinding& binding,
                                std::function<void(Device&, Context&)> releaseResources,
                                std::function<void()> initialize)
{
    // Owned by the instrumenter before any widget refers to them, so that a list added before a
    // later failure never writes into a destroyed value.
    Device** chosenDevice = HandOver<Device*>(instrumenter);
    Context** chosenContext = HandOver<Context*>(instrumenter);

    // A pick only fills the handed-over value; the filter's binding stays as it is until "Reset"
    // is pressed.
    AddDeviceChoice(core, instrumenter, "Main Device", [chosenDevice](Device* chosen) { *chosenDevice = chosen; });
    AddContextChoice(core, instrumenter, "Main Context",
                     [chosenContext](Context* chosen) { *chosenContext = chosen; });
    // Pointers, because [=] would copy the objects behind the two reference parameters. The
    // binding and the core must outlive the callback.
    DeviceContextBinding* filterBinding = &binding;
    Core* owner = &core;
    instrumenter.AddCallback("Reset", [=] {
        const GFX::DeviceConfiguration& configuration = ConfigurationOf(*owner);
        // Gathered again at each press, as lists captured with the pane could not show what has
        // been removed since.
        const std::vector<Device*> devices = SuitableOf<Device>(configuration.GetRenderDevices(), DeviceClassName);
        const std::vector<Context*> contexts = SuitableOf<Context>(configuration.GetContexts(), ContextClassName);
        // Resources of a pair that is gone went with its context.
        if (IsListed(devices, filterBinding->GetDevice()) && IsListed(contexts, filterBinding->GetContext()))
            ReleaseInContext(filterBinding->GetDevice(), filterBinding->GetContext(), releaseResources);
        // A stale choice is no choice: the filter keeps the names it had.
        filterBinding->SetDevice(IsListed(devices, *chosenDevice) ? *chosenDevice : nullptr);
        filterBinding->SetContext(IsListed(contexts, *chosenContext) ? *chosenContext : nullptr);
        // Runs after both setters because it works with the new pair. If half of it is missing,
        // the function BaseFilter passes throws here, with the old resources already released.
        initialize();
    });
}

// An empty result means that both are bound, which callers use as their test. The device goes
// first: when both are missing, only the device is reported.
std::string MissingDeviceOrContext(const DeviceContextBinding& binding)
{
    const bool device = !binding.GetDevice();
    if (!device && binding.GetContext())
        return {};
    // An empty resource name means the filter never had one to wait for, so the text speaks of the
    // configuration; otherwise it quotes the name that is awaited.
    const Reference& reference = device ? binding.GetDeviceReference() : binding.GetContextReference();
    const std::string kind = device ? "device" : "context";
    const std::string lacked = reference.resourceName.empty()
                                   ? "The configuration has no OpenGL " + kind + "; load one that has one"
                                   : "No " + kind + " \"" + reference.resourceName +
                                         "\" is in the configuration; load one that has it";
    return std::string(device ? "Missing OpenGL Device. " : "Missing OpenGL Context. ") + lacked +
           " (\"Load Configuration\" in the Configuration pane; the samples keep theirs in their own files in "
           "Content/Samples/ and in Content/Samples/Configurations/).";
}

bool ReadyToRun(const DeviceContextBinding& binding, DiveDedav::ScopeExecuter& executer,
                const std::string& filterName, bool& reported)
{
    const std::string missing = MissingDeviceOrContext(binding);
    if (missing.empty())
    {
        // Rearms the report. If the device is missing in runs 1 to 3, there in run 4 and missing
        // again in run 5, errors are logged in runs 1 and 5. The flag belongs to the caller so
        // that it lasts between runs.
        reported = false;
        return true;
    }
    if (!reported)
        executer.LogError(filterName + ": " + missing);
    reported = true;
    return false;
}

void Activate(Context* context)
{
    // An error and not a silent return, since the caller's GL calls would otherwise go to whatever
    // context is current.
    if (!context)
        throw std::runtime_error("No context to activate");
    context->Activate();
}

void ReleaseInContext(Device* device, Context* context, const std::function<void(Device&, Context&)>& release)
{
    // An incomplete pair is no error here, unlike in Activate: there is simply nothing to release.
    if (!device || !context)
        return;
    // GL deletes names in the current context, so releasing under another one could delete
    // unrelated objects that carry the same numbers.
    context->Activate();
    release(*device, *context);
}
} // namespace Detail
} // namespace OpenGL
} // namespace Ulvo

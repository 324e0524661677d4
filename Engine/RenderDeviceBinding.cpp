// Binding a render-device library by module name.
#include "Engine/RenderDeviceBinding.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/StringConversion.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/ModuleManager.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace Ulvo
{
namespace GFX
{
// Connects the engine to render-device libraries through entry points looked up by name.
// MakeRenderDeviceFromModule gets the library from the module manager and returns a device tied to
// that library's destroy function; CreateRenderDeviceFromModule also registers it with the device
// configuration. LoadContextFactory follows the same pattern for context factories. The name
// checks stand apart from loading, so a caller has to run them itself.
const char* const g_sGLRenderDeviceModule = "GLRenderDevice";

std::vector<std::string> GetRenderDeviceModules()
{
    return {g_sGLRenderDeviceModule};
}

bool IsRenderDeviceModule(const std::string& moduleName)
{
    const std::vector<std::string> modules = GetRenderDeviceModules();
    return std::find(modules.begin(), modules.end(), moduleName) != modules.end();
}

// Tests the name against the list without loading anything.
void CheckRenderDeviceModule(const std::string& moduleName)
{
    if (!IsRenderDeviceModule(moduleName))
        throw ExceptionFileMissing(moduleName);
}

RenderDevice* CreateRenderDeviceFromModule(Core& core, const std::string& name, const std::string& moduleName,
                                           const Dictionary& settings)
{
    RenderDevicePtr device = MakeRenderDeviceFromModule(core, name, moduleName, settings);
    // The plain pointer is taken before ownership moves to the configuration; the caller borrows
    // it and must not delete it.
    RenderDevice* result = device.get();
    DependentSingleton<DeviceConfiguration>::GetInstance(core).AddDevice(moduleName, settings, std::move(device));
    return result;
}

RenderDevicePtr MakeRenderDeviceFromModule(Core& core, const std::string& name, const std::string& moduleName,
                                           const Dictionary& settings)
{
    // No null check is needed: GetModule throws when the library is missing or does not load.
    Module* module = DependentSingleton<ModuleManager>::GetInstance(core).GetModule(StringToWString(moduleName));
    auto create = reinterpret_cast<CreateRenderDeviceFunction>(module->GetProc(g_sCreateRenderDeviceEntry));
    auto destroy = reinterpret_cast<DestroyRenderDeviceFunction>(module->GetProc(g_sDestroyRenderDeviceEntry));

    // Both entries are required before anything is created, since a device must be destroyed by
    // the library that made it.
    if (create && destroy)
    {
        RenderDevicePtr device(create(core, name, settings), destroy);
        if (device)
            return device;
    }

    // Reached when an entry is missing or the creator returned null; in the latter case the
    // message has just its first line.
    std::ostringstream message;
    message << "Failed to create renderer from Module " << WStringToString(module->GetName()) << std::endl;
    if (!create)
        message << "Creator is empty." << std::endl;
    if (!destroy)
        message << "Deleter is empty." << std::endl;
    throw ExceptionFileIO(message.str());
}

ContextFactoryPtr LoadContextFactory(ModuleManager& moduleManager, const std::string& moduleName)
{
    Module* module = moduleManager.GetModule(StringToWString(moduleName));
    auto entryCreate = reinterpret_cast<CreateContextFactoryFunction>(module->GetProc(g_sCreateContextFactoryEntry));
    auto entryDelete = reinterpret_cast<DeleteContextFactoryFunction>(module->GetProc(g_sDeleteContextFactoryEntry));
    // Checked before the call, so no factory is made that could not be deleted again.
    if (!entryCreate || !entryDelete)
        throw std::runtime_error("entryCreate && entryDelete");
    return ContextFactoryPtr(entryCreate(), entryDelete);
}
} // namespace GFX
} // namespace Ulvo

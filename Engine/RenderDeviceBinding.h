// Binding a render-device library by module name: devices and context factories
// made through its four exported entry points.
#pragma once

#include "Singleton/Core.h"
#include "DiveDedav/Dictionary.h"
#include "Engine/BaseContextFactory.h"
#include "Engine/RenderDevice.h"
#include "Engine/RenderDeviceEntryPoints.h"

#include <memory>
#include <string>
#include <vector>

namespace Ulvo
{
class ModuleManager;

namespace GFX
{
// A context factory held with the library's DeleteContextFactory as its deleter; it lives
// for one context creation. An empty holder deletes nothing.
using ContextFactoryPtr = std::unique_ptr<BaseContextFactory, DeleteContextFactoryFunction>;

// The module name of the OpenGL render device.
extern const char* const g_sGLRenderDeviceModule; // "GLRenderDevice"

// The known render-device modules, offered by the wizards.
std::vector<std::string> GetRenderDeviceModules();

// Whether the name is one of GetRenderDeviceModules(). A module name read from a file
// is used only when it is, so a file can never make the program load another library.
bool IsRenderDeviceModule(const std::string& moduleName);

// Throws ExceptionFileMissing with the name as text when it is no known render-device
// module; nothing is loaded.
void CheckRenderDeviceModule(const std::string& moduleName);

// Makes a device through the module's CreateRenderDevice and hands it, with the module's
// DestroyRenderDevice as deleter, to the core's device configuration, which owns it from
// then on. A missing entry point or a null device throws ExceptionFileIO and adds nothing;
// module errors pass on unchanged.
RenderDevice* CreateRenderDeviceFromModule(Core& core, const std::string& name, const std::string& moduleName,
                                           const Dictionary& settings);
// The same device, owned by the caller: the configuration does not get it.
RenderDevicePtr MakeRenderDeviceFromModule(Core& core, const std::string& name, const std::string& moduleName,
                                           const Dictionary& settings);

// A new factory from the module's CreateContextFactory. Throws std::runtime_error
// "entryCreate && entryDelete" when an entry point is missing; module errors pass on.
ContextFactoryPtr LoadContextFactory(ModuleManager& moduleManager, const std::string& moduleName);
} // namespace GFX
} // namespace Ulvo

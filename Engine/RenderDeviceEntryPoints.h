// The four plain functions that a render-device library exports, bound by name at run time.
#pragma once

#include "Singleton/Core.h"
#include "DiveDedav/Dictionary.h"
#include "Engine/BaseContextFactory.h"
#include "Engine/RenderDevice.h"

#include <string>

namespace Ulvo
{
namespace GFX
{
// A new device, which the caller frees only through the library's DestroyRenderDevice.
using CreateRenderDeviceFunction = RenderDevice* (*)(Core& core, const std::string& name, const Dictionary& settings);
// Null: nothing; otherwise deletes the device inside the library.
using DestroyRenderDeviceFunction = void (*)(RenderDevice* device);
// A new context factory, owned by the caller.
using CreateContextFactoryFunction = BaseContextFactory* (*)();
// Null: nothing; otherwise deletes the factory inside the library.
using DeleteContextFactoryFunction = void (*)(BaseContextFactory* factory);

// The exported names.
inline const std::wstring g_sCreateRenderDeviceEntry = L"CreateRenderDevice";
inline const std::wstring g_sDestroyRenderDeviceEntry = L"DestroyRenderDevice";
inline const std::wstring g_sCreateContextFactoryEntry = L"CreateContextFactory";
inline const std::wstring g_sDeleteContextFactoryEntry = L"DeleteContextFactory";
} // namespace GFX
} // namespace Ulvo

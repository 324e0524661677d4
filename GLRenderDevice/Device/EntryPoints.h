// The render-device library's four plain entry points, bound by name at run time.
#pragma once

#include "Singleton/Core.h"
#include "DiveDedav/Dictionary.h"
#include "Engine/BaseContextFactory.h"
#include "Engine/RenderDevice.h"

#include <string>

namespace Ulvo
{
namespace OpenGL
{
// An object of this library with a virtual destructor: null is ignored, anything else is
// deleted inside the library. The exported deleters and every context's deleter use it.
void DeleteLibraryObject(GFX::RenderDevice* device);
void DeleteLibraryObject(GFX::BaseContextFactory* factory);
void DeleteLibraryObject(GFX::BaseContext* context);
} // namespace OpenGL
} // namespace Ulvo

extern "C"
{
    // A new Ulvo::OpenGL::Device, which the caller frees only through DestroyRenderDevice.
    Ulvo::GFX::RenderDevice* CreateRenderDevice(Ulvo::Core& core, const std::string& name,
                                                const Ulvo::Dictionary& settings);
    void DestroyRenderDevice(Ulvo::GFX::RenderDevice* device);
    // A new Ulvo::OpenGL::ContextFactory, owned by the caller.
    Ulvo::GFX::BaseContextFactory* CreateContextFactory();
    void DeleteContextFactory(Ulvo::GFX::BaseContextFactory* factory);
}

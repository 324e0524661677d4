// The render-device library's four plain entry points.
#include "GLRenderDevice/Device/EntryPoints.h"

#include "Engine/RenderDeviceEntryPoints.h"
#include "GLRenderDevice/Device/ContextFactory.h"
#include "GLRenderDevice/Device/Device.h"

namespace Ulvo
{
namespace OpenGL
{
namespace
{
// Hands a host the library's device and context factory through base-class pointers and takes them
// back for deletion. The creators allocate with plain new. Each exported deleter passes its
// pointer to a DeleteLibraryObject overload, which ends in this template, so that new and delete
// both run inside this library.
template <typename T>
void DeleteObject(T* object)
{
    if (object)
        delete object;
}
} // namespace

void DeleteLibraryObject(GFX::RenderDevice* device)
{
    // The pointer's static type is the base class, so the derived destructor runs only because the
    // base destructor is virtual.
    DeleteObject(device);
}

void DeleteLibraryObject(GFX::BaseContextFactory* factory)
{
    DeleteObject(factory);
}

void DeleteLibraryObject(GFX::BaseContext* context)
{
    DeleteObject(context);
}
} // namespace OpenGL
} // namespace Ulvo

// The host binds these through the function types of its interfaces; a mismatch fails here.
static_assert(std::is_same<decltype(&CreateRenderDevice), Ulvo::GFX::CreateRenderDeviceFunction>::value, "");
static_assert(std::is_same<decltype(&DestroyRenderDevice), Ulvo::GFX::DestroyRenderDeviceFunction>::value, "");
static_assert(std::is_same<decltype(&CreateContextFactory), Ulvo::GFX::CreateContextFactoryFunction>::value, "");
static_assert(std::is_same<decltype(&DeleteContextFactory), Ulvo::GFX::DeleteContextFactoryFunction>::value, "");

Ulvo::GFX::RenderDevice* CreateRenderDevice(Ulvo::Core& core, const std::string& name,
                                            const Ulvo::Dictionary& settings)
{
    // If the constructor throws, the language frees the memory and the exception travels on to the
    // caller; a null result never stands for failure.
    return new Ulvo::OpenGL::Device(core, name, settings);
}

void DestroyRenderDevice(Ulvo::GFX::RenderDevice* device)
{
    Ulvo::OpenGL::DeleteLibraryObject(device);
}

Ulvo::GFX::BaseContextFactory* CreateContextFactory()
{
    return new Ulvo::OpenGL::ContextFactory();
}

void DeleteContextFactory(Ulvo::GFX::BaseContextFactory* factory)
{
    Ulvo::OpenGL::DeleteLibraryObject(factory);
}

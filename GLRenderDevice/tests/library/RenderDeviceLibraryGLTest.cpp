// The staged render-device library loaded at run time and bound by name, as the editor does.
#include "Engine/DirectoryManager.h"
#include "Engine/ModuleManager.h"
#include "Engine/RenderDeviceEntryPoints.h"
#include "Platform/Library.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"
#include "Singleton/DependentSingleton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace
{
// The staged library: bin/Win32/ beside this program's bin/Tests/.
std::wstring StagedLibraryPath()
{
    // The first parent_path drops the program's name and the second drops its directory:
    // bin/Tests/program becomes bin, and the result is bin/Win32/GLRenderDevice.so.
    const std::filesystem::path program = Ulvo::Platform::PathFromWide(Ulvo::Platform::GetProgramPath());
    return Ulvo::Platform::WideFromPath(program.parent_path().parent_path() / "Win32" / "GLRenderDevice.so");
}

// Binds the four entry points by name, then makes a device, and a context through a
// factory that is freed at once, and frees both through the library's deleters.
void MakeDeviceAndContext(const std::function<void*(const std::wstring&)>& bind)
{
    // The lookup yields an untyped pointer, so the compiler can't check these casts: each function
    // type must match the signature the library exports under that name.
    auto createDevice =
        reinterpret_cast<Ulvo::GFX::CreateRenderDeviceFunction>(bind(Ulvo::GFX::g_sCreateRenderDeviceEntry));
    auto destroyDevice =
        reinterpret_cast<Ulvo::GFX::DestroyRenderDeviceFunction>(bind(Ulvo::GFX::g_sDestroyRenderDeviceEntry));
    auto createFactory =
        reinterpret_cast<Ulvo::GFX::CreateContextFactoryFunction>(bind(Ulvo::GFX::g_sCreateContextFactoryEntry));
    auto deleteFactory =
        reinterpret_cast<Ulvo::GFX::DeleteContextFactoryFunction>(bind(Ulvo::GFX::g_sDeleteContextFactoryEntry));
    // Stops before a missing entry is called. ASSERT_TRUE returns from this helper only, so the
    // calling test still goes on to its own cleanup.
    ASSERT_TRUE(createDevice && destroyDevice && createFactory && deleteFactory);

    Ulvo::Core core;
    // Pairing the device with destroyDevice means that the library which allocated it also frees
    // it, on early returns too.
    Ulvo::GFX::RenderDevicePtr device(createDevice(core, "Device", Ulvo::Dictionary()), destroyDevice);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ("Ulvo::OpenGL::Device", device->GetNameOfClass());

    Ulvo::GFX::BaseContextFactory* factory = createFactory();
    Ulvo::GFX::BaseContextPtr context = factory->CreateContext("Context", "GLRenderDevice", nullptr);
    // Freed before the context is used, so everything below also checks that a context outlives
    // its factory.
    deleteFactory(factory);
    ASSERT_NE(nullptr, context);
    auto options = context->CreateOptions();
    ASSERT_NE(nullptr, options);
    context->Create(options.get());
    const auto rows = context->GetDescription();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(L"Ulvo::OpenGL::Context", rows.front().second);

    // Both deleters run code inside the library, so the objects must be gone before the caller
    // unloads it.
    context.reset();
    device.reset();
    // Both deleters have to accept null without crashing.
    destroyDevice(nullptr);
    deleteFactory(nullptr);
    Ulvo::DependentSingletonBase::ReleaseInstances(core);
}
} // namespace

TEST(RenderDeviceLibrary, TheModuleManagerLoadsTheStagedLibraryByModuleName)
{
    Ulvo::Core host;
    // The search directory must be registered before GetModule looks the module up by its bare
    // name.
    Ulvo::DependentSingleton<Ulvo::DirectoryManager>::GetInstance(host).AddDirectory(L"../Win32/");
    Ulvo::Module* module =
        Ulvo::DependentSingleton<Ulvo::ModuleManager>::GetInstance(host).GetModule(L"GLRenderDevice");
    ASSERT_NE(nullptr, module);
    MakeDeviceAndContext([module](const std::wstring& name) { return module->GetProc(name); });
    Ulvo::DependentSingletonBase::ReleaseInstances(host);
}

TEST(RenderDeviceLibrary, LoadsByPathAndUnloadsAfterwards)
{
    Ulvo::Platform::LibraryHandle library = Ulvo::Platform::LoadLibraryFile(StagedLibraryPath());
    ASSERT_NE(nullptr, library) << Ulvo::Platform::GetLastLibraryError();
    MakeDeviceAndContext([library](const std::wstring& name) {
        // Entry names are wide strings, while the symbol lookup is given UTF-8.
        return Ulvo::Platform::GetLibrarySymbol(library, Ulvo::Platform::EncodeUtf8(name));
    });
    // Unloading comes last, once the helper has returned and holds nothing made by the library.
    EXPECT_TRUE(Ulvo::Platform::FreeLibraryFile(library));
}

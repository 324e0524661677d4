// The staged render-device library bound by name at run time, as the editor binds it.
#include "Engine/RenderDeviceEntryPoints.h"
#include "Platform/Library.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"
#include "Singleton/DependentSingleton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// The staged library: bin/Win32/ beside this program's bin/Tests/.
std::wstring StagedLibraryPath()
{
    const std::filesystem::path program = Ulvo::Platform::PathFromWide(Ulvo::Platform::GetProgramPath());
    return Ulvo::Platform::WideFromPath(program.parent_path().parent_path() / "Win32" / "GLRenderDevice.so");
}

template <typename F>
F Bind(Ulvo::Platform::LibraryHandle library, const std::wstring& name)
{
    return reinterpret_cast<F>(Ulvo::Platform::GetLibrarySymbol(library, Ulvo::Platform::EncodeUtf8(name)));
}
} // namespace

TEST(RenderDeviceLibrary, BindsTheFourEntryPointsAndMakesADeviceAndAContext)
{
    Ulvo::Platform::LibraryHandle library = Ulvo::Platform::LoadLibraryFile(StagedLibraryPath());
    ASSERT_NE(nullptr, library) << Ulvo::Platform::GetLastLibraryError();
    auto createDevice = Bind<Ulvo::GFX::CreateRenderDeviceFunction>(library, Ulvo::GFX::g_sCreateRenderDeviceEntry);
    auto destroyDevice = Bind<Ulvo::GFX::DestroyRenderDeviceFunction>(library, Ulvo::GFX::g_sDestroyRenderDeviceEntry);
    auto createFactory =
        Bind<Ulvo::GFX::CreateContextFactoryFunction>(library, Ulvo::GFX::g_sCreateContextFactoryEntry);
    auto deleteFactory =
        Bind<Ulvo::GFX::DeleteContextFactoryFunction>(library, Ulvo::GFX::g_sDeleteContextFactoryEntry);
    ASSERT_TRUE(createDevice && destroyDevice && createFactory && deleteFactory);

    {
        Ulvo::Core core;
        Ulvo::GFX::RenderDevicePtr device(createDevice(core, "Device", Ulvo::Dictionary()), destroyDevice);
        ASSERT_NE(nullptr, device);
        EXPECT_EQ("Ulvo::OpenGL::Device", device->GetNameOfClass());

        Ulvo::GFX::BaseContextFactory* factory = createFactory();
        Ulvo::GFX::BaseContextPtr context = factory->CreateContext("Context", "GLRenderDevice", nullptr);
        deleteFactory(factory);
        ASSERT_NE(nullptr, context);
        auto options = context->CreateOptions();
        ASSERT_NE(nullptr, options);
        context->Create(options.get());
        const auto rows = context->GetDescription();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(L"Ulvo::OpenGL::Context", rows.front().second);

        // Freed inside the library, through the deleters that came with them.
        context.reset();
        device.reset();
        destroyDevice(nullptr);
        deleteFactory(nullptr);
        Ulvo::DependentSingletonBase::ReleaseInstances(core);
    }
    EXPECT_TRUE(Ulvo::Platform::FreeLibraryFile(library));
}

// The host's binding makes a real OpenGL device and context from the staged library by module
// name, and the configuration file brings both back.
#include "support/StagedCore.h"

#include "DiveDedav/Dictionary.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/InitializeCore.h"
#include "Engine/ModuleManager.h"
#include "Engine/RenderDeviceBinding.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"
#include "Singleton/DependentSingleton.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace
{
using UlvoTest::StagedCore;

// Relies on the clear colour that the context itself has set up: no glClearColor is issued here,
// so the expected 45, 50, 170 can only come from the context's own state.
void ExpectContextClearsWithItsDefaultColour(Ulvo::GFX::BaseContext& context)
{
    // The GL calls below act on whichever context is current, so activation has to come first.
    context.Activate();
    glViewport(0, 0, 4, 4);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Pixel (1, 1) lies inside the 4x4 viewport, and one RGBA pixel of unsigned bytes fills the
    // four-byte array exactly.
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(45, pixel[0]);
    EXPECT_EQ(50, pixel[1]);
    EXPECT_EQ(170, pixel[2]);
}
} // namespace

// Two hosts run one after the other, and the XML file is the only thing handed from the first to
// the second.
TEST(RenderDeviceBinding, RealDeviceAndContextRoundTripThroughTheConfigurationFile)
{
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ulvo_binding_" + std::to_string(::getpid()) + ".xml");
    {
        StagedCore host;
        Ulvo::GFX::RenderDevice* device =
            Ulvo::GFX::CreateRenderDeviceFromModule(host.m_Core, "Device", "GLRenderDevice", Ulvo::Dictionary());
        ASSERT_NE(nullptr, device);
        EXPECT_EQ("Ulvo::OpenGL::Device", device->GetNameOfClass());

        Ulvo::GFX::BaseContextPtr context;
        {
            Ulvo::GFX::ContextFactoryPtr factory = Ulvo::GFX::LoadContextFactory(
                Ulvo::DependentSingleton<Ulvo::ModuleManager>::GetInstance(host.m_Core), "GLRenderDevice");
            ASSERT_NE(nullptr, factory);
            context = factory->CreateContext("Context", "GLRenderDevice", nullptr);
        } // the factory lives for this one creation
        ASSERT_NE(nullptr, context);
        auto options = context->CreateOptions();
        context->Create(options.get());
        // Taken before the std::move below, after which the local pointer can no longer be used to
        // reach the context.
        Ulvo::GFX::BaseContext* created = context.get();
        host.Configuration().AddContext("GLRenderDevice", std::move(options), std::move(context));
        ExpectContextClearsWithItsDefaultColour(*created);

        // Saving has to precede Clear, which drops the context, as the lookup after it confirms.
        host.Configuration().SaveToFile(Ulvo::Platform::WideFromPath(file));
        host.Configuration().Clear();
        EXPECT_EQ(nullptr, host.Configuration().FindContext("Context"));
    }
    {
        StagedCore host;
        host.Configuration().LoadFromFile(Ulvo::Platform::WideFromPath(file));
        Ulvo::GFX::RenderDevice* device = host.Configuration().FindRenderDevice("Device");
        Ulvo::GFX::BaseContext* context = host.Configuration().FindContext("Context");
        ASSERT_NE(nullptr, device);
        ASSERT_NE(nullptr, context);
        EXPECT_EQ("Ulvo::OpenGL::Device", device->GetNameOfClass());
        ExpectContextClearsWithItsDefaultColour(*context);
        host.Configuration().Clear();
    }
    std::filesystem::remove(file);
}

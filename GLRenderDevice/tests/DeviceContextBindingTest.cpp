// Tests of the device and context binding against the device configuration.
#include "GLRenderDevice/Device/DeviceContextBinding.h"

#include "Engine/DeviceConfiguration.h"
#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/Device/ContextFactory.h"
#include "GLRenderDevice/Device/Device.h"
#include "GLRenderDevice/Device/EntryPoints.h"
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A core whose configuration holds one device and one context of this library (neither
// needs GL state for the configuration to keep them).
class DeviceContextBindingTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so m_Core has to stay declared before
    // m_Configuration: the singleton lookup here already uses it.
    DeviceContextBindingTest()
        : m_Configuration(Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core))
    {
        Ulvo::GFX::RenderDevicePtr device(CreateRenderDevice(m_Core, "Device", Ulvo::Dictionary()),
                                          &DestroyRenderDevice);
        // The raw pointer is read before the move below, which leaves the local device empty. The
        // cast gives null if the entry point made some other class.
        m_pDevice = dynamic_cast<Ulvo::OpenGL::Device*>(device.get());
        m_Configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(), std::move(device));
        Ulvo::GFX::BaseContextPtr context = UlvoTest::MakeGLContext("Context");
        m_pContext = dynamic_cast<Ulvo::OpenGL::Context*>(context.get());
        // The options are made in a statement of their own. Inside the AddContext call the move
        // could come first, and CreateOptions would then be called through an emptied pointer.
        auto options = context->CreateOptions();
        m_Configuration.AddContext("GLRenderDevice", std::move(options), std::move(context));
    }
    // The body runs before the members go, so m_Core is still alive here. The last test has
    // released the instances already, which makes this a second call for the same core.
    ~DeviceContextBindingTest() override { Ulvo::DependentSingletonBase::ReleaseInstances(m_Core); }

    Ulvo::Core m_Core;
    Ulvo::GFX::DeviceConfiguration& m_Configuration;
    Ulvo::OpenGL::Device* m_pDevice = nullptr;
    Ulvo::OpenGL::Context* m_pContext = nullptr;
};
} // namespace

TEST_F(DeviceContextBindingTest, ClearingTheConfigurationDropsTheDeviceAndTheContext)
{
    Ulvo::OpenGL::DeviceContextBinding binding(m_Core);
    binding.SetDevice(m_pDevice);
    binding.SetContext(m_pContext);
    ASSERT_EQ(m_pDevice, binding.GetDevice());
    ASSERT_EQ(m_pContext, binding.GetContext());
    // Nobody tells the binding directly: it hears of the removals as an observer of the
    // configuration.
    m_Configuration.Clear();
    EXPECT_EQ(nullptr, binding.GetDevice());
    EXPECT_EQ(nullptr, binding.GetContext());
}

TEST_F(DeviceContextBindingTest, OtherRemovalsKeepThePointers)
{
    Ulvo::OpenGL::DeviceContextBinding binding(m_Core);
    binding.SetDevice(m_pDevice);
    binding.SetContext(m_pContext);
    // The callbacks are called by hand. Neither null nor a context other than the one held may
    // count as a match.
    binding.OnRenderDeviceRemoved(nullptr);
    binding.OnContextRemoved(nullptr);
    auto otherContext = UlvoTest::MakeGLContext("Other");
    binding.OnContextRemoved(otherContext.get());
    EXPECT_EQ(m_pDevice, binding.GetDevice());
    EXPECT_EQ(m_pContext, binding.GetContext());
}

TEST_F(DeviceContextBindingTest, ABindingLeavesTheConfigurationWhenItGoes)
{
    auto binding = std::make_unique<Ulvo::OpenGL::DeviceContextBinding>(m_Core);
    // The address is taken while the binding lives. After the reset it serves only as a key for
    // the lookup and must not be dereferenced.
    const Ulvo::GFX::ConfigurationObserver* observer = binding.get();
    EXPECT_TRUE(m_Configuration.IsObserverRegistered(observer));
    binding.reset();
    EXPECT_FALSE(m_Configuration.IsObserverRegistered(observer));
    // Clearing afterwards tells nobody that is gone.
    m_Configuration.Clear();
    EXPECT_TRUE(m_Configuration.GetRenderDevices().empty());
}

TEST_F(DeviceContextBindingTest, ABindingOutlivingTheConfigurationForgetsIt)
{
    Ulvo::OpenGL::Device* device = nullptr;
    Ulvo::OpenGL::Context* context = nullptr;
    // This constructor watches variables of the caller, so they are declared before the binding
    // and outlive it.
    auto binding = std::make_unique<Ulvo::OpenGL::DeviceContextBinding>(m_Core, device, context);
    binding->SetDevice(m_pDevice);
    binding->SetContext(m_pContext);
    EXPECT_EQ(m_pDevice, device); // the holder's own fields are the ones watched
    Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    EXPECT_EQ(nullptr, device);
    EXPECT_EQ(nullptr, context);
    binding.reset(); // must not reach into the destroyed configuration
}

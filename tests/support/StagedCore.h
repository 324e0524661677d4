// Test helper: a core started on the staged engine root as the editor starts it (its plug-ins
// loaded from bin/Win32/Plugins/), and an OpenGL device and context made through the staged
// render-device library by module name.
#pragma once

#include "DiveDedav/Dictionary.h"
#include "Engine/CoreDesc.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/InitializeCore.h"
#include "Engine/ModuleManager.h"
#include "Engine/RenderDeviceBinding.h"
#include "Singleton/DependentSingleton.h"

#include <stdexcept>
#include <string>

namespace UlvoTest
{
class StagedCore
{
public:
    StagedCore()
    {
        Ulvo::CoreDesc description;
        description.m_sEngineRootDirectory = L"../../../UlvoEngine";
        description.m_sWorkingDirectory = L"./";
        Ulvo::InitializeCore(m_Core, description);
    }
    ~StagedCore() { Ulvo::DependentSingletonBase::ReleaseInstances(m_Core); }
    StagedCore(const StagedCore&) = delete;
    StagedCore& operator=(const StagedCore&) = delete;

    Ulvo::GFX::DeviceConfiguration& Configuration()
    {
        return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core);
    }

    // An OpenGL device and a context created with its default options, both in the
    // configuration; the context is current afterwards.
    Ulvo::GFX::BaseContext& AddGLDeviceAndContext(const std::string& deviceName = "GLDevice",
                                                  const std::string& contextName = "MainContext")
    {
        Ulvo::GFX::CreateRenderDeviceFromModule(m_Core, deviceName, Ulvo::GFX::g_sGLRenderDeviceModule,
                                                Ulvo::Dictionary());
        Ulvo::GFX::BaseContextPtr context;
        {
            Ulvo::GFX::ContextFactoryPtr factory = Ulvo::GFX::LoadContextFactory(
                Ulvo::DependentSingleton<Ulvo::ModuleManager>::GetInstance(m_Core), Ulvo::GFX::g_sGLRenderDeviceModule);
            context = factory->CreateContext(contextName, Ulvo::GFX::g_sGLRenderDeviceModule, nullptr);
        } // a factory lives for one creation
        if (!context)
            throw std::runtime_error("The render device made no context");
        auto options = context->CreateOptions();
        context->Create(options.get());
        Ulvo::GFX::BaseContext& created = *context;
        Configuration().AddContext(Ulvo::GFX::g_sGLRenderDeviceModule, std::move(options), std::move(context));
        return created;
    }

    Ulvo::Core m_Core;
};
} // namespace UlvoTest

// The engine services of the editor's start-up and shut-down.
#include "EditorKit/EngineServices.h"

#include "DiveDedav/DefaultPorts.h"
#include "EditorKit/RenderWindowFrame.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/InitializeCore.h"
#include "Engine/RenderWindowManager.h"
#include "Singleton/DependentSingleton.h"

#include <utility>

namespace UlvoEditor
{
void StartEngineCore(Ulvo::Core& core, const Ulvo::CoreDesc& description)
{
    Ulvo::InitializeCore(core, description);
}

void RegisterBuiltInPortTypes(Ulvo::Core& core)
{
    Ulvo::DiveDedav::RegisterDefaultPorts(core);
}

void InstallRenderWindowCreator(Ulvo::Core& core, Ulvo::GFX::RenderWindowManager::Creator creator)
{
    if (!creator)
        creator = &CreateRenderWindowFrame;
    Ulvo::DependentSingleton<Ulvo::GFX::RenderWindowManager>::GetInstance(core).SetCreator(std::move(creator));
}

void PrepareEngineCore(Ulvo::Core& core, const Ulvo::CoreDesc& description,
                       Ulvo::GFX::RenderWindowManager::Creator creator)
{
    try
    {
        StartEngineCore(core, description);
        RegisterBuiltInPortTypes(core);
        InstallRenderWindowCreator(core, std::move(creator));
    }
    catch (...)
    {
        ReleaseEngineCore(core);
        throw;
    }
}

void ClearDeviceConfiguration(Ulvo::Core& core)
{
    Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core).Clear();
}

void ReleaseEngineCore(Ulvo::Core& core)
{
    Ulvo::DependentSingletonBase::ReleaseInstances(core);
}
} // namespace UlvoEditor

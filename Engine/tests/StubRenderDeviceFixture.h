// A core whose engine root holds one of the stub render-device libraries as GLRenderDevice.so.
#pragma once

#include "Engine/InitializeCore.h"
#include "Engine/ModuleManager.h"
#include "Engine/RenderDeviceBinding.h"
#include "Engine/tests/EngineTestSupport.h"
#include "Engine/tests/plugins/PluginTestRecorder.h"

#include "support/GraphicsTestDoubles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace UlvoTest
{
class StubRenderDeviceTest : public ConfigurationTest
{
protected:
    StubRenderDeviceTest() { ClearRecordedCalls(); }

    // Lays the built library (none: nothing) into a new engine root's architecture directory
    // under the render device's module name, then starts the core on that root. Every root is
    // new, so a library still mapped is never overwritten.
    void StartCore(Ulvo::Core& core, const char* builtLibrary)
    {
        const fs::path root = m_Tree.Path() / ("root" + std::to_string(m_iRoots++));
        fs::create_directories(root);
        if (builtLibrary)
            LayPlugin(builtLibrary, root / "bin" / "Win32" / "GLRenderDevice.so");
        Ulvo::CoreDesc description;
        description.m_sEngineRootDirectory = RelativeToProgramDirectory(root);
        Ulvo::InitializeCore(core, description);
    }
    void StartWith(const char* builtLibrary) { StartCore(m_Core, builtLibrary); }

    Ulvo::ModuleManager& Modules() { return Ulvo::DependentSingleton<Ulvo::ModuleManager>::GetInstance(m_Core); }

    // How often the stub library recorded a call.
    static size_t CountCalls(const std::string& call)
    {
        const std::vector<std::string> calls = GetRecordedCalls();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }

    TempDirectory m_Tree;
    int m_iRoots = 0;
};
} // namespace UlvoTest

// The engine services of the editor's start-up and shut-down.
#include "EditorKit/EngineServices.h"

#include "DiveDedav/DefaultPorts.h"
#include "EditorKit/RenderWindowFrame.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/InitializeCore.h"
#include "Engine/RenderWindowManager.h"
#include "Platform/Process.h"
#include "Singleton/DependentSingleton.h"

#include <string>
#include <utility>

namespace UlvoEditor
{
namespace
{
// The debug channel while the engine starts: each piece goes on as before but for the lines that
// name a directory the engine searches, which tell a user at the terminal nothing.
class StartupDebugOutput
{
public:
    StartupDebugOutput()
        : m_Previous(Ulvo::Platform::SetDebugOutputSink([this](const std::wstring& piece) { Receive(piece); }))
    {
    }
    ~StartupDebugOutput() { Ulvo::Platform::SetDebugOutputSink(m_Previous); }
    StartupDebugOutput(const StartupDebugOutput&) = delete;
    StartupDebugOutput& operator=(const StartupDebugOutput&) = delete;

private:
    void Receive(const std::wstring& piece)
    {
        if (piece.empty())
            return;
        // The start-up writes the prefix, the path and the line break as pieces of their own.
        if (m_bLineStart && piece == L"pathArchitecture = ")
            m_bDirectoryLine = true;
        if (!m_bDirectoryLine)
        {
            if (m_Previous)
                m_Previous(piece);
            else
                Ulvo::Platform::WriteStandardError(piece);
        }
        m_bLineStart = piece.back() == L'\n';
        if (m_bLineStart)
            m_bDirectoryLine = false;
    }

    Ulvo::Platform::DebugOutputSink m_Previous;
    bool m_bLineStart = true;
    bool m_bDirectoryLine = false;
};
} // namespace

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
    const StartupDebugOutput startupOutput;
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

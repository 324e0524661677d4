// Starting and releasing an engine core.
#include "Engine/EngineStart.h"

#include "DiveDedav/DefaultPorts.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/InitializeCore.h"
#include "Platform/Process.h"
#include "Singleton/DependentSingleton.h"

#include <string>
#include <utility>

namespace Ulvo
{
namespace
{
// The debug channel while the engine starts: each piece goes on as before but for the lines that
// name a directory the engine searches, which tell a user at the terminal nothing.
class StartupDebugOutput
{
public:
    StartupDebugOutput()
        : m_Previous(Platform::SetDebugOutputSink([this](const std::wstring& piece) { Receive(piece); }))
    {
    }
    ~StartupDebugOutput() { Platform::SetDebugOutputSink(m_Previous); }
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
                Platform::WriteStandardError(piece);
        }
        m_bLineStart = piece.back() == L'\n';
        if (m_bLineStart)
            m_bDirectoryLine = false;
    }

    Platform::DebugOutputSink m_Previous;
    bool m_bLineStart = true;
    bool m_bDirectoryLine = false;
};
} // namespace

void PrepareEngineCore(Core& core, const CoreDesc& description, GFX::RenderWindowManager::Creator creator)
{
    const StartupDebugOutput startupOutput;
    try
    {
        InitializeCore(core, description);
        DiveDedav::RegisterDefaultPorts(core);
        DependentSingleton<GFX::RenderWindowManager>::GetInstance(core).SetCreator(std::move(creator));
    }
    catch (...)
    {
        ReleaseEngineCore(core);
        throw;
    }
}

void ClearDeviceConfiguration(Core& core)
{
    DependentSingleton<GFX::DeviceConfiguration>::GetInstance(core).Clear();
}

void ReleaseEngineCore(Core& core)
{
    DependentSingletonBase::ReleaseInstances(core);
}
} // namespace Ulvo

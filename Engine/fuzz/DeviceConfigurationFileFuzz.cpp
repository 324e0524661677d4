// Fuzz target of the device configuration file: any bytes, with the stub render-device library
// laid into an engine root as its only render-device module, load into the configuration or stop
// the load with an exception derived from std::exception; what was loaded saves.
#include "DiveDedav/XMLDocumentFile.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/InitializeCore.h"
#include "Engine/RenderWindowManager.h"
#include "Engine/tests/EngineTestSupport.h"
#include "Engine/tests/plugins/PluginTestRecorder.h"

#include <tinyxml.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace
{
// A window without a native part.
class FuzzWindow : public Ulvo::GFX::RenderWindow
{
public:
    explicit FuzzWindow(const Ulvo::GFX::RenderWindowDesc& desc) : RenderWindow(desc) {}
};

// One core for every input: its engine root holds the stub library as "GLRenderDevice.so", and its
// render-window manager makes windows without a native part.
class Host
{
public:
    Host() : m_Configuration(Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core))
    {
        const auto root = m_Root.Path() / "UlvoEngine";
        UlvoTest::LayPlugin(ULVO_STUB_RENDER_DEVICE, root / "bin" / "Win32" / "GLRenderDevice.so");
        Ulvo::CoreDesc description;
        description.m_sEngineRootDirectory = UlvoTest::RelativeToProgramDirectory(root);
        Ulvo::InitializeCore(m_Core, description);
        Ulvo::DependentSingleton<Ulvo::GFX::RenderWindowManager>::GetInstance(m_Core).SetCreator(
            [this](const Ulvo::GFX::RenderWindowDesc& desc) {
                m_Windows.push_back(std::make_unique<FuzzWindow>(desc));
                return m_Windows.back().get();
            });
    }
    ~Host()
    {
        m_Configuration.Clear();
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    void Run(TiXmlDocument& document)
    {
        try
        {
            m_Configuration.Load(document);
            TiXmlDocument saved;
            m_Configuration.Save(saved);
        }
        catch (const std::exception&)
        {
        }
        m_Configuration.Clear();
        m_Windows.clear();
        // The stub library records every call it gets and nothing here reads the record: kept, it
        // would grow with every input until a long run hits libFuzzer's memory limit.
        UlvoTest::ClearRecordedCalls();
    }

private:
    UlvoTest::TempDirectory m_Root;
    Ulvo::Core m_Core;
    Ulvo::GFX::DeviceConfiguration& m_Configuration;
    std::vector<std::unique_ptr<FuzzWindow>> m_Windows;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Larger inputs find nothing new and slow every run down.
    if (size > 64 * 1024)
        return 0;
    static Host host;
    TiXmlDocument document;
    if (Ulvo::Serialization::ParseXMLDocument(document, reinterpret_cast<const char*>(data), size))
        host.Run(document);
    return 0;
}

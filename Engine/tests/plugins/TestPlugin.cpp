// A test plug-in that records its callbacks and its unloading under TEST_PLUGIN_NAME.
#include "DiveDedav/PluginDescription.h"
#include "Engine/tests/plugins/PluginTestRecorder.h"
#include "Platform/Process.h"
#include "Platform/System.h"
#include "Singleton/DependentSingleton.h"

#include <cstdio>
#include <stdexcept>

namespace
{
const std::string g_sName = TEST_PLUGIN_NAME;

// Static destruction runs when the library is unloaded.
struct UnloadRecorder
{
    ~UnloadRecorder() { UlvoTest::RecordCall(g_sName + ".unload"); }
} g_UnloadRecorder;

#if defined(TEST_PLUGIN_KIND_throwing)
// A singleton whose code, deleter included, lives in this library, as the filter registry
// does in the first plug-in that asks for it.
class PluginSingleton : public Ulvo::DependentSingleton<PluginSingleton>
{
public:
    static const std::string ms_sSingletonName;
    explicit PluginSingleton(Ulvo::Core& core) : Ulvo::DependentSingleton<PluginSingleton>(core) {}
    ~PluginSingleton() override { UlvoTest::RecordCall(g_sName + ".singleton.released"); }
};
const std::string PluginSingleton::ms_sSingletonName = "UlvoTest::PluginSingleton";
#endif

#if !defined(TEST_PLUGIN_KIND_nodescription)
Ulvo::PluginDescription MakeDescription()
{
    Ulvo::PluginDescription description;
    description.m_sName = g_sName;
    description.m_sDescription = "Test plug-in";
    description.m_InitCallback = [](Ulvo::Core& core) {
        UlvoTest::RecordCall(g_sName + ".init");
#if defined(TEST_PLUGIN_KIND_throwing)
        Ulvo::DependentSingleton<PluginSingleton>::GetInstance(core);
        throw std::runtime_error(g_sName + " failed to initialize");
#elif defined(TEST_PLUGIN_KIND_platform)
        // The clock as this library reads it (exactly, as a hexadecimal float), and a piece
        // for the debug channel.
        char clock[64] = {};
        std::snprintf(clock, sizeof(clock), "%a", static_cast<double>(Ulvo::System::GetCurrentSystemTime()));
        UlvoTest::RecordCall(g_sName + ".clock " + clock);
        Ulvo::Platform::WriteDebugOutput(L"written by " + std::wstring(g_sName.begin(), g_sName.end()));
        (void)core;
#else
        (void)core;
#endif
    };
    description.m_SecondCallback = [](Ulvo::Core&) { UlvoTest::RecordCall(g_sName + ".second"); };
    description.m_ShutdownCallback = []() { UlvoTest::RecordCall(g_sName + ".shutdown"); };
    return description;
}

Ulvo::PluginDescription g_Description = MakeDescription();
#endif
} // namespace

#if !defined(TEST_PLUGIN_KIND_nodescription)
ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &g_Description;
}
#endif

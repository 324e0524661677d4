// The module manager: libraries by name through the directory manager, loaded once, freed at the end.
#include "DiveDedav/Exceptions.h"
#include "Engine/InitializeCore.h"
#include "Engine/ModuleManager.h"
#include "Engine/tests/EngineTestSupport.h"
#include "Engine/tests/plugins/PluginTestRecorder.h"

#include <gtest/gtest.h>

namespace
{
using Calls = std::vector<std::string>;

// Loads libraries by bare module name and checks lookup, refusal, sharing and the moment of
// unloading. SetUp lays the files first and then starts the core, which makes their directory a
// search directory; only after that can Manager find them. The loaded libraries live as long as
// the singletons in m_Core, and the recorder shows when code inside them has run.
class ModuleManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UlvoTest::ClearRecordedCalls();
        // The modules lie in the root's architecture directory, a search directory.
        const auto architecture = m_Tree.Path() / "root" / "bin" / "Win32";
        UlvoTest::LayPlugin(TEST_FILE_PluginA, architecture / "Device.so");
        UlvoTest::LayPlugin(TEST_FILE_PluginB, architecture / "device.so");
        // This file is found by the search but cannot be loaded, which sets the input/output error
        // apart from the missing-file error.
        UlvoTest::WriteTextFile(architecture / "Broken.so", "not a library");
        Ulvo::CoreDesc description;
        description.m_sEngineRootDirectory = UlvoTest::RelativeToProgramDirectory(m_Tree.Path() / "root");
        Ulvo::InitializeCore(m_Core, description);
    }
    void TearDown() override { Ulvo::DependentSingletonBase::ReleaseInstances(m_Core); }

    Ulvo::ModuleManager& Manager() { return Ulvo::DependentSingleton<Ulvo::ModuleManager>::GetInstance(m_Core); }

    UlvoTest::TempDirectory m_Tree;
    Ulvo::Core m_Core;
};

TEST_F(ModuleManagerTest, RefusesMissingAndBrokenModulesWithTheirName)
{
    // The message is the name as it was asked for, without path or added extension. "Device.so" is
    // looked up as Device.so.so, which does not exist, so it counts as missing.
    const struct
    {
        const wchar_t* name;
        bool missing;
        const char* text;
    } cases[] = {
        {L"GLRenderDevice", true, "GLRenderDevice"},
        {L"Device.so", true, "Device.so"}, // the extension is added, never expected
        {L"Broken", false, "Broken"},
    };
    for (const auto& c : cases)
    {
        try
        {
            Manager().GetModule(c.name);
            // Reached only when GetModule returns, so a refusal that fails to throw is noticed.
            ADD_FAILURE() << c.text;
        }
        catch (const Ulvo::ExceptionFileMissing& error)
        {
            EXPECT_TRUE(c.missing);
            EXPECT_STREQ(error.what(), c.text);
        }
        catch (const Ulvo::ExceptionFileIO& error)
        {
            EXPECT_FALSE(c.missing);
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

TEST_F(ModuleManagerTest, LoadsOnceAndUnloadsWhenTheManagerGoes)
{
    Ulvo::Module* module = Manager().GetModule(L"Device");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetName(), L"Device");
    EXPECT_NE(module->GetProc(L"GetPluginDescription"), nullptr);
    // An unknown entry point gives null and does not throw.
    EXPECT_EQ(module->GetProc(L"Missing"), nullptr);
    EXPECT_EQ(Manager().GetModule(L"Device"), module);

    Ulvo::Module* other = Manager().GetModule(L"device"); // names are case-sensitive
    EXPECT_NE(other, module);
    // Loading a library as a module runs none of its plug-in callbacks.
    EXPECT_TRUE(UlvoTest::GetRecordedCalls().empty());

    // Both module pointers end with the manager and must not be used after this. TearDown releases
    // the same core again and finds nothing left.
    Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    Calls calls = UlvoTest::GetRecordedCalls();
    std::sort(calls.begin(), calls.end()); // the order among modules is not defined
    EXPECT_EQ(calls, (Calls{"PluginA.unload", "PluginB.unload"}));
}
} // namespace

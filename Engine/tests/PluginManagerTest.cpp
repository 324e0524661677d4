// The plug-in manager: file-name rule, scan depth and order, callback order, shut-down, failures.
#include "Engine/PluginManager.h"
#include "Engine/tests/EngineTestSupport.h"
#include "Engine/tests/plugins/PluginTestRecorder.h"
#include "Platform/System.h"
#include "support/CapturedDebugOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace
{
using UlvoTest::GetRecordedCalls;
using UlvoTest::LayPlugin;
using UlvoTest::TempDirectory;
using Calls = std::vector<std::string>;

// Lays test libraries in a temporary tree, has the plug-in manager load them and reads from the
// recorder which callbacks ran and in what order. Loading runs the init callback of every plug-in
// before the first second-stage callback; releasing the core runs the shut-down callbacks before
// the libraries are unloaded. Tests that look at the release alone clear the recorder just before
// it. The last two tests look at the platform layer that the program and its plug-ins share.
class PluginManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { UlvoTest::ClearRecordedCalls(); }
    // Runs before the members are destroyed, so the libraries are unloaded while their files still
    // lie in m_Tree.
    void TearDown() override { Ulvo::DependentSingletonBase::ReleaseInstances(m_Core); }

    Ulvo::PluginManager& Manager() { return Ulvo::DependentSingleton<Ulvo::PluginManager>::GetInstance(m_Core); }

    Ulvo::Core m_Core;
    TempDirectory m_Tree;
};

TEST(PluginFileNameTest, AcceptsReleaseLibrariesOnly)
{
    // Only the file name counts, not the directories before it. The last extension must be exactly
    // ".so", and a stem of three or more characters must not end in "_d": "x_d" is refused, while
    // "_d" with its two characters passes.
    const struct
    {
        const wchar_t* path;
        bool accepted;
    } cases[] = {
        {L"Plugins/Filters.so", true},
        {L"Plugins/Filters_d.so", false}, // debug build
        {L"Plugins/Filters.SO", false}, // extension compared exactly
        {L"Plugins/Filters.dll", false}, // not this platform's libraries
        {L"Plugins/Filters.so.1", false},
        {L"Plugins/Filters", false},
        {L"Plugins/x_d.so", false}, // three characters ending in "_d"
        {L"Plugins/_d.so", true}, // fewer than three characters
        {L"Plugins/a.so", true},
        {L"/abs/dir.so/Plugin.so", true},
        {L"Plugins/Filters_D.so", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ulvo::PluginManager::IsPluginFileName(c.path), c.accepted) << Ulvo::Platform::EncodeUtf8(c.path);
}

TEST_F(PluginManagerTest, LoadsTheDirectoryAndItsImmediateSubDirectoriesInOrder)
{
    const auto root = m_Tree.Path() / "Plugins";
    LayPlugin(TEST_FILE_PluginA, root / "A.so");
    LayPlugin(TEST_FILE_PluginB, root / "sub" / "B.so");
    // Two levels below the root, so the scan does not reach it and PluginC appears in no list.
    LayPlugin(TEST_FILE_PluginC, root / "sub" / "deeper" / "C.so");

    Manager().LoadPlugins(Ulvo::Platform::WideFromPath(root));
    EXPECT_EQ(GetRecordedCalls(), (Calls{"PluginA.init", "PluginB.init", "PluginA.second", "PluginB.second"}));

    UlvoTest::ClearRecordedCalls();
    Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    // All shut-down callbacks finish before the first library goes, so a callback can still reach
    // code in another plug-in.
    EXPECT_EQ(GetRecordedCalls(),
              (Calls{"PluginA.shutdown", "PluginB.shutdown", "PluginA.unload", "PluginB.unload"}));
}

TEST_F(PluginManagerTest, LoadsInFileNameOrderAndSkipsWhatIsNoPlugin)
{
    const auto root = m_Tree.Path() / "Plugins";
    // The libraries are laid under swapped names, B as a.so and A as b.so, so the result shows the
    // order of the file names and not of the plug-ins.
    LayPlugin(TEST_FILE_PluginB, root / "a.so");
    LayPlugin(TEST_FILE_PluginA, root / "b.so");
    LayPlugin(TEST_FILE_PluginC, root / "c_d.so"); // debug build: not loaded
    LayPlugin(TEST_FILE_PluginNoDescription, root / "n.so"); // unloaded again, left out
    UlvoTest::WriteTextFile(root / "garbage.so", "not a library");
    LayPlugin(TEST_FILE_PluginC, root / "a_sub" / "C.so"); // sub-directories after the files

    Manager().LoadPlugins(Ulvo::Platform::WideFromPath(root));
    // The unload of n.so comes before the first init, although a.so sorts ahead of it: the whole
    // scan ends before any callback runs. The garbage file is skipped without an exception, and C
    // comes last even though "a_sub" sorts before "b.so".
    EXPECT_EQ(GetRecordedCalls(), (Calls{"PluginNoDescription.unload", "PluginB.init", "PluginA.init",
                                         "PluginC.init", "PluginB.second", "PluginA.second", "PluginC.second"}));
}

TEST_F(PluginManagerTest, LaterCallsAppendAndShutDownInLoadOrder)
{
    LayPlugin(TEST_FILE_PluginB, m_Tree.Path() / "first" / "B.so");
    LayPlugin(TEST_FILE_PluginA, m_Tree.Path() / "second" / "A.so");
    Manager().LoadPlugins(Ulvo::Platform::WideFromPath(m_Tree.Path() / "first"));
    Manager().LoadPlugins(Ulvo::Platform::WideFromPath(m_Tree.Path() / "second"));
    // A directory that does not exist adds nothing and raises no error.
    Manager().LoadPlugins(Ulvo::Platform::WideFromPath(m_Tree.Path() / "missing"));

    UlvoTest::ClearRecordedCalls();
    Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    EXPECT_EQ(GetRecordedCalls(),
              (Calls{"PluginB.shutdown", "PluginA.shutdown", "PluginB.unload", "PluginA.unload"}));
}

TEST_F(PluginManagerTest, AThrowingInitCallbackReleasesSingletonsBeforeUnloading)
{
    const auto root = m_Tree.Path() / "Plugins";
    LayPlugin(TEST_FILE_PluginA, root / "A.so");
    LayPlugin(TEST_FILE_PluginThrowing, root / "T.so");
    UlvoTest::DebugCapture debug;

    // EXPECT_THROW checks only the type, so the inner handler compares the text and throws the
    // exception on.
    EXPECT_THROW(
        {
            try
            {
                Manager().LoadPlugins(Ulvo::Platform::WideFromPath(root));
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_STREQ(error.what(), "PluginThrowing failed to initialize");
                throw;
            }
        },
        std::runtime_error);

    // The singleton made by the failing plug-in went while its code was loaded; nothing was kept.
    EXPECT_EQ(GetRecordedCalls(), (Calls{"PluginA.init", "PluginThrowing.init", "PluginThrowing.singleton.released",
                                         "PluginA.unload", "PluginThrowing.unload"}));
    // The pieces are joined because only the whole text matters here, not how it was split.
    std::wstring logged;
    for (const std::wstring& piece : debug.Pieces())
        logged += piece;
    EXPECT_EQ(logged, L"Exception during plug-in initialization: \nPluginThrowing failed to initialize\n");

    UlvoTest::ClearRecordedCalls();
    Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    // PluginA had run its init callback, yet it is not kept either: a later release must not call
    // into libraries that are already unloaded.
    EXPECT_TRUE(GetRecordedCalls().empty());
}
} // namespace

// The platform layer is one per process: a plug-in reads the program's clock and writes to the
// program's debug channel.
TEST_F(PluginManagerTest, APluginSharesTheProgramsClockAndDebugChannel)
{
    const auto root = m_Tree.Path() / "Plugins";
    LayPlugin(TEST_FILE_PluginPlatform, root / "Platform.so");
    UlvoTest::CapturedDebugOutput output;
    // The two readings enclose the one the plug-in takes during loading. The comparisons below
    // allow equality, as neighbouring readings can be the same.
    const float before = Ulvo::System::GetCurrentSystemTime();
    Manager().LoadPlugins(Ulvo::Platform::WideFromPath(root));
    const float after = Ulvo::System::GetCurrentSystemTime();

    const Calls calls = GetRecordedCalls();
    // An assertion that ends the test, because the next lines index the list.
    ASSERT_EQ(3u, calls.size()); // init, its clock, second
    const std::string prefix = "PluginPlatform.clock ";
    ASSERT_EQ(0u, calls[1].find(prefix)) << calls[1];
    // The number follows the prefix, so "PluginPlatform.clock 12.5" is read as 12.5.
    const float plugin = std::strtof(calls[1].c_str() + prefix.size(), nullptr);
    EXPECT_LE(before, plugin);
    EXPECT_LE(plugin, after);
    EXPECT_NE(output.Text().find("written by PluginPlatform"), std::string::npos) << output.Text();
}

// A clock replaced in the program (as tests step time by hand) is the clock a plug-in reads.
TEST_F(PluginManagerTest, APluginReadsTheClockTheProgramReplaced)
{
    const auto root = m_Tree.Path() / "Plugins";
    LayPlugin(TEST_FILE_PluginPlatform, root / "Platform.so");
    // The destructor resets the clock source even when an assertion leaves the test early, so
    // later tests do not run on the fixed time.
    struct RestoreClock
    {
        ~RestoreClock() { Ulvo::Platform::SetClockSource(nullptr); }
    } restore;
    // 4321.25 has an exact float value, so the plug-in's reading can be compared for equality
    // after its trip through text.
    Ulvo::Platform::SetClockSource([] { return 4321.25; });
    Manager().LoadPlugins(Ulvo::Platform::WideFromPath(root));

    const Calls calls = GetRecordedCalls();
    ASSERT_EQ(3u, calls.size());
    const std::string prefix = "PluginPlatform.clock ";
    ASSERT_EQ(0u, calls[1].find(prefix)) << calls[1];
    EXPECT_EQ(4321.25f, std::strtof(calls[1].c_str() + prefix.size(), nullptr));
}

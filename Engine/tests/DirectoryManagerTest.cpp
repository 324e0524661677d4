// Start-up of the core: search directories, debug lines, file search and the plug-in directory.
#include "Engine/DirectoryManager.h"
#include "Engine/InitializeCore.h"
#include "Engine/PluginManager.h"
#include "DiveDedav/StringConversion.h"
#include "Engine/tests/EngineTestSupport.h"
#include "Engine/tests/plugins/PluginTestRecorder.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using UlvoTest::TempDirectory;
using Directories = std::set<std::wstring>;

// Starts a core with various root and working directories and checks the search set, the debug
// lines, file lookup and the plug-ins that get loaded. Each test fills a description through
// Initialize, lets InitializeCore act on it and then asks Manager for the outcome. The shared
// state is m_Core: its singletons live until TearDown, or until a test that starts the core
// repeatedly releases them between rounds. SetUp empties the call recorder, so the expected call
// lists hold this test's calls alone.
class InitializeCoreTest : public ::testing::Test
{
protected:
    void SetUp() override { UlvoTest::ClearRecordedCalls(); }
    void TearDown() override { Ulvo::DependentSingletonBase::ReleaseInstances(m_Core); }

    Ulvo::DirectoryManager& Manager()
    {
        return Ulvo::DependentSingleton<Ulvo::DirectoryManager>::GetInstance(m_Core);
    }
    void Initialize(const std::wstring& root, const std::wstring& working)
    {
        Ulvo::CoreDesc description;
        description.m_sEngineRootDirectory = root;
        description.m_sWorkingDirectory = working;
        Ulvo::InitializeCore(m_Core, description);
    }

    Ulvo::Core m_Core;
};

TEST(AppendPathTest, InsertsOneSeparatorAndTurnsBackslashes)
{
    // A separator goes in only when the left side is non-empty, does not end in a slash or colon,
    // and the part does not start with a slash: "../root" gains one, "C:" and "" do not. Dot parts
    // are joined as text and never resolved, so "a" with "..\..\b" stays "a/../../b".
    const struct
    {
        const wchar_t* left;
        const wchar_t* part;
        const wchar_t* joined;
    } cases[] = {
        {L"../root", L"bin/Win32/", L"../root/bin/Win32/"},
        {L"../root/", L"bin/Win32/", L"../root/bin/Win32/"},
        {L"./", L"bin/Win32/", L"./bin/Win32/"},
        {L"", L"a\\b", L"a/b"},
        {L"C:", L"dir", L"C:dir"},
        {L"a", L"/b", L"a/b"},
        {L"a", L"..\\..\\b", L"a/../../b"},
        {L"a/./", L"./b", L"a/././b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ulvo::AppendPath(c.left, c.part), c.joined);
}

// The built-in description from the program's own directory: the staged engine root exists,
// so its plug-in directory joins the set between the root's and the working directory's paths.
TEST_F(InitializeCoreTest, BuiltInDescriptionGivesTheSearchOrder)
{
    // The capture has to exist before Initialize, because the lines are written during start-up.
    UlvoTest::DebugCapture debug;
    Initialize(L"../../../UlvoEngine", L"./");

    EXPECT_EQ(Manager().GetDirectories(),
              (Directories{L"../../../UlvoEngine", L"../../../UlvoEngine/bin/Win32/",
                           L"../../../UlvoEngine/bin/Win32/Plugins/", L"./", L"./bin/Win32/"}));
    // One debug line arrives as three pieces: label, architecture path, newline. The root's line
    // comes before the working directory's, and the plug-in directory gets none.
    const std::vector<std::wstring> expected = {L"pathArchitecture = ", L"../../../UlvoEngine/bin/Win32/", L"\n",
                                                L"pathArchitecture = ", L"./bin/Win32/", L"\n"};
    EXPECT_EQ(debug.Pieces(), expected);
}

TEST_F(InitializeCoreTest, DirectoryForms)
{
    const struct
    {
        const wchar_t* root;
        const wchar_t* working;
        Directories directories;
        // Lines are counted per directory given, not per set entry. With "../nowhere" as both root
        // and working directory the set collapses to two entries, yet two lines are written; an
        // empty string adds neither entry nor line.
        int debugLines;
    } cases[] = {
        {L"..\\nowhere\\root", L"", {L"../nowhere/root", L"../nowhere/root/bin/Win32/"}, 1},
        {L"../nowhere/root/", L"", {L"../nowhere/root/", L"../nowhere/root/bin/Win32/"}, 1},
        {L"", L"", {}, 0},
        {L"../nowhere", L"../nowhere", {L"../nowhere", L"../nowhere/bin/Win32/"}, 2},
    };
    for (const auto& c : cases)
    {
        UlvoTest::DebugCapture debug;
        Initialize(c.root, c.working);
        EXPECT_EQ(Manager().GetDirectories(), c.directories);
        int lines = 0;
        for (const std::wstring& piece : debug.Pieces())
            lines += piece == L"pathArchitecture = " ? 1 : 0;
        EXPECT_EQ(lines, c.debugLines);
        // With no search directories there is nowhere to look, and the result is the empty string.
        if (c.directories.empty())
        {
            EXPECT_EQ(Manager().FindFile(L"DirectoryManagerTest"), L"");
        }
        // The next row compares the whole set, so directories from this row must not stay behind
        // in the manager.
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }
}

TEST_F(InitializeCoreTest, FindFileSearchesInSetOrderBelowTheProgramDirectory)
{
    TempDirectory tree;
    // Directories in the description are taken relative to the program directory, so the temporary
    // tree is expressed that way, while the files below are written through absolute paths.
    const std::wstring root = UlvoTest::RelativeToProgramDirectory(tree.Path() / "root");
    const std::wstring working = UlvoTest::RelativeToProgramDirectory(tree.Path() / "work");
    UlvoTest::WriteTextFile(tree.Path() / "work" / "bin" / "Win32" / "Both.txt");
    UlvoTest::WriteTextFile(tree.Path() / "root" / "bin" / "Win32" / "Both.txt");
    UlvoTest::WriteTextFile(tree.Path() / "work" / "bin" / "Win32" / "sub" / "Working.txt");
    // A directory bearing the wanted name sits where the search comes first. It must be passed
    // over, so that the regular file in the later "work" directory is found.
    std::filesystem::create_directories(tree.Path() / "root" / "bin" / "Win32" / "Directory.txt");
    UlvoTest::WriteTextFile(tree.Path() / "work" / "Directory.txt");

    // From another current directory: the search does not depend on it.
    UlvoTest::CurrentDirectoryGuard cwd(tree.Path());
    Initialize(working, root); // the set's text order, not the order of adding, decides
    // Results are the program directory followed by the search directory as given, with its "../"
    // parts left in, so the expected values are built by joining text.
    const std::wstring base = Ulvo::GetExecutableDirectory();
    EXPECT_EQ(Manager().FindFile(L"Both.txt"), base + root + L"/bin/Win32/Both.txt");
    EXPECT_EQ(Manager().FindFile(L"sub/Working.txt"), base + working + L"/bin/Win32/sub/Working.txt");
    EXPECT_EQ(Manager().FindFile(L"Directory.txt"), base + working + L"/Directory.txt");
    EXPECT_EQ(Manager().FindFile(L"Missing.txt"), L"");
}

TEST_F(InitializeCoreTest, FindFilePrefersTheRootsArchitectureDirectory)
{
    // With the built-in description the staged root sorts before "./" ("../" < "./").
    const std::filesystem::path program = Ulvo::Platform::PathFromWide(Ulvo::GetExecutableDirectory());
    // This file goes into the staged tree instead of a temporary one; the process id keeps test
    // programs running at the same time from using the same name.
    const std::string name = "FindFileTest-" + std::to_string(::getpid()) + ".txt";
    const auto staged = program / "../../../UlvoEngine/bin/Win32" / name;
    const auto working = program / "bin/Win32" / name;
    UlvoTest::WriteTextFile(staged);
    UlvoTest::WriteTextFile(working);
    Initialize(L"../../../UlvoEngine", L"./");
    const std::wstring found = Manager().FindFile(Ulvo::StringToWString(name));
    // The lookup is finished by now, so the files can go before its result is checked. Only the
    // one file leaves the staged root, which other tests use, while the program's whole bin
    // directory is removed.
    std::filesystem::remove(staged);
    std::filesystem::remove_all(program / "bin");
    EXPECT_EQ(found, Ulvo::GetExecutableDirectory() + L"../../../UlvoEngine/bin/Win32/" + Ulvo::StringToWString(name));
}

// The plug-in directory is checked and scanned below the program directory: the plug-ins are
// found from a current directory that has nothing at the root's relative place, and a decoy tree
// at that place below the current directory is never loaded.
TEST_F(InitializeCoreTest, FindsPluginsFromAnyCurrentDirectory)
{
    TempDirectory tree;
    const std::wstring root = UlvoTest::RelativeToProgramDirectory(tree.Path() / "UlvoEngine");
    UlvoTest::LayPlugin(TEST_FILE_PluginA, tree.Path() / "UlvoEngine/bin/Win32/Plugins/A.so");

    for (const bool decoy : {false, true})
    {
        // As deep as the program directory, so the relative root stays inside the tree from here.
        std::filesystem::path cwd = tree.Path() / (decoy ? "decoy" : "plain");
        // Adds one level for each leading "../". With a root of "../../../tmp/t/UlvoEngine" the
        // current directory becomes plain/x/x/x, and the root seen from there is
        // plain/tmp/t/UlvoEngine, still inside the tree.
        for (std::size_t i = 0; i < root.size(); i += 3)
            if (root.compare(i, 3, L"../") == 0)
                cwd /= "x";
        std::filesystem::create_directories(cwd);
        // The place need not exist yet, which weakly_canonical allows. The check after it makes
        // sure that the relative root leads somewhere other than the real engine tree; otherwise
        // the test would prove nothing.
        const auto place = std::filesystem::weakly_canonical(cwd / Ulvo::Platform::PathFromWide(root));
        ASSERT_NE(place, tree.Path() / "UlvoEngine");
        if (decoy)
            UlvoTest::LayPlugin(TEST_FILE_PluginB, place / "bin/Win32/Plugins/B.so");

        // Releasing the core in the previous round records shut-down and unload calls, which must
        // not mix with this round's.
        UlvoTest::ClearRecordedCalls();
        {
            UlvoTest::CurrentDirectoryGuard guard(cwd);
            Initialize(root, L"./");
        }
        // PluginB is the decoy, so a search from the current directory would show up here as its
        // calls.
        EXPECT_EQ(UlvoTest::GetRecordedCalls(), (std::vector<std::string>{"PluginA.init", "PluginA.second"}))
            << decoy;
        EXPECT_EQ(Manager().GetDirectories().count(root + L"/bin/Win32/Plugins/"), 1u);
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }
}

TEST_F(InitializeCoreTest, NoArchitectureDirectoryMeansNoPlugins)
{
    TempDirectory tree;
    // The plug-in lies directly below the root, but only bin/Win32/Plugins is scanned.
    UlvoTest::LayPlugin(TEST_FILE_PluginA, tree.Path() / "UlvoEngine/Plugins/A.so");
    const std::wstring root = UlvoTest::RelativeToProgramDirectory(tree.Path() / "UlvoEngine");
    Initialize(root, L"");
    EXPECT_TRUE(UlvoTest::GetRecordedCalls().empty());
    // The architecture directory joins the set although it does not exist on disk; the plug-in
    // directory joins only when it does.
    EXPECT_EQ(Manager().GetDirectories(), (Directories{root, root + L"/bin/Win32/"}));
}

TEST_F(InitializeCoreTest, AThrowingPluginPassesItsExceptionOn)
{
    TempDirectory tree;
    UlvoTest::LayPlugin(TEST_FILE_PluginThrowing, tree.Path() / "UlvoEngine/bin/Win32/Plugins/T.so");
    UlvoTest::DebugCapture debug;
    EXPECT_THROW(Initialize(UlvoTest::RelativeToProgramDirectory(tree.Path() / "UlvoEngine"), L""),
                 std::runtime_error);
    // The singleton goes before the library that made it is unloaded, and no shut-down callback
    // runs for a plug-in whose start failed.
    EXPECT_EQ(UlvoTest::GetRecordedCalls(),
              (std::vector<std::string>{"PluginThrowing.init", "PluginThrowing.singleton.released",
                                        "PluginThrowing.unload"}));
}
} // namespace

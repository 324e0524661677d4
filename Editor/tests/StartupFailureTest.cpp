// A start-up that fails in a plug-in: exit code 1, the message on the debug channel (the terminal),
// all released.
#include "Editor/Editor.h"
#include "Engine/tests/EngineTestSupport.h"
#include "Engine/tests/plugins/PluginTestRecorder.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"

#include <gtest/gtest.h>

#include <wx/debug.h>

#include <algorithm>
#include <string>

namespace
{
TEST(EditorStartup, AThrowingPluginEndsTheProgramWithOne)
{
    UlvoTest::TempDirectory root;
    UlvoTest::LayPlugin(TEST_FILE_PluginA, root.Path() / "bin/Win32/Plugins/PluginA.so");
    UlvoTest::LayPlugin(TEST_FILE_PluginThrowing, root.Path() / "bin/Win32/Plugins/PluginThrowing.so");
    UlvoTest::ClearRecordedCalls();
    std::wstring debugText;
    Ulvo::Platform::SetDebugOutputSink([&debugText](const std::wstring& piece) { debugText += piece; });

    Ulvo::ApplicationDesc description;
    description.m_sWorkingDirectory = L"./";
    description.m_sEngineRootDirectory = root.Wide();
    description.m_sApplicationName = L"SampleApp01";
    description.m_InitCallback = [](Ulvo::GameApplication&, Ulvo::Core&) {
        UlvoTest::RecordCall("editor.init");
        return true;
    };
    EXPECT_EQ(1, UlvoEditor::RunEditor(description));
    Ulvo::Platform::SetDebugOutputSink(nullptr);

    // What failed reaches the terminal; the directories searched before it do not.
    EXPECT_NE(std::wstring::npos,
              debugText.find(L"Exception during plug-in initialization: \nPluginThrowing failed to initialize\n"));
    EXPECT_EQ(std::wstring::npos, debugText.find(L"pathArchitecture")) << Ulvo::Platform::EncodeUtf8(debugText);
    const std::vector<std::string> calls = UlvoTest::GetRecordedCalls();
    // No window opened, and every plug-in's code was released while it was still loaded.
    EXPECT_EQ(0, std::count(calls.begin(), calls.end(), "editor.init"));
    for (const char* call : {"PluginA.init", "PluginThrowing.init", "PluginThrowing.singleton.released",
                             "PluginA.unload", "PluginThrowing.unload"})
        EXPECT_EQ(1, std::count(calls.begin(), calls.end(), call)) << call;
}

// The editor's assertion handler is in place from the application object's construction: after
// a start-up that failed before the toolkit or any logger existed, a failed toolkit assertion
// is written to the debug channel, and the program goes on.
TEST(EditorStartup, AFailedAssertionWithoutTheToolkitRunningReachesTheDebugChannelOnly)
{
    UlvoTest::TempDirectory root;
    UlvoTest::LayPlugin(TEST_FILE_PluginThrowing, root.Path() / "bin/Win32/Plugins/PluginThrowing.so");
    Ulvo::ApplicationDesc description;
    description.m_sWorkingDirectory = L"./";
    description.m_sEngineRootDirectory = root.Wide();
    description.m_InitCallback = [](Ulvo::GameApplication&, Ulvo::Core&) { return true; };
    ASSERT_EQ(1, UlvoEditor::RunEditor(description));

    std::wstring debugText;
    Ulvo::Platform::SetDebugOutputSink([&debugText](const std::wstring& piece) { debugText += piece; });
    const int line = __LINE__ + 1;
    wxFAIL_MSG("A slip before the main window.");
    Ulvo::Platform::SetDebugOutputSink(nullptr);
    const std::string expected = std::string(__FILE__) + "(" + std::to_string(line) +
                                 "): assert \"\"Assert failure\"\" failed in TestBody(): A slip before the main window.\n";
    EXPECT_EQ(expected, Ulvo::Platform::EncodeUtf8(debugText));
}
} // namespace

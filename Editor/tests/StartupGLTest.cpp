// The editor's whole run: plug-ins before the frame, then shut-down in order.
#include "Editor/Editor.h"
#include "DiveDedav/FilterRegistry.h"
#include "Editor/MainFrame.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindowManager.h"
#include "Engine/tests/EngineTestSupport.h"
#include "Engine/tests/plugins/PluginTestRecorder.h"
#include "Engine/EngineDebugLog.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "support/CapturedDebugOutput.h"
#include "support/FileDialogChooser.h"

#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>

namespace
{
using UlvoTest::GetRecordedCalls;

size_t IndexOf(const std::vector<std::string>& calls, const std::string& call)
{
    return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
}

class WindowObserver : public Ulvo::GFX::RenderWindowObserver
{
public:
    void OnRenderWindowClosed(Ulvo::GFX::RenderWindow*) override { UlvoTest::RecordCall("window.closed"); }
};
WindowObserver g_WindowObserver;

// Records, as its destruction begins, whether the main frame left any render window behind.
class RecordingEditor : public UlvoEditor::Editor
{
public:
    ~RecordingEditor() override
    {
        const bool empty =
            Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(GetCore()).GetRenderWindows().empty();
        UlvoTest::RecordCall(empty ? "editor.deleted.configuration-empty" : "editor.deleted.windows-left");
    }
};

TEST(EditorStartup, PluginsRunBeforeTheFrameShowsAndShutDownInOrder)
{
    UlvoTest::TempDirectory root;
    UlvoTest::LayPlugin(TEST_FILE_PluginA, root.Path() / "bin/Win32/Plugins/PluginA.so");
    UlvoTest::LayPlugin(TEST_FILE_PluginB, root.Path() / "bin/Win32/Plugins/PluginB.so");
    UlvoTest::ClearRecordedCalls();

    Ulvo::ApplicationDesc description;
    description.m_sWorkingDirectory = L"./";
    description.m_sEngineRootDirectory = root.Wide();
    description.m_sApplicationName = L"SampleApp01";
    description.m_InitCallback = [](Ulvo::GameApplication&, Ulvo::Core& core) {
        auto* frame = dynamic_cast<UlvoEditor::MainFrame*>(wxTheApp->GetTopWindow());
        const bool shown = frame && frame->IsShown();
        UlvoTest::RecordCall(shown ? "frame.shown" : "frame.missing");
        // A render window for the main frame's destruction to clear.
        Ulvo::GFX::RenderWindowDesc desc;
        desc.Name = L"Window";
        desc.Size = {{32, 32}};
        Ulvo::GFX::RenderWindow* window =
            Ulvo::DependentSingleton<Ulvo::GFX::RenderWindowManager>::GetInstance(core).CreateRenderWindow(desc);
        window->RegisterObserver(&g_WindowObserver);
        wxTheApp->CallAfter([frame] { frame->Close(); });
        return true;
    };

    // The graph pane's start-up dialog is cancelled: the editor runs with an empty graph (which the
    // window, a change of the configuration, leaves unmodified: closing asks nothing).
    UlvoTest::FileDialogAnswers answers;
    const int result = (new RecordingEditor())->Run(description);
    EXPECT_EQ(0, result);
    ASSERT_EQ(1u, answers.FileDialogs().size());
    EXPECT_EQ("Load Blueprint", answers.FileDialogs().front().message);
    EXPECT_TRUE(answers.MessageBoxes().empty());

    const std::vector<std::string> calls = GetRecordedCalls();
    for (const char* call : {"PluginA.init", "PluginB.init", "frame.shown", "window.closed",
                             "editor.deleted.configuration-empty", "PluginA.shutdown", "PluginB.shutdown"})
        EXPECT_EQ(1, std::count(calls.begin(), calls.end(), call)) << call;
    EXPECT_LT(IndexOf(calls, "PluginA.init"), IndexOf(calls, "PluginB.init"));
    EXPECT_LT(IndexOf(calls, "PluginB.second"), IndexOf(calls, "frame.shown"));
    EXPECT_LT(IndexOf(calls, "window.closed"), IndexOf(calls, "editor.deleted.configuration-empty"));
    EXPECT_LT(IndexOf(calls, "editor.deleted.configuration-empty"), IndexOf(calls, "PluginA.shutdown"));
    EXPECT_LT(IndexOf(calls, "PluginA.shutdown"), IndexOf(calls, "PluginB.shutdown"));
    EXPECT_LT(IndexOf(calls, "PluginB.shutdown"), IndexOf(calls, "PluginA.unload"));
}
} // namespace

TEST(EditorStartup, WithoutPluginDirectoryExactlyTheBuiltInPortTypesAreRegistered)
{
    UlvoTest::TempDirectory root; // no "bin/Win32/" below it
    Ulvo::ApplicationDesc description;
    description.m_sWorkingDirectory = L"./";
    description.m_sEngineRootDirectory = root.Wide();
    description.m_sApplicationName = L"SampleApp01";
    size_t portTypes = 0;
    // A save past a file-size limit must fail with its reason, not end the editor.
    std::signal(SIGXFSZ, SIG_DFL);
    void (*fileSizeSignal)(int) = SIG_DFL;
    description.m_InitCallback = [&](Ulvo::GameApplication&, Ulvo::Core& core) {
        portTypes =
            Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core).GetPortNames().size();
        struct sigaction action = {};
        sigaction(SIGXFSZ, nullptr, &action);
        fileSizeSignal = action.sa_handler;
        wxTheApp->CallAfter([] { wxTheApp->GetTopWindow()->Close(); });
        return true;
    };
    UlvoTest::FileDialogAnswers answers;
    EXPECT_EQ(0, (new UlvoEditor::Editor())->Run(description));
    EXPECT_EQ(30u, portTypes);
    EXPECT_EQ(SIG_IGN, fileSizeSignal);
}

// The terminal shows what a user reads: neither the start-up's lines about the directories it
// searches nor the toolkit's debug-level messages (a drag's result), but the debug log written
// later (a log filter's value) as before. The directory lines are not in the "Output" tab either.
TEST(EditorStartup, TheTerminalKeepsWhatAUserReads)
{
    UlvoTest::TempDirectory root;
    UlvoTest::LayPlugin(TEST_FILE_PluginA, root.Path() / "bin/Win32/Plugins/PluginA.so");
    Ulvo::ApplicationDesc description;
    description.m_sWorkingDirectory = L"./";
    description.m_sEngineRootDirectory = root.Wide();
    description.m_sApplicationName = L"SampleApp01";
    std::string outputTab;
    description.m_InitCallback = [&outputTab](Ulvo::GameApplication&, Ulvo::Core&) {
        auto* frame = dynamic_cast<UlvoEditor::MainFrame*>(wxTheApp->GetTopWindow());
        if (frame && frame->GetErrorOutputNotebook() && frame->GetErrorOutputNotebook()->GetOutputCtrl())
            outputTab = frame->GetErrorOutputNotebook()->GetOutputCtrl()->GetValue().utf8_string();
        wxLogDebug("Copied");
        Ulvo::GetEngineDebugLog() << "Logged " << 10 << "\n";
        wxTheApp->CallAfter([] { wxTheApp->GetTopWindow()->Close(); });
        return true;
    };
    UlvoTest::FileDialogAnswers answers;
    std::string terminal;
    {
        // The debug channel as the editor finds it, and the toolkit's own standard error.
        const UlvoTest::CapturedDebugOutput channel;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(0, (new UlvoEditor::Editor())->Run(description));
        terminal = channel.Text() + ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(std::string::npos, terminal.find("pathArchitecture")) << terminal;
    EXPECT_EQ(std::string::npos, outputTab.find("pathArchitecture")) << outputTab;
    EXPECT_EQ(std::string::npos, terminal.find("Copied")) << terminal;
    EXPECT_NE(std::string::npos, terminal.find("Logged 10\n")) << terminal;
}

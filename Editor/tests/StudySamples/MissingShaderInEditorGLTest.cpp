// A rendering filter whose shader file is missing from the staged tree, added in the editor: the
// failure is shown over the graph's canvas, where the user chose the filter, with the text that
// names the missing file, and is logged; the filter is not added, and the editor and the graph
// it runs go on. The shaders come from a content root of the test's own that lacks the file.
#include "StudySampleFixture.h"

#include "support/ContentRootCopy.h"
#include "support/ModalDialogRecorder.h"

#include "GFXGraph/src/FilterWizard.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include <filesystem>

namespace
{
::testing::Environment* const g_MissingShaderInEditorEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

namespace fs = std::filesystem;
using namespace StudySample;

constexpr const char* Filter = "Ombrix.SSAO";
constexpr const wchar_t* MissingFile = L"Content/Ombrix/Shader/SSAO/Blend.frag";
constexpr const char* Screenshot = "MissingShaderInEditor";

class MissingShaderInEditor : public StudySampleFixture
{
protected:
    // A graph that runs on every idle event and logs each run: the current time, logged.
    void AddLoggingGraph()
    {
        const auto time = Controller().CreateFilterAt("Time.CurrentSystemTime", {20, 20});
        const auto log = Controller().CreateFilterAt("Float.Log", {320, 20});
        ASSERT_TRUE(Controller().ConnectIfPossible(time->GetPortHandles().front(), log->GetPortHandles().front()));
    }

    // The filter search popup opened on the canvas, the name typed, its "OK" button clicked.
    void AddThroughTheSearchPopup(const std::string& name)
    {
        Controller().OpenFilterWizard(Canvas().ClientToScreen(wxPoint(200, 200)), wxPoint(200, 200));
        UlvoEditor::DiveDedavEditor::FilterWizard* wizard = nullptr;
        ASSERT_TRUE(UlvoTest::WaitFor([&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* popup = dynamic_cast<UlvoEditor::DiveDedavEditor::FilterWizard*>(window);
                    popup && popup->IsShown())
                    wizard = popup;
            return wizard != nullptr;
        }));
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(wizard));
        wizard->GetSearchField()->SetValue(wxString::FromUTF8(name));
        const std::vector<wxButton*> buttons = UlvoTest::Descendants<wxButton>(wizard);
        ASSERT_EQ(1u, buttons.size());
        ASSERT_EQ("OK", buttons.front()->GetLabel());
        ClickWindow(buttons.front());
    }
};
} // namespace

TEST_F(MissingShaderInEditor, AddingAFilterWhoseShaderFileIsMissingIsShownWhereTheUserActedAndTheEditorRunsOn)
{
    const UlvoTest::ContentRootCopy content("editor-missing-shader", UlvoTest::Unedited, "Content/Ombrix/Shader/SSAO");
    ASSERT_TRUE(fs::remove(content.Root() / MissingFile));
    const std::string missing = Ulvo::Platform::PathFromWide(Ulvo::OpenGL::ShaderPath(MissingFile)).string();
    ASSERT_FALSE(fs::exists(missing)) << missing << " is still there";
    // A device and context for the GL filter, as the samples configure them.
    Configuration().LoadFromFile(UlvoTest::SamplePath(L"Configurations/OcclusionConfiguration.xml"));
    CreatePanel();
    AddLoggingGraph();
    ASSERT_TRUE(RunUntil([&] { return !LogText().empty(); }));
    const size_t filters = Controller().GetFilterMap().size();
    const size_t commands = Controller().GetUndoStack().size();
    const int errors = ErrorRows();

    UlvoTest::ModalDialogRecorder dialogs;
    AddThroughTheSearchPopup(Filter);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !dialogs.GetShown().empty(); })) << ErrorRowsText();

    // One message box over the canvas with the text that names the missing file.
    ASSERT_EQ(1u, dialogs.GetShown().size());
    const UlvoTest::ModalDialogRecorder::Shown& shown = dialogs.GetShown().front();
    EXPECT_TRUE(shown.isMessageBox);
    EXPECT_EQ("Error", shown.title);
    EXPECT_NE(std::string::npos, shown.message.find(missing)) << shown.message;
    // Logged as a failed command: its heading, then the same text.
    const std::vector<std::string> rows = ErrorRowsFrom(errors);
    ASSERT_EQ(2u, rows.size()) << ErrorRowsText();
    EXPECT_EQ(0u, rows[0].find("Exception during Command Execution:")) << rows[0];
    EXPECT_NE(std::string::npos, rows[1].find(missing)) << rows[1];
    // Nothing was added, nothing can be undone, and the graph still runs and logs.
    EXPECT_EQ(filters, Controller().GetFilterMap().size());
    EXPECT_EQ(commands, Controller().GetUndoStack().size());
    ClearLog();
    EXPECT_TRUE(RunUntil([&] { return !LogText().empty(); }));
    EXPECT_FALSE(Controller().IsExecutionStopped());
    KeepScreenshot(Screenshot);

    // The editor takes the next filter the user adds.
    AddThroughTheSearchPopup("Float.Log");
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetFilterMap().size() == filters + 1; }));
    EXPECT_EQ(1u, dialogs.GetShown().size());
}

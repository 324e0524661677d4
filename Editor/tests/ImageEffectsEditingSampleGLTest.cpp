// The research loop on the image effects sample: a filter's "Reset" in its parameter pane after
// its shader was edited, or after the device configuration it was made with has gone. The editor
// reports what fails over the pane and runs on. And the example of "Editing shaders live":
// the negative saved at half brightness, then broken, then mended, while the sample runs.
#include "SampleTestSupport.h"

#include "EditorKit/Instrumentation/InstrumenterWxScrolledPanel.h"
#include "GFXGraph/src/FilterController.h"
#include "GFXGraph/src/FilterView.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GFXGraph/src/ShaderReloader.h"
#include "support/ContentRootCopy.h"
#include "support/LiveShaderFilters.h"

#include <wx/uiaction.h>

namespace
{
::testing::Environment* const g_ImageEffectsEditingSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace SampleTest;
using Shown = UlvoTest::ModalDialogRecorder::Shown;

class ImageEffectsEditing : public SampleFixture
{
protected:
    void TearDown() override
    {
        Ulvo::OpenGL::SetContentRoot(std::wstring());
        SampleFixture::TearDown();
    }

    std::shared_ptr<Ulvo::DiveDedav::Filter> FilterOfType(const std::string& type)
    {
        for (const auto& entry : Controller().GetFilterMap())
            if (entry.first->GetTypeName() == type)
                return entry.first;
        ADD_FAILURE() << "no " << type;
        return nullptr;
    }

    // Opens the filter's parameter pane with a double click on its title, as the user does.
    wxWindow* OpenPane(const std::shared_ptr<Ulvo::DiveDedav::Filter>& filter)
    {
        const auto& entry = Controller().GetFilterMap().at(filter);
        const wxRect title = entry.first->GetHeaderBox()->GetWorldRect();
        const wxPoint centre(title.x + title.width / 2, title.y + title.height / 2);
        // The sample is wider than the canvas: the view is panned so that the title sits in its middle.
        const wxSize canvas = Canvas().GetClientSize();
        Style().m_iOffsetX = canvas.x / 2 - static_cast<int>(centre.x * Style().m_fZoom);
        Style().m_iOffsetY = canvas.y / 2 - static_cast<int>(centre.y * Style().m_fZoom);
        Canvas().Refresh();
        Canvas().Update();
        const wxPoint screen = Canvas().ClientToScreen(Style().ToScreen(centre));
        wxUIActionSimulator simulator;
        simulator.MouseMove(screen);
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == screen; }));
        simulator.MouseDblClick();
        wxWindow* pane = nullptr;
        EXPECT_TRUE(UlvoTest::WaitFor([&] {
            pane = entry.second->GetParameterPane();
            return pane && pane->IsShownOnScreen();
        }));
        return pane;
    }

    // The sample open, and the pane of its gamma correction.
    void OpenGammaCorrectionPane()
    {
        OpenSample(L"ImageEffects.xml");
        m_pGamma = FilterOfType("OpenGL.GammaCorrection");
        if (m_pGamma)
            m_pPane = OpenPane(m_pGamma);
    }

    // Presses "Reset" in the pane; the message boxes it showed.
    std::vector<Shown> PressReset(wxWindow* pane)
    {
        wxWindow* reset = wxWindow::FindWindowByLabel("Reset", pane);
        EXPECT_NE(nullptr, reset);
        if (!reset)
            return {};
        UlvoTest::FileDialogAnswers answers;
        ClickWindow(reset);
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        return answers.MessageBoxes();
    }

    // The editor's main loop, in which the shader files' watcher is made; it outlives the pane.
    UlvoTest::ActiveEventLoop m_Loop;
    std::shared_ptr<Ulvo::DiveDedav::Filter> m_pGamma;
    wxWindow* m_pPane = nullptr;
};

TEST_F(ImageEffectsEditing, ResetWithABrokenShaderShowsTheCompilersTextAndTheEditorRunsOn)
{
    OpenGammaCorrectionPane();
    ASSERT_TRUE(m_pGamma && m_pPane);
    const auto& gamma = m_pGamma;
    wxWindow* pane = m_pPane;

    // An edited copy of the staged shaders, with one bad line in the gamma correction.
    // (The open dialog has changed the current directory: the staged tree is found from the program.)
    const std::filesystem::path staged =
        std::filesystem::path(Ulvo::Platform::PathFromWide(Ulvo::Platform::GetProgramPath())).parent_path() / "../../Content";
    std::filesystem::create_directories(m_Files.Root() / "Content");
    std::filesystem::copy(staged / "Shader", m_Files.Root() / "Content" / "Shader",
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path shader = m_Files.Root() / "Content/Shader/GammaCorrection/GammaCorrection.comp";
    const std::string text = UlvoTest::WithLineAfterVersion(UlvoTest::ReadText(shader), "this is no GLSL;");
    std::ofstream(shader, std::ios::binary | std::ios::trunc) << text;
    Ulvo::OpenGL::SetContentRoot(Ulvo::Platform::WideFromPath(m_Files.Root()));

    const int rows = ErrorRows();
    std::vector<Shown> boxes = PressReset(pane);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Error", boxes.front().title);
    EXPECT_NE(std::string::npos, boxes.front().message.find("error")) << boxes.front().message;
    ASSERT_LT(rows, ErrorRows());
    EXPECT_EQ(boxes.front().message, ErrorRow(rows));

    // The shader mended, "Reset" builds the filter again without a word.
    Ulvo::OpenGL::SetContentRoot(std::wstring());
    const int before = ErrorRows();
    boxes = PressReset(pane);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(before, ErrorRows());
    EXPECT_EQ(1u, Controller().GetFilterMap().count(gamma));
}

TEST_F(ImageEffectsEditing, ResetAfterTheConfigurationWasClearedReportsTheMissingDevice)
{
    OpenGammaCorrectionPane();
    ASSERT_TRUE(m_pGamma && m_pPane);
    const auto& gamma = m_pGamma;
    wxWindow* pane = m_pPane;

    // What "Clear Configuration" in the "Configuration" pane does.
    Configuration().Clear();
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());

    const std::vector<Shown> boxes = PressReset(pane);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Error", boxes.front().title);
    // The filter keeps the names of its pair and says which one it waits for and what to do.
    EXPECT_EQ("Missing OpenGL Device. No device \"GLDevice\" is in the configuration; load one that has it "
              "(\"Load Configuration\" in the Configuration pane; the samples keep theirs in their own files in "
              "Content/Samples/ and in Content/Samples/Configurations/).",
              boxes.front().message);
    EXPECT_EQ(1u, Controller().GetFilterMap().count(gamma));
}

// The green of the "Effects" window's pixels along its middle row (0 to 255), as the X server shows them.
std::vector<int> EffectsGreens(Ulvo::RenderWindowWx& window)
{
    std::vector<int> greens;
    const wxSize size = window.GetClientSize();
    for (int x = 2; x < size.x; x += 8)
    {
        unsigned long rgb = 0;
        greens.push_back(Ulvo::Platform::ReadWindowPixel(window.GetWindowHandle(), x, size.y / 2, rgb)
                             ? int((rgb >> 8) & 0xFF)
                             : -1);
    }
    return greens;
}

TEST_F(ImageEffectsEditing, TheGuidesLiveEditOfTheNegativeShowsAtOnceAndABrokenOneIsOneRow)
{
    // The sample reads its shaders from a copy, which the test edits as the guide says.
    UlvoTest::ContentRootCopy content("ulvo-live-negative", UlvoTest::Unedited);
    OpenSample(L"ImageEffects.xml");
    Ulvo::RenderWindowWx& effects = Window("Effects");
    effects.GetParent()->Raise();
    // The negative of a picture without green: green is full everywhere.
    auto greensAre = [&](int green) {
        for (int shown : EffectsGreens(effects))
            if (std::abs(shown - green) > 1)
                return false;
        return true;
    };
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return greensAre(255); }));

    const std::filesystem::path shader = content.Root() / "Content/Shader/NegativeImage/NegativeImage.comp";
    const std::string original = UlvoTest::ReadText(shader);
    const std::string line = "    imageStore(Target, texel, vec4(vec3(1.0) - color.rgb, color.a));";
    ASSERT_NE(std::string::npos, original.find(line));
    auto saved = [&](const std::string& replacement) {
        std::string text = original;
        text.replace(text.find(line), line.size(), replacement);
        std::ofstream(shader, std::ios::binary | std::ios::trunc) << text;
        return text;
    };
    const std::string half = "    imageStore(Target, texel, vec4(0.5 * (vec3(1.0) - color.rgb), color.a));";
    saved(half);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return greensAre(128); }));

    // Broken: one row for the file, though both negatives read it; both boxes are marked; the
    // picture stays.
    const int rows = ErrorRows();
    const std::string broken = "    imageStore(Target, texel, vec4(0.5 * (vec3(1.0) - colour.rgb), color.a));";
    const std::string text = saved(broken);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ErrorRows() > rows; }));
    std::vector<std::shared_ptr<Ulvo::DiveDedav::Filter>> negatives;
    for (const auto& entry : Controller().GetFilterMap())
        if (entry.first->GetTypeName() == "OpenGL.NegativeImage")
            negatives.push_back(entry.first);
    ASSERT_EQ(2u, negatives.size());
    ASSERT_TRUE(UlvoTest::WaitFor([&] {
        return Panel().GetShaderReloader().IsMarked(*negatives[0]) && Panel().GetShaderReloader().IsMarked(*negatives[1]);
    }));
    EXPECT_EQ(rows + 1, ErrorRows());
    UlvoEditor::ErrorListCtrl& list = *m_pFrame->Info().GetErrorListCtrl();
    EXPECT_EQ(Ulvo::Platform::CanonicalPath(Ulvo::Platform::WideFromPath(shader)),
              Ulvo::Platform::CanonicalPath(list.GetTextValue(rows, 2).ToStdWstring()));
    EXPECT_EQ(std::to_string(UlvoTest::LiveLineOf(text, "colour")), list.GetTextValue(rows, 3).utf8_string());
    EXPECT_NE(std::string::npos, ErrorRow(rows).find("colour")) << ErrorRow(rows);
    EXPECT_TRUE(greensAre(128));

    // Mended: the row turns past, the marks go.
    saved(half);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return ErrorRowIsPast(rows); }));
    EXPECT_FALSE(Panel().GetShaderReloader().IsMarked(*negatives[0]));
    EXPECT_FALSE(Panel().GetShaderReloader().IsMarked(*negatives[1]));
    EXPECT_EQ(rows + 1, ErrorRows());
    EXPECT_TRUE(greensAre(128));
}
} // namespace

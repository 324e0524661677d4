// Makes the pictures of the README and docs/: for each sample a fresh editor opens it as a user
// does, and the whole screen is saved as a PNG, nothing moved, resized or zoomed.
// Run from the staged tree's bin/Tests/ on an X server of its own (scripts/readme-pictures.sh).
// With one argument, the folder the pictures go to, it makes every picture, each in a program of
// its own (as a user starts the editor); with the picture's name as second argument, that one.
#include "support/FileDialogChooser.h"
#include "support/SamplePath.h"
#include "support/WxTestApp.h"

#include "Editor/DeviceResourcesCtrl.h"
#include "Editor/MainFrame.h"
#include "EditorKit/src_win/RenderWindowWx.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindow.h"
#include "GFXGraph/src/DivededavPanel.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"

#include <wx/aui/auibar.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace
{
using UlvoEditor::DiveDedavEditor::DivededavPanel;

::testing::Environment* const g_ReadmePicturesEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

// Each picture: its name, the blueprint, and the configuration a user loads in the
// "Configuration" pane first (none: the blueprint's own file holds it, and the start-up dialog
// opens it).
struct Picture
{
    const char* name;
    const wchar_t* blueprint;
    const wchar_t* configuration;
};
const Picture kPictures[] = {
    {"ImageEffects", L"ImageEffects.xml", nullptr},
    {"MeshAndCamera", L"MeshAndCamera.xml", nullptr},
    {"DeferredShading", L"DeferredShading.xml", nullptr},
    {"GenericDeferred", L"GenericDeferred.xml", nullptr},
    {"CubeMap", L"CubeMap.xml", nullptr},
    {"Volume", L"Volume.xml", nullptr},
    {"Checkerboard", L"CheckerboardBlueprint.xml", L"Configurations/CheckerboardConfiguration.xml"},
    {"ControlFlow", L"ControlFlowBlueprint.xml", L"Configurations/ControlFlowConfiguration.xml"},
    {"Tutorials", L"TutorialsBlueprint.xml", L"Configurations/TutorialsConfiguration.xml"},
    {"ObjectAndBox", L"ObjectAndBoxBlueprint.xml", L"Configurations/ObjectAndBoxConfiguration.xml"},
    {"CanonicalView", L"CanonicalViewBlueprint.xml", L"Configurations/CanonicalViewConfiguration.xml"},
    {"Walk", L"WalkBlueprint.xml", L"Configurations/WalkConfiguration.xml"},
    {"PerspectiveStudy", L"PerspectiveStudyRegularBlueprint.xml", L"Configurations/PerspectiveStudyConfiguration.xml"},
    {"Recording", L"RecordingBlueprint.xml", L"Configurations/RecordingConfiguration.xml"},
    {"LayeredTextured", L"LayeredTexturedBlueprint.xml", L"Configurations/LayeredTexturedConfiguration.xml"},
    {"MultiObject", L"MultiObjectBlueprint.xml", L"Configurations/MultiObjectConfiguration.xml"},
    {"LitLayers", L"LitLayersBlueprint.xml", L"Configurations/LitLayersConfiguration.xml"},
    {"Stochastic", L"StochasticBlueprint.xml", L"Configurations/StochasticConfiguration.xml"},
    {"Occlusion", L"OcclusionBlueprint.xml", L"Configurations/OcclusionConfiguration.xml"},
    {"ConvolutionOcclusion", L"ConvolutionOcclusionBlueprint.xml", L"Configurations/ConvolutionOcclusionConfiguration.xml"},
};

std::string g_Folder = ".";
const Picture* g_pPicture = nullptr;

UlvoEditor::MainFrame* Frame()
{
    return dynamic_cast<UlvoEditor::MainFrame*>(wxTheApp->GetTopWindow());
}

// The staged sample file as the file chooser shows it: without "..".
wxString ChooserPath(const wchar_t* name)
{
    return wxString::FromUTF8(
        std::filesystem::path(Ulvo::Platform::PathFromWide(UlvoTest::SamplePath(name))).lexically_normal().string());
}

Ulvo::GFX::DeviceConfiguration& Configuration()
{
    return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(UlvoTest::Editor().GetCore());
}

// A menu command of a pane or tool bar, with its file dialog answered with the file.
void ChooseWithFile(wxWindow& window, wxEventType type, int id, const wxString& path)
{
    UlvoTest::FileDialogAnswers answers({path});
    wxCommandEvent command(type, id);
    command.SetEventObject(&window);
    window.ProcessWindowEvent(command);
    EXPECT_EQ(0u, answers.Pending());
    EXPECT_TRUE(answers.MessageBoxes().empty());
}

// Opens the picture's sample as the samples' guide tells a user to. A sample in one file is picked in
// the start-up dialog. A sample in two files: the start-up dialog cancelled, "Load Configuration"
// in the "Configuration" pane, then "Load" on the "Flow Graph" pane's tool bar.
void OpenAsAUserDoes(const Picture& picture)
{
    {
        UlvoTest::FileDialogAnswers answers;
        if (!picture.configuration)
            answers.Queue(ChooserPath(picture.blueprint));
        ASSERT_TRUE(UlvoTest::Editor().OnInit());
        EXPECT_EQ(0u, answers.Pending());
        EXPECT_TRUE(answers.MessageBoxes().empty());
    }
    ASSERT_TRUE(UlvoTest::WaitUntilMapped(Frame()));
    if (!picture.configuration)
        return;
    UlvoEditor::DeviceResourcesCtrl* configuration = Frame()->GetDeviceResourcesCtrl();
    ASSERT_NE(nullptr, configuration);
    ChooseWithFile(*configuration, wxEVT_MENU, UlvoEditor::DeviceResourcesCtrl::LoadConfigurationCommand,
                   ChooserPath(picture.configuration));
    DivededavPanel* panel = Frame()->GetDivededavPanel();
    ASSERT_NE(nullptr, panel);
    ChooseWithFile(*panel->GetToolBar(), wxEVT_TOOL, DivededavPanel::ID_LOAD, ChooserPath(picture.blueprint));
}

// Quotes a word for the shell.
std::string Quoted(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
} // namespace

TEST(ReadmePictures, OneSample)
{
    ASSERT_NE(nullptr, g_pPicture);
    OpenAsAUserDoes(*g_pPicture);
    for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(dynamic_cast<Ulvo::RenderWindowWx&>(*window).GetParent()));
    // Moments of the running graph, so that the windows show what it draws (the frame counter
    // shows a rate after a second).
    const wxLongLong until = wxGetLocalTimeMillis() + 2500;
    UlvoTest::WaitFor([&] { return wxGetLocalTimeMillis() >= until; }, 5000);
    // What the screen shows of the editor's windows (the main frame and the render windows,
    // where the editor put them), saved as "<name>.png".
    const std::string path = (std::filesystem::path(g_Folder) / g_pPicture->name).string();
    const wxImage screen = UlvoTest::TakeScreenshot(path);
    ASSERT_TRUE(screen.IsOk());
    wxRect shown;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown())
            shown = shown.IsEmpty() ? window->GetScreenRect() : shown.Union(window->GetScreenRect());
    shown.Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
    ASSERT_FALSE(shown.IsEmpty());
    ASSERT_TRUE(screen.GetSubImage(shown).SaveFile(path + ".png", wxBITMAP_TYPE_PNG));
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Absolute: the open dialogs make the chosen file's folder the current one.
    if (argc > 1)
        g_Folder = std::filesystem::absolute(argv[1]).string();
    if (argc > 2)
    {
        for (const Picture& picture : kPictures)
            if (picture.name == std::string(argv[2]))
                g_pPicture = &picture;
        if (!g_pPicture)
        {
            std::cerr << "No picture named " << argv[2] << "\n";
            return 1;
        }
        return RUN_ALL_TESTS();
    }
    // Every picture from an editor of its own: nothing one sample left (log lines, windows,
    // a view) shows in the next one's picture.
    const std::string program = Ulvo::Platform::PathFromWide(Ulvo::Platform::GetProgramPath()).string();
    int failed = 0;
    for (const Picture& picture : kPictures)
        if (std::system((Quoted(program) + " " + Quoted(g_Folder) + " " + Quoted(picture.name)).c_str()) != 0)
        {
            std::cerr << "The picture " << picture.name << " failed.\n";
            ++failed;
        }
    return failed == 0 ? 0 : 1;
}

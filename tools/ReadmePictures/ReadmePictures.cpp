// Makes the README's pictures: the editor opens each staged sample as a user does, and the screen
// with the editor's window and the sample's render windows beside it is saved as a PNG.
// Run from the staged tree's bin/Tests/ on an X server of its own (scripts/readme-pictures.sh);
// the first argument is the folder the pictures go to.
#include "support/FileDialogChooser.h"
#include "support/SamplePath.h"
#include "support/WxTestApp.h"

#include "Editor/MainFrame.h"
#include "EditorKit/src_win/RenderWindowWx.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindow.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/DivededavPanel.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/FilterView.h"
#include "Platform/Utf8.h"

#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{
using UlvoEditor::DiveDedavEditor::DivededavPanel;

::testing::Environment* const g_ReadmePicturesEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

std::string g_Folder = ".";

// Each picture: its name, the blueprint and the configuration opened before it (none: the
// blueprint's own file holds it).
const struct
{
    const char* picture;
    const wchar_t* blueprint;
    const wchar_t* configuration;
} kPictures[] = {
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

const wxSize kEditorSize(1000, 680);

UlvoEditor::MainFrame* Frame()
{
    return dynamic_cast<UlvoEditor::MainFrame*>(wxTheApp->GetTopWindow());
}

DivededavPanel* FindPanel(wxWindow* window)
{
    if (auto* panel = dynamic_cast<DivededavPanel*>(window))
        return panel;
    for (wxWindow* child : window->GetChildren())
        if (DivededavPanel* panel = FindPanel(child))
            return panel;
    return nullptr;
}

Ulvo::GFX::DeviceConfiguration& Configuration()
{
    return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(UlvoTest::Editor().GetCore());
}

// Zooms and moves the canvas so that every filter of the graph shows.
void FitGraph(DivededavPanel& panel)
{
    wxRect bounds;
    for (const auto& entry : panel.GetController()->GetFilterMap())
    {
        const auto& view = *entry.second.first;
        const wxRect box = view.GetHeaderBox()->GetWorldRect().Union(view.GetParameterBox()->GetWorldRect());
        bounds = bounds.IsEmpty() ? box : bounds.Union(box);
    }
    for (const auto& entry : panel.GetController()->GetControlFlowFilterMap())
    {
        const wxPoint at = entry.second.first->GetPosition();
        bounds = bounds.Union(wxRect(at, wxSize(400, 300)));
    }
    UlvoEditor::DiveDedavEditor::ViewStyle& style = panel.GetCanvas()->GetStyle();
    const wxSize canvas = panel.GetCanvas()->GetClientSize();
    const float zoom = std::min({1.0f, float(canvas.x - 20) / float(std::max(1, bounds.width)),
                                 float(canvas.y - 20) / float(std::max(1, bounds.height))});
    style.m_fZoom = zoom;
    style.m_iOffsetX = 10 - int(bounds.x * zoom);
    style.m_iOffsetY = 10 - int(bounds.y * zoom);
    panel.GetCanvas()->Refresh();
}

class ReadmePictures : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        UlvoTest::FileDialogAnswers answers; // the start-up dialog cancelled: an empty graph
        ASSERT_TRUE(UlvoTest::Editor().OnInit());
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(Frame()));
        Frame()->SetSize(wxRect(wxPoint(0, 0), kEditorSize));
        // The "Info" pane below the canvas, so that the graph has the frame's width.
        wxAuiManager& panes = Frame()->GetAuiManager();
        panes.GetPane(Frame()->GetErrorOutputNotebook()).Bottom().MinSize(wxSize(200, 110)).BestSize(wxSize(900, 110));
        panes.Update();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    }
};
} // namespace

TEST_F(ReadmePictures, EverySample)
{
    DivededavPanel* panel = FindPanel(Frame());
    ASSERT_NE(nullptr, panel);
    const std::filesystem::path folder = std::filesystem::absolute(g_Folder);
    for (const auto& picture : kPictures)
    {
        SCOPED_TRACE(picture.picture);
        wxCommandEvent command(wxEVT_TOOL, DivededavPanel::ID_NEW);
        panel->GetEventHandler()->ProcessEvent(command);
        Configuration().Clear();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        if (picture.configuration)
            Configuration().LoadFromFile(UlvoTest::SamplePath(picture.configuration));
        const std::string path = std::filesystem::path(Ulvo::Platform::PathFromWide(UlvoTest::SamplePath(picture.blueprint)))
                                     .lexically_normal()
                                     .string();
        {
            UlvoTest::FileDialogAnswers answers({wxString::FromUTF8(path)});
            wxCommandEvent load(wxEVT_TOOL, DivededavPanel::ID_LOAD);
            load.SetEventObject(panel->GetToolBar());
            panel->GetToolBar()->ProcessWindowEvent(load);
            EXPECT_TRUE(answers.MessageBoxes().empty());
        }
        // The render windows beside the editor, one below the other.
        int x = kEditorSize.x + 10, y = 0, right = kEditorSize.x, bottom = kEditorSize.y;
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
        {
            wxWindow* frame = dynamic_cast<Ulvo::RenderWindowWx&>(*window).GetParent();
            ASSERT_TRUE(UlvoTest::WaitUntilMapped(frame));
            frame->Move(x, y);
            frame->Raise();
            const wxSize size = frame->GetSize();
            right = std::max(right, x + size.x);
            y += size.y + 10;
            bottom = std::max(bottom, y);
            if (y > kEditorSize.y - 100)
            {
                x = right + 10;
                y = 0;
            }
        }
        FitGraph(*panel);
        // Moments of the running graph, so that the windows show what it draws (the frame counter
        // shows a rate after a second).
        const wxLongLong until = wxGetLocalTimeMillis() + 2500;
        UlvoTest::WaitFor([&] { return wxGetLocalTimeMillis() >= until; }, 5000);
        const wxImage screen = UlvoTest::TakeScreenshot((folder / "screen").string());
        ASSERT_TRUE(screen.IsOk());
        std::filesystem::remove(folder / "screen.png");
        const wxRect area = wxRect(0, 0, right + 10, bottom).Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
        ASSERT_TRUE(screen.GetSubImage(area).SaveFile((folder / (std::string(picture.picture) + ".png")).string(),
                                                      wxBITMAP_TYPE_PNG));
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        g_Folder = argv[1];
    return RUN_ALL_TESTS();
}

// The editor as a user gets it, started with a file whose stored view leaves the graph outside
// the canvas: the canvas has the main area of the frame and shows the whole graph, drawn where
// its positions put it, and the graph is not modified.
#include "GFXGraph/tests/PanelTestSupport.h"
#include "support/FileDialogChooser.h"
#include "support/WxTestApp.h"

#include "Editor/DeviceResourcesCtrl.h"
#include "Editor/MainFrame.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/DivededavPanel.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/FilterView.h"

#include <tinyxml.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
::testing::Environment* const g_StartupLayoutEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using UlvoEditor::DiveDedavEditor::BlueprintView;
using UlvoEditor::DiveDedavEditor::DivededavPanel;

// How far the file moves every filter from the sample's places: beyond any screen.
const wxPoint kMoved(4000, 3000);

// The checkerboard sample with its configuration in one file, every filter moved by kMoved; the
// stored view (zoom 1, offset 0) stays.
std::wstring WriteMovedCheckerboard(UlvoTest::TestFiles& files)
{
    TiXmlDocument document;
    EXPECT_TRUE(document.LoadFile(Ulvo::Platform::PathFromWide(PanelTest::WriteCheckerboardInOneFile(files)).c_str()));
    TiXmlElement* diveDedav = document.FirstChildElement("root")->FirstChildElement("DiveDedav");
    for (TiXmlElement* filter = diveDedav->FirstChildElement("Filter"); filter;
         filter = filter->NextSiblingElement("Filter"))
    {
        TiXmlElement* gui = filter->FirstChildElement("GUI");
        const std::pair<const char*, int> moves[] = {{"x", kMoved.x}, {"y", kMoved.y}};
        for (const auto& [axis, by] : moves)
        {
            TiXmlElement* value = gui->FirstChildElement(axis);
            value->SetAttribute("value", std::stoi(value->Attribute("value")) + by);
        }
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    return files.Write("Moved.xml", printer.CStr());
}

UlvoEditor::MainFrame* StartedFrame()
{
    return dynamic_cast<UlvoEditor::MainFrame*>(wxTheApp->GetTopWindow());
}

int PixelArea(const wxSize& size)
{
    return size.x * size.y;
}

// Whether the colour lies between the top and bottom colours of a filter's title gradient.
bool IsFilterTitleColour(const wxImage& image, int x, int y)
{
    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
    return r >= 32 && r <= 44 && g >= 149 && g <= 171 && b >= 234 && b <= 255;
}

std::string LayoutRectText(const wxRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}

class StartupLayout : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ms_pFiles = std::make_unique<UlvoTest::TestFiles>("ulvo-startup-layout");
        const std::wstring path = WriteMovedCheckerboard(*ms_pFiles);
        {
            UlvoTest::FileDialogAnswers answers({wxString(path)});
            ASSERT_TRUE(UlvoTest::Editor().OnInit());
            ASSERT_EQ(0u, answers.Pending());
        }
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(StartedFrame()));
        ASSERT_TRUE(UlvoTest::WaitFor([] { return !Canvas().WaitsToBringGraphIntoView(); }));
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    }

    static DivededavPanel& Panel()
    {
        DivededavPanel* panel = StartedFrame()->GetDivededavPanel();
        EXPECT_NE(nullptr, panel);
        return *panel;
    }
    static BlueprintView& Canvas() { return *Panel().GetCanvas(); }

    static std::unique_ptr<UlvoTest::TestFiles> ms_pFiles;
};
std::unique_ptr<UlvoTest::TestFiles> StartupLayout::ms_pFiles;
} // namespace

TEST_F(StartupLayout, TheCanvasHasTheMainAreaOfTheFrame)
{
    const int frame = PixelArea(StartedFrame()->GetClientSize());
    const int canvas = PixelArea(Canvas().GetClientSize());
    const int info = PixelArea(StartedFrame()->GetErrorOutputNotebook()->GetSize());
    const int configuration = PixelArea(StartedFrame()->GetDeviceResourcesCtrl()->GetSize());
    EXPECT_GT(canvas, info + configuration) << "canvas " << canvas << ", Info " << info << ", Configuration "
                                            << configuration;
    EXPECT_GT(2 * canvas, frame) << "canvas " << canvas << " of " << frame;
}

TEST_F(StartupLayout, TheGraphShowsWholeAtItsStoredPositionsAndUnmodified)
{
    const auto& filters = Panel().GetController()->GetFilterMap();
    ASSERT_EQ(2u, filters.size());
    std::map<std::string, wxPoint> positions;
    for (const auto& entry : filters)
        positions[entry.first->GetTypeName()] = entry.second.first->GetPosition();
    EXPECT_EQ((std::map<std::string, wxPoint>{{"Test.FilterWindowHandlerDefault", wxPoint(320, 80) + kMoved},
                                              {"Test.Checkerboard", wxPoint(60, 80) + kMoved}}),
              positions);
    EXPECT_FALSE(Panel().GetController()->IsModified());

    // Each title box where the canvas's conversion puts it, inside the canvas, and drawn there:
    // the screen shows its gradient over most of it (the rest is the title's text).
    const auto& style = Canvas().GetStyle();
    std::vector<wxRect> titles;
    for (const auto& entry : filters)
    {
        const wxRect world = entry.second.first->GetHeaderBox()->GetWorldRect();
        const wxRect client(wxPoint(int(world.x * style.m_fZoom) + style.m_iOffsetX,
                                    int(world.y * style.m_fZoom) + style.m_iOffsetY),
                            wxSize(int(world.width * style.m_fZoom), int(world.height * style.m_fZoom)));
        EXPECT_TRUE(wxRect(wxPoint(0, 0), Canvas().GetClientSize()).Contains(client)) << LayoutRectText(client);
        titles.push_back(wxRect(Canvas().ClientToScreen(client.GetPosition()), client.GetSize()).Deflate(2));
    }
    const auto drawn = [&](const wxImage& screen) {
        for (const wxRect& title : titles)
        {
            int coloured = 0;
            for (int y = title.GetTop(); y <= title.GetBottom(); ++y)
                for (int x = title.GetLeft(); x <= title.GetRight(); ++x)
                    coloured += IsFilterTitleColour(screen, x, y) ? 1 : 0;
            if (2 * coloured < PixelArea(title.GetSize()))
                return false;
        }
        return true;
    };
    const wxImage screen = UlvoTest::TakeScreenshotWhen("StartupLayout", drawn);
    ASSERT_TRUE(screen.IsOk());
    EXPECT_TRUE(drawn(screen));
}

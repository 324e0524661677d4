// The perspective-study samples opened in the editor, one blueprint per projection mode: the city
// seen from straight above through the user-study camera, drawn by "InversePerspective" with the
// layer lists typed into "TextToVectorOfFloat". The window first shows the cleared start picture;
// "Start" in the picking filter's pane shows the city, and a click on "house_12" ends the search:
// the log then reads "Building found!" with the time the search took.
#include "StudySampleFixture.h"

#include "GFXGraph/tests/PanelTestSupport.h"
#include "support/ModalDialogRecorder.h"

#include <wx/event.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <ostream>
#include <array>
#include <cmath>
#include <sstream>

namespace
{
::testing::Environment* const g_PerspectiveStudySampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;

constexpr int StudyWindowSize = 64;
using Point = std::array<double, 3>;

// The scene as the samples store it: the camera at (7, 20, 4) looking straight down (turned 90
// degrees about x: right is +x, up is -z), and the lists typed into the three text filters.
const Point Camera{7.0, 20.0, 4.0};
const std::vector<double> LayerDepths{10.0, 15.0, 30.0};
const std::vector<std::array<double, 2>> LayerOffsets{{0.0, 0.0}, {0.25, -0.25}};

// house_12 as the staged city holds it: the box of its vertices and the two colours of its
// diffuse map (wall and windows), read from the OBJ, MTL and TGA files.
struct House
{
    Point minimum{1e30, 1e30, 1e30};
    Point maximum{-1e30, -1e30, -1e30};
    Rgb wall, windows;
};

House ReadHouse()
{
    House house;
    std::istringstream obj(PanelTest::ReadFile(UlvoTest::SamplePath(L"../kestrune/Samples/city.obj")));
    std::vector<Point> vertices;
    std::string line, group, material;
    while (std::getline(obj, line))
    {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "v")
        {
            Point v{};
            fields >> v[0] >> v[1] >> v[2];
            vertices.push_back(v);
        }
        else if (kind == "g")
            fields >> group;
        else if (kind == "usemtl" && group == "house_12")
            fields >> material;
        else if (kind == "f" && group == "house_12")
            for (std::string corner; fields >> corner;)
            {
                const Point& v = vertices.at(std::stoul(corner.substr(0, corner.find('/'))) - 1);
                for (int axis = 0; axis < 3; ++axis)
                {
                    house.minimum[axis] = std::min(house.minimum[axis], v[axis]);
                    house.maximum[axis] = std::max(house.maximum[axis], v[axis]);
                }
            }
    }
    std::istringstream mtl(PanelTest::ReadFile(UlvoTest::SamplePath(L"../kestrune/Samples/city.mtl")));
    std::string current, map;
    while (std::getline(mtl, line))
    {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "newmtl")
            fields >> current;
        else if (kind == "map_Kd" && current == material)
            fields >> map;
    }
    // 24-bit TGA of 4 by 4 texels, stored blue, green, red: wall at (0, 0), a window at (1, 1).
    const std::string tga =
        PanelTest::ReadFile(UlvoTest::SamplePath(L"../kestrune/Samples/" + std::wstring(map.begin(), map.end())));
    if (map.empty() || tga.size() < 18 + 4 * 4 * 3 || tga[2] != 2 || tga[16] != 24)
        return house;
    const auto texel = [&tga](int x, int y) {
        const size_t at = 18 + 3 * size_t(y * 4 + x);
        return Rgb{int(std::uint8_t(tga[at + 2])), int(std::uint8_t(tga[at + 1])), int(std::uint8_t(tga[at]))};
    };
    house.wall = texel(0, 0);
    house.windows = texel(1, 1);
    return house;
}

// The projection of the study filter, computed here: a 60-degree perspective of the square
// window, the camera above looking down, the layer offset added in normalised device
// coordinates. Window pixels count from the top-left corner.
struct Projection
{
    int mode = 0;

    static double F() { return 1.0 / std::tan(double(float(3.14159265358979323846 / 6.0))); }

    // The layer of a node at distance z, and its scale: a building keeps the size it has at the
    // near plane (inverse) or at the front of its layer (inception).
    int Layer(double z) const
    {
        int layer = 0;
        for (size_t i = 0; i + 1 < LayerDepths.size(); ++i)
            if (LayerDepths[i] <= z)
                layer = int(i);
        return layer;
    }
    double Scale(const House& house) const
    {
        if (mode == 0)
            return 1.0;
        const double z = Distance(Centre(house), Camera);
        return z / (mode == 1 ? LayerDepths[0] : LayerDepths[size_t(Layer(z))]);
    }
    std::array<double, 2> Offset(const House& house) const
    {
        return mode == 0 ? std::array<double, 2>{0.0, 0.0} : LayerOffsets[size_t(Layer(Distance(Centre(house), Camera)))];
    }

    // Window position of a point of the house once the house is scaled about the middle of its
    // floor.
    std::array<double, 2> Window(const House& house, const Point& p) const
    {
        const double s = Scale(house);
        const Point c = Centre(house);
        const Point anchor{c[0], house.minimum[1], c[2]};
        Point scaled{};
        for (int axis = 0; axis < 3; ++axis)
            scaled[axis] = anchor[axis] + s * (p[axis] - anchor[axis]);
        const double ex = scaled[0] - Camera[0], ey = -(scaled[2] - Camera[2]), ez = scaled[1] - Camera[1];
        const std::array<double, 2> offset = Offset(house);
        const double nx = F() * ex / -ez + offset[0], ny = F() * ey / -ez + offset[1];
        return {(nx + 1.0) * StudyWindowSize / 2.0, (1.0 - ny) * StudyWindowSize / 2.0};
    }

    // How the roof is lit at a window pixel: by the cosine between the view ray and the vertical.
    double RoofLight(const House& house, int x, int y) const
    {
        const std::array<double, 2> offset = Offset(house);
        const double nx = (x + 0.5) * 2.0 / StudyWindowSize - 1.0 - offset[0];
        const double ny = 1.0 - (y + 0.5) * 2.0 / StudyWindowSize - offset[1];
        return 1.0 / std::sqrt(1.0 + (nx / F()) * (nx / F()) + (ny / F()) * (ny / F()));
    }

    static Point Centre(const House& house)
    {
        return {(house.minimum[0] + house.maximum[0]) / 2, (house.minimum[1] + house.maximum[1]) / 2,
                (house.minimum[2] + house.maximum[2]) / 2};
    }
    static double Distance(const Point& a, const Point& b)
    {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    }
};

struct StudyMode
{
    const char* name;
    const wchar_t* blueprint;
    int mode;
};

void PrintTo(const StudyMode& row, std::ostream* out)
{
    *out << row.name;
}

const StudyMode Modes[] = {
    {"Regular", L"PerspectiveStudyRegular", 0},
    {"Inverse", L"PerspectiveStudyInverse", 1},
    {"Inception", L"PerspectiveStudyInception", 2},
};

class PerspectiveStudy : public StudySampleFixture
{
protected:
    void SetUp() override
    {
        StudySampleFixture::SetUp();
        m_House = ReadHouse();
    }

    // Opens the sample of the mode.
    void Open(const StudyMode& mode)
    {
        m_Mode = mode;
        m_Projection.mode = mode.mode;
        OpenSample(L"PerspectiveStudy", mode.blueprint);
    }

    Ulvo::RenderWindowWx& Study() { return Window("Study"); }

    // The window pixel under the house's projected centre.
    std::array<int, 2> CentrePixel() const
    {
        const std::array<double, 2> at = m_Projection.Window(m_House, Projection::Centre(m_House));
        return {int(std::floor(at[0])), int(std::floor(at[1]))};
    }

    bool IsHouseAt(int x, int y)
    {
        return IsBlendOf(PixelOf(Study(), x, y), m_House.wall, m_House.windows,
                         m_Projection.RoofLight(m_House, x, y));
    }

    // The house's map at its projected centre, and its roof, as wide as the mode makes it, from
    // there to a pixel short of its right edge.
    bool HouseShown()
    {
        const std::array<int, 2> centre = CentrePixel();
        const Point c = Projection::Centre(m_House);
        const double edge = m_Projection.Window(m_House, {m_House.maximum[0], m_House.maximum[1], c[2]})[0];
        for (int x = centre[0]; x + 0.5 < edge - 1.0; ++x)
            if (!IsHouseAt(x, centre[1]))
                return false;
        return IsHouseAt(centre[0], centre[1]);
    }

    // Before "Start" the window shows the cleared start picture; after it the city with the
    // house at its projected centre. Returns the picture then.
    std::vector<Rgb> StartAndExpectTheHouse(const std::string& screenshot)
    {
        Study().GetParent()->Raise();
        SteadyPictureOf("Study", StudyWindowSize, [](const std::vector<Rgb>& picture) {
            return std::all_of(picture.begin(), picture.end(), [](const Rgb& c) { return c == Rgb{0, 0, 0}; });
        });
        PressButton("Picking", "Start");
        Study().GetParent()->Raise();
        const std::array<int, 2> centre = CentrePixel();
        EXPECT_TRUE(RunUntil([&] { return HouseShown(); }))
            << m_Mode.name << ": at " << centre[0] << ", " << centre[1] << " "
            << Text(PixelOf(Study(), centre[0], centre[1])) << ", wall " << Text(m_House.wall) << ", windows "
            << Text(m_House.windows);
        KeepScreenshot(screenshot);
        return SteadyPictureOf("Study", StudyWindowSize, [](const std::vector<Rgb>&) { return true; });
    }

    // A left click at the window pixel, as the window's mouse events deliver it.
    void ClickAt(int x, int y)
    {
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        {
            wxMouseEvent click(type);
            click.m_x = x;
            click.m_y = y;
            click.m_leftDown = type == wxEVT_LEFT_DOWN;
            Study().GetEventHandler()->ProcessEvent(click);
        }
    }

    // While searching the log counts the time since "Start"; the click ends the search, and the
    // time it took stays in the log.
    void ClickAndExpectTheBuildingFound()
    {
        EXPECT_TRUE(RunUntil([&] { return LogText().find("Not found yet...\nTime: 0.000000\n") != std::string::npos; }))
            << LogText().substr(0, 200);
        // A click beside the city finds nothing; the search goes on.
        ClickAt(0, StudyWindowSize - 1);
        m_Clock.Set(11.0);
        EXPECT_TRUE(RunUntil([&] { return LogText().find("Not found yet...\nTime: 1.000000\n") != std::string::npos; }));
        EXPECT_EQ(std::string::npos, LogText().find("Building found!"));
        const std::array<int, 2> centre = CentrePixel();
        ClickAt(centre[0], centre[1]);
        m_Clock.Set(12.5);
        EXPECT_TRUE(RunUntil([&] { return LogText().find("Building found!\nTime: 2.500000\n") != std::string::npos; }))
            << LogText().substr(LogText().size() > 200 ? LogText().size() - 200 : 0);
        // The clock of the search stays stopped.
        m_Clock.Set(20.0);
        ClearLog();
        EXPECT_TRUE(RunUntil([&] { return LogText().find("Building found!\nTime: 2.500000\n") != std::string::npos; }));
        EXPECT_EQ(std::string::npos, LogText().find("Not found yet..."));
    }

    SteppedClock m_Clock{10.0};
    House m_House;
    StudyMode m_Mode{};
    Projection m_Projection;
};

class PerspectiveStudySample : public PerspectiveStudy, public ::testing::WithParamInterface<StudyMode>
{
protected:
    void Open() { PerspectiveStudy::Open(GetParam()); }
};
} // namespace

TEST_P(PerspectiveStudySample, StartShowsTheHouseAtItsProjectedCentreAndAClickThereFindsIt)
{
    ASSERT_NE(Rgb(), m_House.windows) << "the staged city lacks house_12 or its map";
    Open();
    StartAndExpectTheHouse(std::string("PerspectiveStudy") + GetParam().name + "Sample");
    ClickAndExpectTheBuildingFound();
}

TEST_P(PerspectiveStudySample, ASavedCopyOpensWithTheSamePictureAndFindsTheHouse)
{
    Open();
    const std::vector<Rgb> before = StartAndExpectTheHouse(std::string("PerspectiveStudy") + GetParam().name + "Sample");
    SaveAndOpenCopy();
    const std::vector<Rgb> after =
        StartAndExpectTheHouse(std::string("PerspectiveStudy") + GetParam().name + "SampleCopy");
    EXPECT_TRUE(before == after);
    ClickAndExpectTheBuildingFound();
}

// A layer list that is no list of numbers stops the run with the text filter's error, shown where
// the editor reports a stopped run; the sample is as it was once the list is corrected and the
// run started again.
TEST_F(PerspectiveStudy, ABadLayerListStopsTheRunAndTheCorrectedListRunsAsBefore)
{
    Open(Modes[0]);
    const std::vector<Rgb> before = StartAndExpectTheHouse("PerspectiveStudyRegularSample");
    wxWindow& pane = ParameterPaneOf("TextToVectorOfFloat");
    wxTextCtrl* field = UlvoTest::Descendants<wxTextCtrl>(&pane).at(0);
    const wxString typed = field->GetValue();
    const int rows = ErrorRows();
    {
        UlvoTest::ModalDialogRecorder dialogs;
        TypeIntoRow("TextToVectorOfFloat", "Input string", "10,, 30");
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return !dialogs.GetShown().empty(); }));
        EXPECT_EQ("Graph execution stopped. See Log.", dialogs.GetShown().front().message);
    }
    EXPECT_TRUE(Controller().IsExecutionStopped());
    ASSERT_EQ(rows + 1, ErrorRows());
    EXPECT_EQ("Graph execution stopped. Exception thrown:\ninvalid stof argument\n", ErrorRow(rows));

    TypeIntoRow("TextToVectorOfFloat", "Input string", typed.utf8_string());
    wxCommandEvent start(wxEVT_BUTTON, DivededavPanel::ID_START_STOP);
    start.SetEventObject(Panel().GetStartStopButton());
    Panel().GetStartStopButton()->ProcessWindowEvent(start);
    ASSERT_FALSE(Controller().IsExecutionStopped());
    Study().GetParent()->Raise();
    EXPECT_TRUE(RunUntil([&] { return PictureOf(Study(), StudyWindowSize) == before; }));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, PerspectiveStudySample, ::testing::ValuesIn(Modes),
                         [](const ::testing::TestParamInfo<StudyMode>& info) { return std::string(info.param.name); });

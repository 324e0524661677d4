// The filters "DisplayObject" and "Bounding.Box.Display": their ports, panes and stored form; the
// pixels and elevation texts of their runs on 32 x 32 targets, against projections and angles
// computed here; the turning; the GL state they leave and the objects they free. A shader that
// does not compile is checked with the other drawing filters.
#include "Plugins/Divededav/InversePerspective/src/ObjectOrbit.h"
#include "Plugins/Divededav/InversePerspective/tests/support/NodeDrawingTestSupport.h"
#include "support/GLObjects.h"
#include "support/PngFile.h"
#include "support/RecordingInstrumenter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace InversePerspectiveTest
{
namespace
{
using StringProbe = ProbeFilterT<std::string>;

const int Size = 32;
const double Pi = 3.14159265358979323846;

// Where a point of the centred object lands, in pixels from the bottom left of a Size x Size
// target, seen as the displays see it: turned by turn about y, tilted by tilt about x, zoom away
// along -z, through a 60-degree perspective of aspect 1.
std::array<double, 2> Projected(std::array<double, 3> p, double turn, double tilt, double zoom)
{
    const double x = std::cos(turn) * p[0] + std::sin(turn) * p[2];
    const double z1 = std::cos(turn) * p[2] - std::sin(turn) * p[0];
    const double y = std::cos(tilt) * p[1] - std::sin(tilt) * z1;
    const double z = std::sin(tilt) * p[1] + std::cos(tilt) * z1 - zoom;
    const double f = 1.0 / std::tan(Pi / 6.0);
    return {(f * x / -z + 1.0) * Size / 2.0, (f * y / -z + 1.0) * Size / 2.0};
}

// The elevation of the eye above (0, top, 0) of the centred object, with the eye zoom away
// from the origin at tilt: height zoom sin(tilt), horizontal distance zoom cos(tilt).
double Elevation(double top, double tilt, double zoom)
{
    return std::atan2(zoom * std::sin(tilt) - top, zoom * std::cos(tilt));
}

// Where the projected points span on the target, per axis, each end moved out by grow pixels
// (the half width of a drawn line).
std::pair<std::array<float, 2>, std::array<float, 2>> ProjectedSpan(const std::vector<std::array<double, 3>>& points,
                                                                    double turn, double tilt, double zoom,
                                                                    float grow = 0.0f)
{
    std::array<float, 2> low = {1e30f, 1e30f}, high = {-1e30f, -1e30f};
    for (const auto& point : points)
    {
        const std::array<double, 2> at = Projected(point, turn, tilt, zoom);
        for (size_t axis = 0; axis < 2; ++axis)
        {
            low[axis] = std::min(low[axis], float(at[axis]) - grow);
            high[axis] = std::max(high[axis], float(at[axis]) + grow);
        }
    }
    return {low, high};
}

// What differs between the two displays.
struct DisplayKind
{
    const char* type;
    std::vector<std::array<std::string, 2>> ports; // {name, class}, inputs first, then "Out String"
    std::vector<std::string> shaderPorts;
    std::vector<std::array<float, 4>> parameters; // {default, minimum, maximum, step}
    std::vector<std::string> labels;
    std::vector<std::string> handleKeys;
};

const std::vector<DisplayKind>& DisplayKinds()
{
    static const std::vector<DisplayKind> kinds = {
        {"DisplayObject",
         {{"Node Name", "Ulvo::StringPort"},
          {"Node List", "NodeListPort"},
          {"Materials", "Ulvo::OpenGL::VecOfMaterials"},
          {"Depth Target", "Ulvo::OpenGL::TexturePort2D"},
          {"Out String", "Ulvo::StringPort"}},
         {"Positions", "TextureCoords", "Color-Target", "Color"},
         {{0.01f, 0.001f, 1.0f, 0.01f}, {0.06f, 0.001f, 1.0f, 0.01f}, {0.0f, 0.01f, 1.5707964f, 0.001f}},
         {"Rotation speed", "Zoom", "Rotation X"},
         {"hNodeName", "hNodeListIn", "hMaterialsIn", "hTextureDepthIn", "hStringOut"}},
        {"Bounding.Box.Display",
         {{"Depth Target", "Ulvo::OpenGL::TexturePort2D"}, {"Out String", "Ulvo::StringPort"}},
         {"Color-Target", "Color"},
         {{0.01f, 0.001f, 1.0f, 0.01f},
          {0.06f, 0.001f, 1.0f, 0.01f},
          {0.0f, 0.01f, 1.5707964f, 0.001f},
          {1.0f, 0.25f, 8.0f, 1.0f},
          {1.0f, 0.25f, 8.0f, 0.25f}},
         {"Rotation speed", "Zoom", "Rotation X", "X Scale", "Y Scale"},
         {"hStringOut", "hTextureDepthIn"}},
    };
    return kinds;
}

// The two displays on 32 x 32 targets (colour cleared to (0, 0, 0, 0), depth to 1), sources on
// every input and a probe on "Out String".
class ObjectDisplayTest : public NodeDrawingTest
{
protected:
    void SetUp() override
    {
        NodeDrawingTest::SetUp();
        Registry().RegisterFilter("Test.Probe.String", FactoryOf<StringProbe>());
        MakeTargets(Size, Size);
    }

    // A "DisplayObject" drawing the scene's nodes named name.
    void BuildDisplay(Scene& scene, const std::string& name)
    {
        m_pFilter = Add("DisplayObject");
        m_pName = Feed<StringSource>("String", "Node Name");
        m_pName->m_Value = name;
        FeedScene(scene, false, false);
        m_pText = ProbeOn<StringProbe>(*m_pFilter, "Out String", "String");
    }
    // The display of the kind; a "DisplayObject" shows "house_1", a square of half-size 0.01 at
    // the origin textured (0, 200, 0), which the scene gets.
    void Build(const DisplayKind& kind, Scene& scene)
    {
        if (kind.type != std::string("DisplayObject"))
            return BuildBox();
        scene.AddQuad("house_1", {0, 0, 0}, 0.01f, scene.AddMaterial({0, 200, 0, 255}));
        scene.Upload();
        BuildDisplay(scene, "house_1");
    }
    void BuildBox()
    {
        m_pFilter = Add("Bounding.Box.Display");
        m_pDepthTarget = Feed<TextureSource>("Texture2D", "Depth Target");
        m_pDepthTarget->m_Value.m_uiID = m_Depth;
        Feed<TextureSource>("Texture2D", "Color-Target")->m_Value.m_uiID = m_Color;
        m_pText = ProbeOn<StringProbe>(*m_pFilter, "Out String", "String");
    }

    // Sets a parameter as the pane does.
    void Set(const std::string& label, float value)
    {
        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        pane.Set(label, value);
    }
    float Get(const std::string& label)
    {
        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        return *static_cast<float*>(pane.Row(label).m_pBound);
    }

    std::string Text() const { return *DataAt<std::string>(*m_pFilter, "Out String"); }
    bool Flagged() const { return m_pText->m_vSeen.back().m_bValid; }
    PixelBox Covered() const { return CoveredBox(ReadRgba(m_Color, Size, Size), Size, Size); }
    std::vector<float> Depths() const { return UlvoTest::ReadDepth2D(m_Depth); }
    void SavePng(const std::string& name) const
    {
        UlvoTest::WritePng(name, Size, Size, TopRowFirst(ReadRgba(m_Color, Size, Size), Size, Size));
    }
    void ExpectCovers(const std::pair<std::array<float, 2>, std::array<float, 2>>& span) const
    {
        ExpectSpans(Covered(), span.first, span.second);
    }

    std::shared_ptr<StringSource> m_pName;
    std::shared_ptr<StringProbe> m_pText;
};

const std::vector<std::string> ParameterKeys = {"fRotationSpeed", "fZoom", "fRotationX", "fXScale", "fYScale"};

TEST_F(ObjectDisplayTest, HaveTheirPortsAndRangedParameters)
{
    for (const DisplayKind& kind : DisplayKinds())
    {
        SCOPED_TRACE(kind.type);
        m_pFilter = Add(kind.type);
        const auto& handles = m_pFilter->GetPortHandles();
        ASSERT_EQ(kind.ports.size() + kind.shaderPorts.size(), handles.size());
        std::vector<std::string> shaderPorts;
        for (size_t i = 0; i < handles.size(); ++i)
        {
            const Port& port = *handles[i];
            if (i >= kind.ports.size())
            {
                shaderPorts.push_back(port.GetName());
                continue;
            }
            SCOPED_TRACE(kind.ports[i][0]);
            EXPECT_EQ(kind.ports[i][0], port.GetName());
            EXPECT_EQ(kind.ports[i][1], port.GetNameOfClass());
            EXPECT_EQ(i + 1 == kind.ports.size(), port.IsSourcePort());
            EXPECT_FALSE(port.IsOptional());
        }
        EXPECT_EQ(UlvoTest::Sorted(kind.shaderPorts), UlvoTest::Sorted(shaderPorts));

        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        UlvoTest::RecordingInstrumenter basePane;
        dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*m_pFilter).Ulvo::OpenGL::BaseFilter::Instrument(basePane);
        std::vector<std::string> labels = basePane.Labels();
        labels.insert(labels.end(), kind.labels.begin(), kind.labels.end());
        EXPECT_EQ(labels, pane.Labels());
        for (size_t i = 0; i < kind.labels.size(); ++i)
        {
            SCOPED_TRACE(kind.labels[i]);
            const UlvoTest::InstrumentRow& row = pane.Row(kind.labels[i]);
            EXPECT_EQ("AddRangedValue", row.m_sKind);
            ASSERT_EQ(std::type_index(typeid(float)), row.m_BoundType);
            EXPECT_EQ(kind.parameters[i][0], *static_cast<float*>(row.m_pBound));
            EXPECT_EQ(kind.parameters[i][1], static_cast<float>(row.m_dMinimum));
            EXPECT_EQ(kind.parameters[i][2], static_cast<float>(row.m_dMaximum));
            EXPECT_EQ(kind.parameters[i][3], static_cast<float>(row.m_dStep));
            EXPECT_FALSE(row.m_Callback);
        }
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
    }
}

// Parameters, connections and the shader ports through a file; a file of before the parameters
// were stored loads the defaults.
TEST_F(ObjectDisplayTest, KeepTheirParametersConnectionsAndShaderPortsThroughAFile)
{
    for (const DisplayKind& kind : DisplayKinds())
    {
        SCOPED_TRACE(kind.type);
        Scene scene;
        m_pBlueprint = NewBlueprint();
        Build(kind, scene);
        std::vector<float> chosen;
        for (size_t i = 0; i < kind.labels.size(); ++i)
        {
            chosen.push_back(0.5f + 0.125f * float(i));
            Set(kind.labels[i], chosen.back());
        }
        m_pFilter.reset();
        TiXmlDocument document;
        SaveAndLoad(document);
        std::vector<std::string> keys = SavedKeys(document, kind.type);
        ASSERT_GE(keys.size(), kind.handleKeys.size() + kind.labels.size());
        const std::vector<std::string> tail(keys.end() - long(kind.handleKeys.size() + kind.labels.size()), keys.end());
        std::vector<std::string> expected = kind.handleKeys;
        expected.insert(expected.end(), ParameterKeys.begin(), ParameterKeys.begin() + long(kind.labels.size()));
        EXPECT_EQ(expected, tail);
        EXPECT_NE(nullptr, SavedUserData(document, kind.type).FirstChildElement("ShaderHelper"));

        m_pFilter = FilterOfType(kind.type);
        for (size_t i = 0; i < kind.labels.size(); ++i)
            EXPECT_EQ(chosen[i], Get(kind.labels[i])) << kind.labels[i];
        const std::map<std::string, std::string> neighbours = {
            {"Node Name", "Test.Source.String"}, {"Node List", "Test.Source.NodeList"}, {"Materials", "Test.Source.Materials"}, {"Depth Target", "Test.Source.Texture2D"}, {"Out String", "Test.Probe.String"}};
        for (const auto& port : kind.ports)
            EXPECT_EQ(neighbours.at(port[0]), Neighbour(*m_pFilter, port[0])->GetTypeName()) << port[0];
        EXPECT_EQ("Test.Source.Texture2D", Neighbour(*m_pFilter, "Color-Target", false)->GetTypeName());

        // Without the parameters: the defaults, and nothing reported.
        TiXmlDocument old;
        m_pFilter.reset();
        SaveAndLoad(old, [&](TiXmlDocument& file) {
            TiXmlElement& userData = SavedUserData(file, kind.type);
            for (const std::string& key : ParameterKeys)
                if (TiXmlElement* element = userData.FirstChildElement(key))
                    userData.RemoveChild(element);
        });
        m_pFilter = FilterOfType(kind.type);
        for (size_t i = 0; i < kind.labels.size(); ++i)
            EXPECT_EQ(kind.parameters[i][0], Get(kind.labels[i])) << kind.labels[i];
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
    }
}

// The box with the defaults and other shapes: the text against the elevation computed here; with
// the defaults, the front face's centre grey and its outline red, under the depth state a new
// context has (test on, GL_LESS) and with the test off (the back edges then show through).
TEST_F(ObjectDisplayTest, TheBoxShowsGreyFacesARedOutlineAndItsElevation)
{
    const double h = 0.01;
    const auto centre = Projected({0, 0, h}, 0, 0, 0.06);
    const std::array<std::array<double, 3>, 4> front = {{{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}};
    for (bool depthTest : {true, false})
    {
        SCOPED_TRACE(depthTest);
        ASSERT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "as the context was made";
        if (!depthTest)
            glDisable(GL_DEPTH_TEST);
        ClearTargets();
        m_pBlueprint = NewBlueprint();
        BuildBox();
        Run();
        glEnable(GL_DEPTH_TEST);
        EXPECT_EQ("-0.165149", Text());
        EXPECT_TRUE(Flagged());
        SavePng(depthTest ? "BoundingBoxDisplayDefaults.png" : "BoundingBoxDisplayWithoutDepthTest.png");
        const Rgba grey = Pixel(m_Color, int(centre[0]), int(centre[1]));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(128, grey[size_t(c)], 1) << c;
        EXPECT_EQ(255, grey[3]);
        // The middles of the front face's edges, and pixels a quarter along them.
        for (int edge = 0; edge < 4; ++edge)
            for (double t : {0.25, 0.5, 0.75})
            {
                const auto& a = front[size_t(edge)];
                const auto& b = front[size_t((edge + 1) % 4)];
                const auto point = Projected({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), h}, 0, 0, 0.06);
                EXPECT_EQ((Rgba{255, 0, 0, 255}), Pixel(m_Color, int(point[0]), int(point[1])))
                    << "edge " << edge << " at " << t;
            }
        // The back face's left edge, inside the front face, shows only without the depth test.
        const auto back = Projected({-h, 0, -h}, 0, 0, 0.06);
        EXPECT_EQ(depthTest ? 128 : 255, Pixel(m_Color, int(back[0]), int(back[1]))[0]);
        EXPECT_EQ((Rgba{0, 0, 0, 0}), Pixel(m_Color, 1, 1));
    }

    // {X scale, Y scale, tilt, zoom}: the angle is measured from the top, or from 0.01 when the
    // top is lower, relative to the box centre the eye looks at.
    const std::vector<std::array<float, 4>> shapes = {
        {1, 1, 0, 0.06f}, {1, 0.5f, 0, 0.06f}, {1, 0.25f, 0, 0.06f}, {4, 2, 0, 0.06f}, {1, 1, 0.3f, 0.06f}, {2, 3, 1.2f, 0.2f}, {1, 1, 0.5235988f, 0.5f}};
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(std::to_string(shape[0]) + " " + std::to_string(shape[1]) + " " + std::to_string(shape[2]) +
                     " " + std::to_string(shape[3]));
        Set("X Scale", shape[0]);
        Set("Y Scale", shape[1]);
        Set("Rotation X", shape[2]);
        Set("Zoom", shape[3]);
        Run();
        const double centreY = (0.01 * shape[1] - 0.01) / 2.0;
        const double top = std::max(0.01 * shape[1], 0.01);
        EXPECT_NEAR(Elevation(top - centreY, shape[2], shape[3]), std::stod(Text()), 2e-6);
    }
}

// From 6.0 a step of 0.5 gives 0.2168147: a full turn is 2 pi.
TEST(ObjectOrbit, TurnsByTheStepAndWrapsAtAFullTurn)
{
    const std::vector<std::array<float, 3>> steps = {
        {0.0f, 0.01f, 0.01f}, {6.0f, 0.5f, 0.2168147f}, {6.2f, 0.05f, 6.25f}, {6.28f, 0.01f, 0.0068147f}};
    for (const auto& step : steps)
        EXPECT_NEAR(step[2], ObjectOrbit::NextTurnAngle(step[0], step[1]), 1e-6f) << step[0] << " + " << step[1];
}

// Both displays after many turns at one radian a run: the object is drawn at that many radians
// modulo 2 pi (a wrap at 2 pi - 0.05 would be almost one radian off after 18 turns). The text is flagged in
// the runs in which it changed, and only then.
TEST_F(ObjectDisplayTest, TurnByTheRotationSpeedAndFlagTheTextWhenItChanges)
{
    const int runs = 120;
    for (const DisplayKind& kind : DisplayKinds())
    {
        SCOPED_TRACE(kind.type);
        Scene scene;
        m_pBlueprint = NewBlueprint();
        const bool box = kind.type != std::string("DisplayObject");
        std::vector<std::array<double, 3>> corners;
        const double h = 0.01;
        if (box)
        {
            BuildBox();
            for (double x : {-h, h})
                for (double y : {-h, h})
                    for (double z : {-h, h})
                        corners.push_back({x, y, z});
        }
        else
        {
            scene.AddQuad("house_1", {0.5f, 0.25f, -1.0f}, 0.015f, scene.AddMaterial({0, 0, 255, 255}));
            scene.Upload();
            BuildDisplay(scene, "house_1");
            for (double x : {-0.015, 0.015})
                for (double y : {-0.015, 0.015})
                    corners.push_back({x, y, 0});
        }
        Set("Rotation speed", 1.0f);
        for (int run = 0; run < runs; ++run)
        {
            if (run == 30)
                Set("Zoom", 0.07f);
            if (run == 31)
                Set("Zoom", 0.06f);
            ClearTargets();
            Run();
        }
        // The last run drew at (runs - 1) radians.
        const double turn = std::fmod(double(runs - 1), 2 * Pi);
        // The box's outline is two pixels wide.
        ExpectCovers(ProjectedSpan(corners, turn, 0, 0.06, box ? 1.0f : 0.0f));
        SavePng(std::string(box ? "BoundingBoxDisplay" : "DisplayObject") + "Turned.png");

        ASSERT_EQ(size_t(runs), m_pText->m_vSeen.size());
        int unflagged = 0;
        for (int run = 0; run < runs; ++run)
        {
            const bool changed = run == 0 || m_pText->m_vSeen[size_t(run)].m_Value !=
                                                 m_pText->m_vSeen[size_t(run - 1)].m_Value;
            EXPECT_EQ(changed, m_pText->m_vSeen[size_t(run)].m_bValid) << run;
            unflagged += changed ? 0 : 1;
        }
        EXPECT_GT(unflagged, 0);
        EXPECT_NE(m_pText->m_vSeen[29].m_Value, m_pText->m_vSeen[30].m_Value) << "zoom 0.07";
        EXPECT_NE(m_pText->m_vSeen[30].m_Value, m_pText->m_vSeen[31].m_Value) << "zoom 0.06 again";
        m_pFilter.reset();
    }
}

// {what, name on "Node Name", what the scene holds}: pixels at (16, 16), text.
TEST_F(ObjectDisplayTest, DisplaysTheNodesOfTheNameCentredWithTheirTexture)
{
    const std::string topOfTheQuad = ObjectOrbit::AngleText(float(Elevation(0.01, 0, 0.06)));
    ASSERT_EQ("-0.165149", topOfTheQuad);
    struct Case
    {
        const char* what;
        std::function<void(Scene&)> fill;
        Rgba centre; // the pixel at (16, 16)
        std::string text; // "" when nothing was drawn
    };
    const std::vector<Case> cases = {
        {"house_1 far from the origin",
         [](Scene& s) { s.AddQuad("house_1", {5, 3, -2}, 0.01f, s.AddMaterial({0, 200, 0, 255})); },
         {0, 200, 0, 255},
         topOfTheQuad},
        {"another name", [](Scene& s) { s.AddQuad("house_2", {0, 0, 0}, 0.01f, s.AddMaterial({0, 200, 0, 255})); }, {0, 0, 0, 0}, ""},
        {"no Diffuse",
         [](Scene& s) { s.AddQuad("house_1", {0, 0, 0}, 0.01f, s.AddMaterial({0, 200, 0, 255}, "Bump")); },
         {0, 0, 0, 0},
         ""},
        {"material index -1", [](Scene& s) { s.AddQuad("house_1", {0, 0, 0}, 0.01f, -1); }, {0, 0, 0, 255}, topOfTheQuad},
        {"material index past the list",
         [](Scene& s) {
             s.AddMaterial({0, 200, 0, 255});
             s.AddQuad("house_1", {0, 0, 0}, 0.01f, 1);
         },
         {0, 0, 0, 255},
         topOfTheQuad},
        {"Diffuse without a texture",
         [](Scene& s) { s.AddQuad("house_1", {0, 0, 0}, 0.01f, s.AddMaterialWithoutTexture()); },
         {0, 0, 0, 255},
         topOfTheQuad},
        {"two of the name: both drawn, the later one's text",
         [](Scene& s) {
             s.AddQuad("house_1", {1, 1, 1}, 0.02f, s.AddMaterial({255, 0, 0, 255}));
             s.AddQuad("tree", {0, 0, 0}, 0.005f, s.AddMaterial({0, 0, 255, 255}));
             s.AddQuad("house_1", {-1, 0, 0}, 0.01f, s.AddMaterial({0, 255, 0, 255}));
         },
         {0, 255, 0, 255},
         topOfTheQuad},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClearTargets();
        Scene scene;
        c.fill(scene);
        scene.Upload();
        m_pBlueprint = NewBlueprint();
        BuildDisplay(scene, "house_1");
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        const std::vector<float> depthsBefore = Depths();
        Run();
        EXPECT_EQ(c.centre, Pixel(m_Color, 16, 16));
        EXPECT_EQ(c.text, Text());
        if (c.text.empty())
            EXPECT_EQ(depthsBefore, Depths()) << "the depth target is untouched";
        else
        {
            EXPECT_LT(Depths()[16 * Size + 16], 1.0f);
            // The quad is centred.
            const bool two = std::string(c.what).find("two") != std::string::npos;
            // The red one of half-size 0.02 shows around the later green one.
            if (two)
            {
                EXPECT_EQ((Rgba{255, 0, 0, 255}), Pixel(m_Color, 16, 16 + 7));
            }
            ExpectCovers(ProjectedSpan(QuadCorners({0, 0, 0}, two ? 0.02f : 0.01f), 0, 0, 0.06));
        }
        if (std::string(c.what) == "house_1 far from the origin")
            SavePng("DisplayObjectHouse.png");
        m_pFilter.reset();
    }
}

// The texture lies on the node as its coordinates say, not mirrored nor upside down: each quarter of
// the quad shows its own texel of a texture of four, the texture's first row at the bottom and its
// first column on the left.
TEST_F(ObjectDisplayTest, ShowsEachQuarterOfAPatternedTextureWhereItsCoordinatesLie)
{
    Scene scene;
    scene.SpreadTextureCoordinates();
    scene.AddQuad("house_1", {0, 0, 0}, 0.01f, scene.AddPatternMaterial());
    scene.Upload();
    BuildDisplay(scene, "house_1");
    Run();
    SavePng("DisplayObjectPattern.png");
    const PixelBox box = Covered();
    ASSERT_FALSE(box.Empty());
    ASSERT_GE(box.maximum[0] - box.minimum[0], 7) << "the quad is wide enough for quarters";
    ExpectThePatternsQuarters(box);
}

// A name that is missing leaves colour, depth and text, and the turn goes on: the next run that
// finds the node draws it at the advanced angle. A flat node seen at a tilt of pi/6 is at an
// elevation of "0.523599"; an eye straight above the centre keeps the text and flags nothing.
TEST_F(ObjectDisplayTest, TheDisplayTurnsAlsoWithoutANodeAndReportsTheElevation)
{
    Scene scene;
    Node& house = scene.AddQuad("house_1", {0, 0, 0}, 0.01f, scene.AddMaterial({0, 200, 0, 255}));
    scene.Upload();
    BuildDisplay(scene, "nobody");
    Set("Rotation speed", 1.0f);
    Run();
    EXPECT_EQ("", Text());
    EXPECT_TRUE(Flagged()) << "the first run";
    Run();
    EXPECT_FALSE(Flagged());
    EXPECT_TRUE(Covered().Empty());
    m_pName->m_Value = "house_1";
    Run();
    EXPECT_TRUE(Flagged());
    // Drawn at 2 radians.
    ExpectCovers(ProjectedSpan(QuadCorners({0, 0, 0}, 0.01f), 2.0, 0, 0.06));

    // A flat node: the eye's height above the box is zoom sin(tilt).
    house.m_BoundingBoxMin[1] = 0.0f;
    house.m_BoundingBoxMax[1] = 0.0f;
    Set("Rotation X", 0.5235988f);
    Run();
    EXPECT_EQ("0.523599", Text());
    EXPECT_TRUE(Flagged());
    Set("Rotation X", 0.1f);
    Run();
    EXPECT_EQ(ObjectOrbit::AngleText(0.1f), Text());

    // The eye at the centre: no horizontal direction, the text stays unflagged.
    Set("Zoom", 0.0f);
    Run();
    EXPECT_EQ(ObjectOrbit::AngleText(0.1f), Text());
    EXPECT_FALSE(Flagged());
}

// Before each run the state is set as another filter might leave it; after the run it is as
// found. The display depth-tests its draw with GL_LEQUAL whatever it found; the box draws under
// the depth state it found.
TEST_F(ObjectDisplayTest, LeaveTheStateAsFoundAndDepthTestAsTheySay)
{
    struct State
    {
        bool depthTest;
        GLenum depthFunc;
        float lineWidth;
    };
    const std::vector<State> states = {{false, GL_LESS, 1.0f}, {true, GL_GREATER, 3.0f}, {true, GL_LESS, 1.0f}};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    for (const DisplayKind& kind : DisplayKinds())
    {
        SCOPED_TRACE(kind.type);
        Scene scene;
        m_pBlueprint = NewBlueprint();
        const bool box = kind.type != std::string("DisplayObject");
        Build(kind, scene);
        Set("Rotation speed", 0.0f);
        for (const State& state : states)
        {
            SCOPED_TRACE(std::to_string(state.depthTest) + " " + std::to_string(state.depthFunc));
            // A depth target at 0 holds back every depth-tested fragment.
            ClearTargets(0.0f);
            state.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
            glDepthFunc(state.depthFunc);
            glLineWidth(state.lineWidth);
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glViewport(1, 2, 7, 9);
            Run();
            const bool drawn = !Covered().Empty();
            EXPECT_EQ(box && (!state.depthTest || state.depthFunc == GL_GREATER), drawn);
            EXPECT_EQ(state.depthTest, glIsEnabled(GL_DEPTH_TEST) == GL_TRUE);
            GLint value = 0;
            glGetIntegerv(GL_DEPTH_FUNC, &value);
            EXPECT_EQ(GLint(state.depthFunc), value);
            GLfloat width = 0;
            glGetFloatv(GL_LINE_WIDTH, &width);
            EXPECT_EQ(state.lineWidth, width);
            glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
            EXPECT_EQ(GLint(buffer), value);
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            EXPECT_EQ((std::vector<GLint>{1, 2, 7, 9}), std::vector<GLint>(viewport, viewport + 4));
            GLint frameBuffer = -1;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
            EXPECT_EQ(0, frameBuffer);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glLineWidth(1.0f);
        glViewport(0, 0, Size, Size);

        if (!box)
        {
            // GL_LEQUAL: a second draw at the same depth replaces the first one's colour.
            ClearTargets();
            Run();
            scene.AddMaterial({200, 0, 0, 255});
            scene.m_Materials[0] = scene.m_Materials[1];
            Run();
            EXPECT_EQ((Rgba{200, 0, 0, 255}), Pixel(m_Color, 16, 16));
        }
        m_pFilter.reset();
    }
    glDeleteBuffers(1, &buffer);
}

TEST_F(ObjectDisplayTest, AnIncompleteFramebufferStopsTheRun)
{
    for (const DisplayKind& kind : DisplayKinds())
    {
        SCOPED_TRACE(kind.type);
        Scene scene;
        m_pBlueprint = NewBlueprint();
        Build(kind, scene);
        ExpectAnIncompleteFrameBufferStopsTheRun();
        m_pFilter.reset();
    }
}

// The framebuffer and program (and the box's vertex buffer) are made by the first run, replaced
// by "Reset" and gone with the filter.
TEST_F(ObjectDisplayTest, FreeTheirFramebufferProgramAndVertexBuffer)
{
    for (const DisplayKind& kind : DisplayKinds())
    {
        SCOPED_TRACE(kind.type);
        Scene scene;
        m_pBlueprint = NewBlueprint();
        const bool box = kind.type != std::string("DisplayObject");
        using Names = std::array<std::set<GLuint>, 3>;
        const auto living = [] {
            return Names{LivingNames(glIsFramebuffer), LivingNames(glIsProgram), LivingNames(glIsBuffer)};
        };
        const Names before = living();
        Build(kind, scene);
        const Names sceneNames = living();
        Run();
        // The scene's buffers were made after the filter's program.
        const Names now = living();
        const Names made = {UlvoTest::Added(before[0], now[0]), UlvoTest::Added(before[1], now[1]),
                            UlvoTest::Added(sceneNames[2], now[2])};
        EXPECT_EQ(1u, made[0].size());
        EXPECT_EQ(1u, made[1].size());
        EXPECT_EQ(box ? 1u : 0u, made[2].size());

        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        pane.Press("Reset");
        Run();
        for (GLuint name : made[0])
            EXPECT_FALSE(glIsFramebuffer(name)) << name;
        for (GLuint name : made[1])
            EXPECT_FALSE(glIsProgram(name)) << name;
        for (GLuint name : made[2])
            EXPECT_FALSE(glIsBuffer(name)) << name;
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        const Names after = living();
        EXPECT_EQ(UlvoTest::Added(before[0], after[0]), std::set<GLuint>());
        EXPECT_EQ(UlvoTest::Added(before[1], after[1]), std::set<GLuint>());
        EXPECT_EQ(UlvoTest::Added(sceneNames[2], after[2]), std::set<GLuint>());
    }
}

} // namespace
} // namespace InversePerspectiveTest

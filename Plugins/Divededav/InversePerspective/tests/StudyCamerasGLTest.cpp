// "Camera.FirstPersonforUserStudy", "Camera.FirstPersonNavigation" and "ClickedMousePosition"
// driven by events fired at windows of the core's configuration: what each run hands out, the
// height lookup against texels filled by hand, the pane, the blueprint round trip, and the
// window each follows (chosen, loaded by name, closed, the filter gone).
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "Plugins/Divededav/InversePerspective/tests/support/WindowInputTestSupport.h"

#include <functional>

namespace
{
using namespace InversePerspectiveTest;
using Ulvo::Matrix44f;

// These strings are used to add the filters, to find them again after loading and to look up their
// entries in a saved document, so they must match the stored type names exactly, odd spelling
// included.
const char* const UserStudy = "Camera.FirstPersonforUserStudy";
const char* const Navigation = "Camera.FirstPersonNavigation";
const char* const Clicked = "ClickedMousePosition";

// A height-map channel byte as the height it stands for, worked in double.
double HeightOf(int c)
{
    // 128 is ground 0 and a step of one in the byte is 1/3840. For example 144 gives (0.5625 -
    // 0.5) / 15 = 1/240, and 112 gives -1/240.
    return (c / 256.0 - 0.5) / 15.0;
}

// The float saved under the key, or under key/name for a vector or quaternion component.
float SavedFloat(const TiXmlElement& userData, const char* key, const char* name = nullptr)
{
    // Without a name the value is read from the key's own element; with one it is read from the
    // child of that name. A missing element at either level throws, so a test stops with the key
    // in the message instead of comparing a made-up number.
    const TiXmlElement* element = userData.FirstChildElement(key);
    if (element && name)
        element = element->FirstChildElement(name);
    if (!element)
        throw std::logic_error(std::string("nothing saved under ") + key);
    return float(std::stod(element->Attribute("value")));
}

// Fixture for the three filters. Its helper saves the current blueprint afresh on each call, so
// the keys it returns reflect the filter at that moment.
class StudyCameras : public WindowInputTest
{
protected:
    std::vector<std::string> SavedKeys(const std::string& type)
    {
        TiXmlDocument document;
        Serialization::SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
        // The names are collected in document order, so a comparison with a list pins the order of
        // the saved entries as well as their presence.
        std::vector<std::string> keys;
        for (const TiXmlElement* e = SavedUserData(document, type).FirstChildElement(); e; e = e->NextSiblingElement())
            keys.push_back(e->Value());
        return keys;
    }
};

// ---------------------------------------------------------------- user-study camera

TEST_F(StudyCameras, TheUserStudyCameraHandsOutNewDataOnlyAfterAChange)
{
    RenderWindow* window = AddWindow(L"Main");
    auto camera = Add(UserStudy);
    auto pane = PaneOf(*camera);
    // The camera has to follow this window before the key events below are fired, as they are sent
    // to this one window.
    pane->Choose("Window", IndexOf(window));
    auto matrix = ProbeOn<MatrixProbe>(*camera, "Matrix", "Matrix44f");
    auto canonical = ProbeOn<BoolProbe>(*camera, "Canonical", "Bool");

    // The last record of a probe belongs to the latest run. The first run counts as new although
    // no event came: identity matrix, flag false. The second run must then mark both outputs as
    // not valid.
    Run();
    EXPECT_TRUE(matrix->m_vSeen.back().m_bValid);
    EXPECT_TRUE(canonical->m_vSeen.back().m_bValid);
    EXPECT_EQ(Matrix44f::Identity(), matrix->m_vSeen.back().m_Value);
    EXPECT_FALSE(canonical->m_vSeen.back().m_Value);
    Run();
    EXPECT_FALSE(matrix->m_vSeen.back().m_bValid) << "nothing happened";
    EXPECT_FALSE(canonical->m_vSeen.back().m_bValid);

    // 'T' toggles once per key-down while it is held, the repeats too.
    const struct
    {
        std::function<void()> act;
        bool canonical;
    } steps[] = {
        {[&] { KeyDown(window, 'T'); }, true},
        {[&] { KeyDown(window, 'T'); }, false},
        {[&] { KeyUp(window, 'T'); }, false},
        {[&] { KeyDown(window, 'T'); }, true},
    };
    // Each step gets its own run, and both outputs must be new after it. That includes the release
    // of the key, which leaves the flag at false, and the matrix, whose value 'T' is not expected
    // to alter.
    for (const auto& step : steps)
    {
        step.act();
        Run();
        EXPECT_TRUE(matrix->m_vSeen.back().m_bValid);
        EXPECT_TRUE(canonical->m_vSeen.back().m_bValid);
        EXPECT_EQ(step.canonical, canonical->m_vSeen.back().m_Value);
    }
    // Releasing the key and running once uses up this event, so the result checked below comes
    // from 'W' alone.
    KeyUp(window, 'T');
    Run();

    // 'W' held for one run moves by the step (0.4) against the orientation's row 2, here +z.
    KeyDown(window, 'W');
    Run();
    KeyUp(window, 'W');
    // Elements 12 to 14 hold the translation, so index 14 is its z part. The comparison covers the
    // whole matrix: a walk straight ahead may not touch the rotation or the other two parts.
    Matrix44f expected = Matrix44f::Identity();
    expected[14] = 0.4f;
    EXPECT_TRUE(matrix->m_vSeen.back().m_bValid);
    EXPECT_EQ(expected, matrix->m_vSeen.back().m_Value);
}

TEST_F(StudyCameras, TheUserStudyPaneOpensOnTheStoredModeAndThrowsWithoutAWindow)
{
    auto camera = Add(UserStudy);
    UlvoTest::RecordingInstrumenter empty;
    // Two checks in one: the inner catch compares the message, and throwing again lets the outer
    // check see the type. Without the second throw the outer check would fail.
    EXPECT_THROW(
        {
            try
            {
                empty.InstrumentObject(*camera);
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_STREQ("No RenderWindow found. Please add one and retry.", error.what());
                throw;
            }
        },
        std::runtime_error);
    // The exception has to come before any row is added, so a failed opening leaves no half-built
    // pane.
    EXPECT_TRUE(empty.Rows().empty());

    AddWindow(L"Main");
    auto pane = PaneOf(*camera);
    EXPECT_EQ((std::vector<std::string>{"Window", "Move Step", "Mouse Sensitivity", "Reset", "Projection mode"}),
              pane->Labels());
    const auto& modes = pane->Row("Projection mode").m_Options;
    ASSERT_EQ(9u, modes.size());
    EXPECT_EQ("Regular perspective Simple", modes.front());
    EXPECT_EQ("Inception perspective Big", modes.back());
    EXPECT_EQ(0, pane->Row("Projection mode").m_iSelected);
    // The nine modes have the indices 0 to 8. Choosing 8 is stored; 9 and -1 lie just past either
    // end and must leave the 8 in place, which the saved value and the reopened pane both confirm.
    pane->Choose("Projection mode", 8);
    pane->Choose("Projection mode", 9);
    pane->Choose("Projection mode", -1);
    TiXmlDocument document;
    Serialization::SaveInfo saveInfo;
    m_pBlueprint->Save(saveInfo, &document);
    EXPECT_EQ(8, int(SavedFloat(SavedUserData(document, UserStudy), "eProjectionOption")));
    EXPECT_EQ(8, PaneOf(*camera)->Row("Projection mode").m_iSelected) << "reopened on the stored mode";

    // A stored mode outside the list opens on the first.
    camera.reset();
    TiXmlDocument file12;
    SaveAndLoad(file12, [](TiXmlDocument& file) {
        SavedUserData(file, UserStudy).FirstChildElement("eProjectionOption")->SetAttribute("value", "12");
    });
    EXPECT_EQ(0, PaneOf(*FilterOfType(UserStudy))->Row("Projection mode").m_iSelected);
}

TEST_F(StudyCameras, TheUserStudyCameraSurvivesSavingAndLoading)
{
    // The camera follows the second of two windows, so a loaded camera that merely took the first
    // one would be noticed.
    AddWindow(L"First");
    RenderWindow* second = AddWindow(L"Second");
    auto camera = Add(UserStudy);
    ProbeOn<MatrixProbe>(*camera, "Matrix", "Matrix44f");
    auto pane = PaneOf(*camera);
    pane->Choose("Window", IndexOf(second));
    // Values unlike the usual settings, and ones a float holds exactly: 0.25 and 3 can be compared
    // for equality after their way through text.
    pane->Set<float>("Move Step", 0.25f);
    pane->Set<float>("Mouse Sensitivity", 3.0f);
    pane->Choose("Projection mode", 5);
    // Reset is pressed after mode 5 is chosen, and the pose it sets is the one saved. The numbers
    // expected further down for the orientation and position are that pose.
    pane->Press("Reset");
    EXPECT_EQ((std::vector<std::string>{"WindowName", "hOutMatrix", "hCanonical", "qCameraOrientation",
                                        "vCameraPosition", "fMouseSensitivity", "fMoveStep", "eProjectionOption"}),
              SavedKeys(UserStudy));
    // The pose is handed out once before saving, so the valid result expected after loading is the
    // loaded camera's own and not a leftover of the reset.
    Run();

    TiXmlDocument document;
    // The test's own references to the old camera go before loading. If that camera lived on in
    // the window's lists, the count of 2 below would not describe the loaded one alone.
    camera.reset();
    pane.reset();
    SaveAndLoad(document);
    auto loaded = FilterOfType(UserStudy);
    auto probe = LoadedProbeOn<MatrixProbe>(*loaded, "Matrix");
    EXPECT_EQ(2, FilledEntries(second)) << "the loaded camera follows the saved window";
    auto loadedPane = PaneOf(*loaded);
    EXPECT_EQ(0.25f, loadedPane->Bound<float>("Move Step"));
    EXPECT_EQ(3.0f, loadedPane->Bound<float>("Mouse Sensitivity"));
    EXPECT_EQ(5, loadedPane->Row("Projection mode").m_iSelected);
    const TiXmlElement& saved = SavedUserData(document, UserStudy);
    EXPECT_NEAR(-0.632226f, SavedFloat(saved, "qCameraOrientation", "x"), 1e-6);
    EXPECT_NEAR(0.0936822f, SavedFloat(saved, "vCameraPosition", "x"), 1e-6);
    Run();
    EXPECT_TRUE(probe->m_vSeen.back().m_bValid) << "a loaded pose is new";
    // Saving the loaded camera again must give exactly the same components, although it has run in
    // between. This catches digits lost in the text form and a pose that drifts without input.
    TiXmlDocument again;
    Serialization::SaveInfo saveInfo;
    m_pBlueprint->Save(saveInfo, &again);
    for (const char* key : {"qCameraOrientation", "vCameraPosition"})
        for (const char* name : {"x", "y", "z"})
            EXPECT_EQ(SavedFloat(saved, key, name), SavedFloat(SavedUserData(again, UserStudy), key, name)) << key;

    // A name that names no window loads as none: events reach nothing.
    loaded.reset();
    // As before the first load, the probe and pane are let go, so that no entry of the previous
    // camera is left to be counted at the window.
    probe.reset();
    loadedPane.reset();
    TiXmlDocument document2;
    SaveAndLoad(document2, [](TiXmlDocument& file) {
        SavedUserData(file, UserStudy).FirstChildElement("WindowName")->SetAttribute("value", "Nowhere");
    });
    EXPECT_EQ(0, FilledEntries(second));
}

// ---------------------------------------------------------------- clicked position

TEST_F(StudyCameras, TheClickedPositionFollowsLeftPressesOnly)
{
    // This filter has no pane to choose a window with, so the window is there before the filter is
    // added.
    RenderWindow* window = AddWindow(L"Main");
    auto filter = Add(Clicked);
    auto x = ProbeOn<IntProbe>(*filter, "PosX", "Int");
    auto y = ProbeOn<IntProbe>(*filter, "PosY", "Int");
    // Each call makes exactly one run and then checks its result. The value is compared even where
    // the outputs are not valid: they keep the last position, as in 120, 45 after a run without
    // events.
    auto expect = [&](bool valid, int px, int py, const char* what) {
        Run();
        SCOPED_TRACE(what);
        EXPECT_EQ(valid, x->m_vSeen.back().m_bValid);
        EXPECT_EQ(valid, y->m_vSeen.back().m_bValid);
        EXPECT_EQ(px, x->m_vSeen.back().m_Value);
        EXPECT_EQ(py, y->m_vSeen.back().m_Value);
    };
    expect(true, -1, -1, "first run");
    expect(false, -1, -1, "nothing happened");
    Mouse(window, &RenderWindowMouseListener::OnLeftDown, 120, 45);
    expect(true, 120, 45, "a click");
    expect(false, 120, 45, "no event");
    // None of these four events may disturb the stored click: the outputs stay not valid and still
    // show 120, 45, not 7, 8.
    Mouse(window, &RenderWindowMouseListener::OnRightDown, 7, 8);
    Mouse(window, &RenderWindowMouseListener::OnRightUp, 7, 8);
    Mouse(window, &RenderWindowMouseListener::OnLeftUp, 7, 8);
    KeyUp(window, 'A');
    expect(false, 120, 45, "right click, left release, key release");
    Mouse(window, &RenderWindowMouseListener::OnLeftDown, 3, 4);
    // Both events arrive before the same run. The move comes last and wipes out the press, so 3, 4
    // is never handed out and the run delivers -1, -1 as new data.
    Mouse(window, &RenderWindowMouseListener::OnMouseMove, 5, 6);
    expect(true, -1, -1, "a click then a move");
    // The position is set and handed out again before the wheel turns. Starting from -1, -1, a
    // reset by the wheel could not be told from no effect. The key press below is prepared in the
    // same way.
    Mouse(window, &RenderWindowMouseListener::OnLeftDown, 3, 4);
    Run();
    Mouse(window, &RenderWindowMouseListener::OnMouseWheel, 3, 4);
    expect(true, -1, -1, "the wheel");
    Mouse(window, &RenderWindowMouseListener::OnLeftDown, 3, 4);
    Run();
    KeyDown(window, 'A');
    expect(true, -1, -1, "a key");
    EXPECT_EQ((std::vector<std::string>{"WindowName", "hOutX", "hOutY"}), SavedKeys(Clicked));
}

TEST_F(StudyCameras, TheClickedPositionWithoutAWindowStaysUnset)
{
    // The order matters: the filter is added and run while no window exists. The first run still
    // hands out new data, and a window added afterwards is not picked up by the next run, so its
    // click changes nothing.
    auto filter = Add(Clicked);
    auto x = ProbeOn<IntProbe>(*filter, "PosX", "Int");
    Run();
    EXPECT_TRUE(x->m_vSeen.back().m_bValid);
    RenderWindow* late = AddWindow(L"Late");
    Mouse(late, &RenderWindowMouseListener::OnLeftDown, 1, 2);
    Run();
    EXPECT_FALSE(x->m_vSeen.back().m_bValid);
    EXPECT_EQ(-1, x->m_vSeen.back().m_Value);
}
// ---------------------------------------------------------------- navigation camera

class NavigationCamera : public StudyCameras
{
protected:
    // A navigation camera on a source of the 4 x 4 texture, with probes on both outputs.
    void Stage(const std::vector<GLubyte>& rgba)
    {
        // The source, the camera and both probes are joined here but not run. A test can therefore
        // change the texture or the source before the first run, which treats the height map
        // differently from later ones.
        m_pSource = Add<TextureSource>("Test.Source.Texture2D");
        m_pSource->m_Value.m_uiID = MakeRgbaTexture(4, 4, rgba);
        m_pCamera = Add(Navigation);
        Connect(*m_pSource, "Out", *m_pCamera, "Heightmap");
        m_pMatrix = ProbeOn<MatrixProbe>(*m_pCamera, "Matrix", "Matrix44f");
        m_pPosition = ProbeOn<Vector3Probe>(*m_pCamera, "Camera Position", "Vector3f");
    }
    // Every texel with the red and green bytes.
    static std::vector<GLubyte> Uniform(GLubyte red, GLubyte green)
    {
        // The same height in all 16 texels makes the result independent of where the camera
        // stands, so a test sees just the choice between red and green.
        std::vector<GLubyte> rgba;
        for (int i = 0; i < 16; ++i)
            rgba.insert(rgba.end(), {red, green, 0, 255});
        return rgba;
    }
    // The texels are overwritten in the same texture, so its name and the connection stay as they
    // are and the camera keeps its state. The data must hold 4 x 4 x 4 = 64 bytes.
    void Refill(const std::vector<GLubyte>& rgba)
    {
        glBindTexture(GL_TEXTURE_2D, m_pSource->m_Value.m_uiID);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Saves, loads (editing the file) and finds the loaded filters again.
    void Reload(const std::function<void(TiXmlDocument&)>& edit = {})
    {
        TiXmlDocument document;
        // The camera and the probes are let go before loading, but the source is kept: its texture
        // name is still needed below and is not in the file.
        m_pCamera.reset();
        m_pMatrix.reset();
        m_pPosition.reset();
        SaveAndLoad(document, edit);
        m_pCamera = FilterOfType(Navigation);
        // This must be read before the next line replaces the old source, the last place where the
        // test holds the texture's name.
        const GLuint texture = m_pSource->m_Value.m_uiID;
        m_pSource = FilterOfType<TextureSource>("Test.Source.Texture2D");
        m_pSource->m_Value.m_uiID = texture; // the test source keeps no texture in the file
        m_pMatrix = LoadedProbeOn<MatrixProbe>(*m_pCamera, "Matrix");
        m_pPosition = LoadedProbeOn<Vector3Probe>(*m_pCamera, "Camera Position");
    }
    // Call this after a run, since it reads the latest record of the probe. The order is (x, z,
    // y), so index 2 is the height.
    const Ulvo::Vector3f& Position() const { return m_pPosition->m_vSeen.back().m_Value; }

    std::shared_ptr<TextureSource> m_pSource;
    std::shared_ptr<Filter> m_pCamera;
    std::shared_ptr<MatrixProbe> m_pMatrix;
    std::shared_ptr<Vector3Probe> m_pPosition;
};

TEST_F(NavigationCamera, KeepsTheCameraOnTheNearerLevel)
{
    AddWindow(L"Main");
    Stage(Uniform(128, 128));
    Run();
    EXPECT_TRUE(m_pMatrix->m_vSeen.back().m_bValid);
    EXPECT_TRUE(m_pPosition->m_vSeen.back().m_bValid);
    // The camera stands 0.004 above the ground it has chosen, which is why the checks below add
    // 0.004 to the height of the byte.
    EXPECT_EQ(0.004f, Position()[2]) << "red and green 128: ground 0";
    EXPECT_EQ(0.0266394f, Position()[0]) << "(x, z, y)";
    EXPECT_EQ(-0.281555f, Position()[1]);
    EXPECT_EQ(-0.004f, m_pMatrix->m_vSeen.back().m_Value[13]) << "the view moves the world down by y";

    // {red, green, the level the camera stands on afterwards}: both outputs new every run.
    const struct
    {
        GLubyte red, green;
        int level;
    } steps[] = {
        {144, 112, 112}, // equally near (0 between +-1/240): green
        {200, 110, 110}, // green nearer
        {112, 200, 112}, // red nearer
        {112, 200, 112},
    };
    // The order of the steps matters, as each starts from the ground the step before left. Level
    // 112 is -0.00417; in the second step green 110 at -0.00469 is far nearer to it than red 200
    // at 0.01875. The last step repeats the third to show that outputs are new even when nothing
    // changes.
    for (const auto& step : steps)
    {
        Refill(Uniform(step.red, step.green));
        Run();
        EXPECT_TRUE(m_pMatrix->m_vSeen.back().m_bValid);
        EXPECT_TRUE(m_pPosition->m_vSeen.back().m_bValid);
        // The tolerance is far below the 0.00026 between two neighbouring bytes, so a height taken
        // from the wrong channel cannot pass.
        EXPECT_NEAR(HeightOf(step.level) + 0.004, Position()[2], 1e-7) << int(step.red) << "/" << int(step.green);
    }
}

TEST_F(NavigationCamera, TheFirstRunTakesRed)
{
    AddWindow(L"Main");
    // The two levels lie equally far from ground 0, at 0.00833 and -0.00833. A tie goes to green
    // in later runs, so getting red here shows that the first run does not choose by nearness.
    Stage(Uniform(160, 96));
    Run();
    EXPECT_NEAR(HeightOf(160) + 0.004, Position()[2], 1e-7);
}

TEST_F(NavigationCamera, ReadsTheColumnUnderTheCameraNeverOutsideTheTexture)
{
    AddWindow(L"Main");
    // Red and green tell the column: 100 + 20 column; rows alike.
    std::vector<GLubyte> rgba;
    // Equal red and green make the choice of level irrelevant, so the height tells which column
    // was read: 100, 120, 140 or 160.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            rgba.insert(rgba.end(), {GLubyte(100 + 20 * column), GLubyte(100 + 20 * column), 0, 255});
    Stage(rgba);
    Run();
    const struct
    {
        float x;
        int column;
    } cases[] = {{-0.5f, 1}, {0.5f, 3}, {-3.0f, 1}, {7.0f, 3}};
    // By the formula given for the next test, x = -0.5 gives u = -0.005, raised to 1 and so column
    // 1; x = 0.5 gives 4.06, lowered to 4 and then to the last column, 3. The positions -3 and 7
    // lie far outside and end on the same two columns.
    for (const auto& c : cases)
    {
        // The position is set by editing the saved file, which puts the camera at an exact x
        // without walking there. Each case therefore begins with a freshly loaded camera.
        Reload([&](TiXmlDocument& file) {
            SavedUserData(file, Navigation).FirstChildElement("vCameraPosition")->FirstChildElement("x")->SetAttribute("value", std::to_string(c.x));
        });
        Run();
        EXPECT_NEAR(HeightOf(100 + 20 * c.column) + 0.004, Position()[2], 1e-7) << "x " << c.x;
    }
}

// Rows and columns both tell the texel: red = green = 30 + 15 column + 50 row. z runs against the
// rows: row = ceiling of max(1, min(v, 4)) with v = ((1 - (z + 0.5)) - 0.025) 1.01675 4, at most 3
// (the last row); columns alike from u = ((x + 0.5) - 0.0013) 1.01675 4.
TEST_F(NavigationCamera, ReadsTheRowAgainstZAndTheColumnAlongX)
{
    AddWindow(L"Main");
    std::vector<GLubyte> rgba;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // The 16 levels all differ, by at least 5, so one height identifies both row and
            // column. The largest is 30 + 45 + 150 = 225, which still fits into a byte.
            const GLubyte level = GLubyte(30 + 15 * column + 50 * row);
            rgba.insert(rgba.end(), {level, level, 0, 255});
        }
    Stage(rgba);
    Run();
    const struct
    {
        float x, z;
        int column, row;
    } cases[] = {
        {-0.3f, 0.5f, 1, 1}, // u 0.81, v -0.10
        {-0.3f, 0.3f, 1, 1}, // v 0.71
        {-0.15f, 0.1f, 2, 2}, // u 1.42, v 1.53
        {0.2f, -0.1f, 3, 3}, // u 2.84, v 2.34
        {0.0f, -3.0f, 3, 3}, // u 2.03, v 14.1, clamped
        {-0.3f, 0.0f, 1, 2}, // v 1.93
    };
    for (const auto& c : cases)
    {
        Reload([&](TiXmlDocument& file) {
            TiXmlElement* position = SavedUserData(file, Navigation).FirstChildElement("vCameraPosition");
            position->FirstChildElement("x")->SetAttribute("value", std::to_string(c.x));
            position->FirstChildElement("z")->SetAttribute("value", std::to_string(c.z));
        });
        Run();
        // For x = 0.2 and z = -0.1, u 2.84 and v 2.34 round up to column 3 and row 3. The level is
        // 225, its height 0.02526, and the camera stands at 0.02926.
        EXPECT_NEAR(HeightOf(30 + 15 * c.column + 50 * c.row) + 0.004, Position()[2], 1e-7)
            << "x " << c.x << ", z " << c.z;
    }
}

TEST_F(NavigationCamera, AHeightmapWithoutDataDoesNothing)
{
    AddWindow(L"Main");
    Stage(Uniform(128, 128));
    // The source now hands on no data at all. As no run came before, the probes must see a null
    // pointer, which is more than an output that is merely marked as not new.
    m_pSource->m_pHandOn = nullptr;
    Run();
    EXPECT_EQ(nullptr, m_pMatrix->m_vSeen.back().m_pData);
    EXPECT_EQ(nullptr, m_pPosition->m_vSeen.back().m_pData);
}

TEST_F(NavigationCamera, ThePaneResetsToThePathsPresets)
{
    RenderWindow* window = AddWindow(L"Main");
    Stage(Uniform(128, 128));
    auto pane = PaneOf(*m_pCamera);
    EXPECT_EQ((std::vector<std::string>{"Window", "Move Step", "Mouse Sensitivity", "Projection mode", "Reset"}),
              pane->Labels());
    EXPECT_EQ((std::vector<std::string>{"Path NO.1", "Path NO.2", "Path NO.3"}), pane->Row("Projection mode").m_Options);
    pane->Choose("Window", IndexOf(window));
    // The path is chosen first and Reset then moves the camera to that path's preset. Just x and z
    // are compared with the preset, because the height comes from the map.
    pane->Choose("Projection mode", 1);
    pane->Press("Reset");
    Run();
    EXPECT_EQ(0.0474577f, Position()[0]) << "path NO.2 is the second preset";
    EXPECT_EQ(-0.258868f, Position()[1]);
    EXPECT_EQ(1, PaneOf(*m_pCamera)->Row("Projection mode").m_iSelected);

    // A stored path outside the list opens on the first and resets to the third preset.
    Reload([](TiXmlDocument& file) {
        SavedUserData(file, Navigation).FirstChildElement("ePath")->SetAttribute("value", "5");
    });
    // The loaded camera is another object, so its pane has to be opened anew; the one above
    // belongs to the camera before loading.
    auto loadedPane = PaneOf(*m_pCamera);
    EXPECT_EQ(0, loadedPane->Row("Projection mode").m_iSelected);
    // The row shows the first path, yet Reset goes by the stored 5, which is why the third preset
    // is expected and not the first.
    loadedPane->Press("Reset");
    Run();
    EXPECT_EQ(-0.0249351f, Position()[0]);
    EXPECT_EQ(-0.00684311f, Position()[1]);
}

TEST_F(NavigationCamera, ALoadedCameraWalksAlongItsLoadedOrientation)
{
    RenderWindow* window = AddWindow(L"Main");
    Stage(Uniform(128, 128));
    auto pane = PaneOf(*m_pCamera);
    // Both values differ from the defaults checked at the end, 0.0004 and 1, so settings lost in
    // the file could not pass unnoticed.
    pane->Set<float>("Move Step", 0.125f);
    pane->Set<float>("Mouse Sensitivity", 2.5f);
    pane->Choose("Projection mode", 2);
    pane->Press("Reset"); // path NO.3: a half-turn about y, nearly
    pane.reset();
    Run();
    EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "WindowName", "hHeightMap", "qCameraOrientation", "vCameraPosition",
                                        "hOutMatrix", "hOutCamPos", "ePath", "fMoveStep", "fMouseSensitivity"}),
              SavedKeys(Navigation));
    Reload();
    auto loadedPane = PaneOf(*m_pCamera);
    EXPECT_EQ(0.125f, loadedPane->Bound<float>("Move Step"));
    EXPECT_EQ(2.5f, loadedPane->Bound<float>("Mouse Sensitivity"));
    Run();
    // Position and view are copied before the key is pressed, since the next run adds a new last
    // record to the probes.
    const Ulvo::Vector3f before = Position();
    const Matrix44f view = m_pMatrix->m_vSeen.back().m_Value;
    KeyDown(window, 'W');
    Run();
    KeyUp(window, 'W');
    // Forward is minus the view's row 2 (the camera's z axis in the world), by the move step.
    const double dx = -double(view[2]) * 0.125, dz = -double(view[10]) * 0.125;
    // Index 1 of the position is z. The y part of the step is left out, as the height is set from
    // the map whatever the direction of the walk.
    EXPECT_NEAR(double(before[0]) + dx, Position()[0], 1e-6);
    EXPECT_NEAR(double(before[1]) + dz, Position()[1], 1e-6);

    // A file without move step and sensitivity loads the defaults.
    Reload([](TiXmlDocument& file) {
        TiXmlElement& userData = SavedUserData(file, Navigation);
        userData.RemoveChild(userData.FirstChildElement("fMoveStep"));
        userData.RemoveChild(userData.FirstChildElement("fMouseSensitivity"));
    });
    auto defaults = PaneOf(*m_pCamera);
    EXPECT_EQ(0.0004f, defaults->Bound<float>("Move Step"));
    EXPECT_EQ(1.0f, defaults->Bound<float>("Mouse Sensitivity"));
}

TEST_F(NavigationCamera, MakesItsFramebufferWithoutAWindowAndFreesIt)
{
    // The framebuffer names are compared as sets, before and after. OpenGL reports a generated
    // name as a framebuffer only once it has been bound, so the second set is taken after a run.
    const std::set<GLuint> before = LivingNames(glIsFramebuffer, 256);
    Stage(Uniform(128, 128));
    Run();
    EXPECT_EQ(0.004f, Position()[2]) << "read through a framebuffer made without any window";
    const std::set<GLuint> made = LivingNames(glIsFramebuffer, 256);
    ASSERT_EQ(before.size() + 1, made.size());
    auto* gl = dynamic_cast<Ulvo::OpenGL::BaseFilter*>(m_pCamera.get());
    ASSERT_NE(nullptr, gl);
    gl->Initialize();
    EXPECT_EQ(made, LivingNames(glIsFramebuffer, 256)) << "a second Initialize keeps the one framebuffer";
    // The weak pointer shows whether the camera is really destroyed. The references of the test
    // and the old blueprint all have to go first; if one kept the camera alive, the last check
    // would say nothing about the freeing.
    std::weak_ptr<Filter> gone = m_pCamera;
    m_pCamera.reset();
    m_pMatrix.reset();
    m_pPosition.reset();
    m_pSource.reset();
    m_pBlueprint = NewBlueprint();
    ASSERT_TRUE(gone.expired());
    EXPECT_EQ(before, LivingNames(glIsFramebuffer, 256)) << "destroyed";
}
// ---------------------------------------------------------------- lifetime, for all three

TEST_F(StudyCameras, EachFilterListsItselfOnceAndLetsGoOfItsWindow)
{
    // The clicked position takes the configuration's first window: it comes first, while the
    // configuration is empty.
    for (const char* type : {Clicked, UserStudy, Navigation})
    {
        SCOPED_TRACE(type);
        m_pBlueprint = NewBlueprint();
        RenderWindow* first = AddWindow(L"First");
        RenderWindow* second = AddWindow(L"Second");
        const bool hasPane = std::string(type) != Clicked;
        auto filter = Add(type);
        if (hasPane)
            PaneOf(*filter)->Choose("Window", IndexOf(first));
        else
            filter->Initialize();
        // Repeated calls of Initialize, and of Reset below, must not list the filter again. A
        // second entry would raise the count above 2.
        filter->Initialize();
        filter->Initialize();
        if (hasPane)
        {
            auto pane = PaneOf(*filter);
            pane->Press("Reset");
            pane->Press("Reset");
        }
        // Without a pane the filter takes the configuration's first window, whichever that is.
        RenderWindow* listed = hasPane ? first : Configuration().GetRenderWindows().front();
        EXPECT_EQ(2, FilledEntries(listed)) << "listed once in each list";
        if (hasPane)
        {
            // A change of window has to clear the entries at the old window as well as fill those
            // at the new one. The choice then goes back to the first window, the one checked after
            // the removal.
            PaneOf(*filter)->Choose("Window", IndexOf(second));
            EXPECT_EQ(0, FilledEntries(first));
            EXPECT_EQ(2, FilledEntries(second)) << "moved to the chosen window";
            PaneOf(*filter)->Choose("Window", IndexOf(first));
        }

        // The filter goes: nothing listed, later events reach nothing.
        m_pBlueprint->RemoveFilter(filter);
        // The blueprint has given up the filter in the line before; dropping this reference too
        // lets it be destroyed, which must empty its entries at the window.
        filter.reset();
        EXPECT_EQ(0, FilledEntries(listed));
        KeyDown(listed, 'T');
        Mouse(listed, &RenderWindowMouseListener::OnLeftDown, 1, 1);

        // The window goes: the filter holds none and runs on without input.
        filter = Add(type);
        // This time the filters with a pane take the second window, which has not been closed yet
        // and is the one destroyed below.
        if (hasPane)
            PaneOf(*filter)->Choose("Window", IndexOf(second));
        else
            filter->Initialize();
        // This camera does nothing without a height map, so it gets a texture of one texel;
        // otherwise the runs before and after the window's end would not exercise it.
        if (std::string(type) == Navigation)
        {
            auto source = Add<TextureSource>("Test.Source.Texture2D");
            source->m_Value.m_uiID = MakeRgbaTexture(1, 1, {128, 128, 0, 255});
            Connect(*source, "Out", *filter, "Heightmap");
        }
        Run();
        RenderWindow* held = hasPane ? second : listed;
        EXPECT_EQ(2, FilledEntries(held));
        // Destroying the window must clear the filter's entries while the filter lives on. The
        // window object itself is still used afterwards, for the key event and for its name.
        held->Destroy();
        EXPECT_EQ(0, FilledEntries(held));
        KeyDown(held, 'W');
        Run();
        TiXmlDocument document;
        Serialization::SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
        EXPECT_EQ(held->GetName(), SavedUserData(document, type).FirstChildElement("WindowName")->Attribute("value"))
            << "the name stays for a window of that name that comes back";
        // The blueprint is dropped here and the local reference goes at the end of the turn, so
        // the next type starts without this filter.
        m_pBlueprint.reset();
    }
}
} // namespace

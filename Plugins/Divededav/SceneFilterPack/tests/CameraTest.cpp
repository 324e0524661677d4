// "Camera.FirstPerson" and "Camera.Trackball" driven by events fired at render windows of the
// core's configuration: when the matrix is flagged, keys, drags and the wheel against
// quaternions and matrices worked in double, "Reset" and "Centroid", the window the camera
// follows (chosen, loaded by name, closed, changed, the filter gone), the pane and the blueprint
// round trip.
#include "Engine/KeyCodes.h"
#include "Plugins/Divededav/SceneFilterPack/tests/support/WindowFilterTestSupport.h"

#include <cmath>
#include <initializer_list>

namespace
{
using namespace SceneFilterPackTest;
using Ulvo::Matrix44f;
using Ulvo::GFX::RenderWindow;
using Ulvo::GFX::RenderWindowKeyboardListener;
using Ulvo::GFX::RenderWindowMouseListener;

// The tests drive each camera from outside: a window is added, a blueprint gets the filter by its
// registered name, events are fired at the window, and a run hands the matrix to a probe. The
// matrix is compared with one worked out here in double, and the pose is read back from a saved
// document. A pending change is used up by the next run, so a test that checks one cause first
// runs once to clear earlier ones. Both names serve as creation types and as lookup keys in saved
// files.
const char* const FirstPerson = "Camera.FirstPerson";
const char* const Trackball = "Camera.Trackball";

// A quaternion in double, (x, y, z, w).
struct Q
{
    double x, y, z, w;
};

// The Hamilton product p r. With the matrices of Rotation it means that r turns first and p
// second, so swapping the arguments gives another orientation unless both turns share an axis.
Q Product(const Q& p, const Q& r)
{
    return {p.w * r.x + p.x * r.w + p.y * r.z - p.z * r.y, p.w * r.y - p.x * r.z + p.y * r.w + p.z * r.x,
            p.w * r.z + p.x * r.y - p.y * r.x + p.z * r.w, p.w * r.w - p.x * r.x - p.y * r.y - p.z * r.z};
}

// The turn by the angle in degrees about a unit axis.
Q AxisAngle(double ax, double ay, double az, double degrees)
{
    // A quaternion holds half the turn, hence 360 rather than 180: 90 degrees gives h = pi/4 and,
    // about y, (0, 0.7071, 0, 0.7071).
    const double h = degrees * 3.14159265358979323846 / 360.0;
    return {ax * std::sin(h), ay * std::sin(h), az * std::sin(h), std::cos(h)};
}

// The 4x4 rotation of q (scaled to unit length; the zero quaternion turns nothing), row r,
// column c at r + 4c.
Matrix44f Rotation(const Q& q)
{
    Matrix44f m = Matrix44f::Identity();
    const double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Without this return the scale below would divide by zero and fill the matrix with NaN.
    if (n == 0.0)
        return m;
    // Dividing by the squared length normalises without a square root. This matters for the preset
    // orientation used below, whose squared length is about 1.0026 and not 1.
    const double s = 2.0 / n, x = q.x, y = q.y, z = q.z, w = q.w;
    const double r[3][3] = {{1 - s * (y * y + z * z), s * (x * y - w * z), s * (x * z + w * y)},
                            {s * (x * y + w * z), 1 - s * (x * x + z * z), s * (y * z - w * x)},
                            {s * (x * z - w * y), s * (y * z + w * x), 1 - s * (x * x + y * y)}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m[row + 4 * column] = float(r[row][column]);
    return m;
}

// T(0, 0, -distance) R(q) T(-at): the first-person view is this with distance 0 and the position.
Matrix44f View(const Q& q, double distance, double ax, double ay, double az)
{
    Matrix44f m = Rotation(q);
    // The translation column is -(R at), read from the nine rotation entries and written to m[12]
    // to m[14], so working in place overwrites nothing still needed. For no turn, at = (1, -2, 3)
    // and distance 0.8 it gives (-1, 2, -3), and the next step makes the last one -3.8.
    for (int row = 0; row < 3; ++row)
        m[12 + row] = float(-(double(m[row]) * ax + double(m[row + 4]) * ay + double(m[row + 8]) * az));
    // The distance is taken off after the turn, so it acts along the camera's own z axis however
    // the scene is turned.
    m[14] = float(double(m[14]) - distance);
    return m;
}

// Counts the entries in use. A listener that leaves a window may leave a null entry behind, so the
// plain size of the list would count too many.
template <typename T>
size_t Filled(const std::vector<T*>& list)
{
    return size_t(std::count_if(list.begin(), list.end(), [](T* entry) { return entry != nullptr; }));
}

// The float values "x", "y", "z" (and "w") saved under the key.
std::vector<float> SavedComponents(const TiXmlElement& userData, const char* key, int count)
{
    std::vector<float> values;
    const TiXmlElement* element = userData.FirstChildElement(key);
    if (!element)
        throw std::logic_error(std::string("nothing saved under ") + key);
    // The count check comes before the element lookup, so for a vector (count 3) the "w" child,
    // which it need not have, is not touched.
    for (const char* name : {"x", "y", "z", "w"})
        if (int(values.size()) < count)
            values.push_back(float(std::stod(element->FirstChildElement(name)->Attribute("value"))));
    return values;
}

// Overwrites existing elements only, so the document must come from a save that wrote the key.
// std::to_string keeps six decimals: a component such as 0.1710101 is stored as 0.171010, which is
// why views loaded from edited files are compared with a tolerance.
void SetSavedComponents(TiXmlElement& userData, const char* key, std::initializer_list<float> values)
{
    const char* const names[] = {"x", "y", "z", "w"};
    int i = 0;
    for (float value : values)
        userData.FirstChildElement(key)->FirstChildElement(names[i++])->SetAttribute("value", std::to_string(value));
}

// The state of a camera is reached only through what a user has too: window events, the pane and
// the saved file. Tests that loop over cases take a new blueprint each time, so that looking a
// filter up by its type can mean only the current camera.
class Cameras : public WindowFilterTest
{
protected:
    // A camera of the type following the window (through its pane), with a probe on "Matrix".
    struct Staged
    {
        std::shared_ptr<Filter> camera;
        std::shared_ptr<MatrixProbe> probe;
        // The pane owns the holder that a window choice is written to, so it has to stay alive for
        // as long as a test calls Choose on it. Declared last, it is destroyed first, before the
        // handle to the camera its rows refer to.
        std::unique_ptr<UlvoTest::RecordingInstrumenter> pane;
    };
    // The configuration must already have a window, since the "Window" parameter throws without
    // one. Choosing runs the parameter's callback, which moves the link and its listeners to the
    // given window.
    Staged Stage(const std::string& type, RenderWindow* window)
    {
        Staged staged;
        staged.camera = Add(type);
        staged.probe = ProbeOn<MatrixProbe>(*staged.camera, "Matrix", "Matrix44f");
        staged.pane = PaneOf(*staged.camera);
        staged.pane->Choose("Window", IndexOf(window));
        return staged;
    }

    static void KeyDown(RenderWindow* window, int code)
    {
        window->FireKeyEvent(&RenderWindowKeyboardListener::OnKeyDown, UlvoTest::KeyEventOf(code));
    }
    static void KeyUp(RenderWindow* window, int code)
    {
        window->FireKeyEvent(&RenderWindowKeyboardListener::OnKeyUp, UlvoTest::KeyEventOf(code));
    }
    static void Mouse(RenderWindow* window, void (RenderWindowMouseListener::*handler)(const Ulvo::GFX::RenderWindowMouseEvent&),
                      int x, int y, int wheel = 0)
    {
        window->FireMouseEvent(handler, UlvoTest::MouseEventAt(x, y, wheel));
    }
    // The turn comes from the difference of the two points, so only to minus from matters: (20,
    // 30) to (21, 30) is one pixel to the right. The release at the end keeps later moves from
    // turning the camera.
    static void Drag(RenderWindow* window, int fromX, int fromY, int toX, int toY)
    {
        Mouse(window, &RenderWindowMouseListener::OnLeftDown, fromX, fromY);
        Mouse(window, &RenderWindowMouseListener::OnMouseMove, toX, toY);
        Mouse(window, &RenderWindowMouseListener::OnLeftUp, toX, toY);
    }

    // Runs once; what the probe saw.
    const MatrixProbe::Seen& RunAndSee(const MatrixProbe& probe)
    {
        Run();
        return probe.m_vSeen.back();
    }

    // Saving does not run the blueprint, so reading the state between two runs leaves a pending
    // change pending.
    std::vector<float> SavedState(const std::string& type, const char* key, int count)
    {
        TiXmlDocument document;
        Save(document);
        return SavedComponents(SavedUserData(document, type), key, count);
    }

    // The controller listens for both mouse and keyboard, and the two lists are checked together
    // so that a listener removed from only one of them is noticed.
    static void ExpectListedOnce(RenderWindow* window)
    {
        EXPECT_EQ(1u, Filled(window->GetMouseListeners()));
        EXPECT_EQ(1u, Filled(window->GetKeyboardListeners()));
    }
    static void ExpectNotListed(RenderWindow* window)
    {
        EXPECT_EQ(0u, Filled(window->GetMouseListeners()));
        EXPECT_EQ(0u, Filled(window->GetKeyboardListeners()));
    }
};

TEST_F(Cameras, TheMatrixIsFlaggedInTheFirstRunAndAfterEveryChangeOnly)
{
    RenderWindow* window = AddWindow(L"Main");
    for (const char* type : {FirstPerson, Trackball})
    {
        SCOPED_TRACE(type);
        m_pBlueprint = NewBlueprint();
        Staged staged = Stage(type, window);
        EXPECT_TRUE(RunAndSee(*staged.probe).m_bValid) << "first run";
        // Copied by value because two more kinds of events and several runs follow before it is
        // compared.
        const Matrix44f first = staged.probe->m_vSeen.back().m_Value;
        EXPECT_FALSE(RunAndSee(*staged.probe).m_bValid) << "nothing changed";

        // A key that moves nothing rebuilds when pressed and when released.
        KeyDown(window, 'Q');
        EXPECT_TRUE(RunAndSee(*staged.probe).m_bValid) << "press";
        // The key is still down here, yet the run is not flagged: an unbound key counts as a
        // change when it goes down or up, not while it is held.
        EXPECT_FALSE(RunAndSee(*staged.probe).m_bValid);
        KeyUp(window, 'Q');
        EXPECT_TRUE(RunAndSee(*staged.probe).m_bValid) << "release";

        // Moving without the left button changes nothing.
        Mouse(window, &RenderWindowMouseListener::OnMouseMove, 10, 10);
        // Two moves are needed, since the first alone could pass for a mere starting point. If the
        // button were ignored, the second would turn the camera by 30 and 15 pixels.
        Mouse(window, &RenderWindowMouseListener::OnMouseMove, 40, 25);
        const MatrixProbe::Seen& moved = RunAndSee(*staged.probe);
        EXPECT_FALSE(moved.m_bValid) << "a move without the button";
        ExpectSameMatrix(first, moved.m_Value, "unchanged");
        // The start pose has no turn and no offset; the trackball stands 0.8 away, so its m[14] is
        // -0.8, while the first-person view is the identity.
        ExpectSameMatrix(View({0, 0, 0, 1}, type == Trackball ? 0.8 : 0.0, 0, 0, 0), moved.m_Value, "the start");
    }
}

TEST_F(Cameras, HeldKeysMoveTheFirstPersonCameraOneStepPerRunAlongItsAxes)
{
    RenderWindow* window = AddWindow(L"Main");
    // The expected positions rest on the default step of 0.4. Two keys for the same direction give
    // one step (W with the up arrow is -0.4, not -0.8), opposite keys cancel, and keys on
    // different axes add up independently.
    struct Case
    {
        const char* what;
        std::vector<int> keys;
        float x, y, z;
    } const cases[] = {
        {"W", {'W'}, 0, 0, -0.4f},
        {"W and up", {'W', Ulvo::EngineKey::Up}, 0, 0, -0.4f},
        {"W and S", {'W', 'S'}, 0, 0, 0},
        {"down arrow", {Ulvo::EngineKey::Down}, 0, 0, 0.4f},
        {"A", {'A'}, -0.4f, 0, 0},
        {"right arrow", {Ulvo::EngineKey::Right}, 0.4f, 0, 0},
        {"R", {'R'}, 0, 0.4f, 0},
        {"page down", {Ulvo::EngineKey::PageDown}, 0, -0.4f, 0},
        {"D and F", {'D', 'F'}, 0.4f, -0.4f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_pBlueprint = NewBlueprint();
        Staged staged = Stage(FirstPerson, window);
        // Uses up the flag of the first run, so that the flag checked below can only come from the
        // keys. For W and S together that is the whole effect, as the position stays at zero.
        Run();
        for (int key : c.keys)
            KeyDown(window, key);
        const MatrixProbe::Seen& seen = RunAndSee(*staged.probe);
        for (int key : c.keys)
            KeyUp(window, key);
        EXPECT_TRUE(seen.m_bValid);
        const std::vector<float> position = SavedState(FirstPerson, "vCameraPosition", 3);
        EXPECT_NEAR(c.x, position[0], 1e-6);
        EXPECT_NEAR(c.y, position[1], 1e-6);
        EXPECT_NEAR(c.z, position[2], 1e-6);
        // The view moves against the camera: W puts the position at z = -0.4, so m[14] becomes
        // +0.4.
        ExpectSameMatrix(View({0, 0, 0, 1}, 0, c.x, c.y, c.z), seen.m_Value, "view", 1e-6);
        // The released keys move nothing more.
        Run();
        EXPECT_NEAR(c.z, SavedState(FirstPerson, "vCameraPosition", 3)[2], 1e-6);
    }
}

TEST_F(Cameras, ADragTurnsByNinetyThousandthsOfADegreePerPixel)
{
    RenderWindow* window = AddWindow(L"Main");
    const Q preset = {0.0087f, -0.9593f, 0.2853f, -0.0294f};
    // A turn about x is multiplied on the left and so acts after the orientation, about the
    // camera's own axis; a turn about y is multiplied on the right and acts before it, about the
    // scene's axis. The last case scales both by the sensitivity: 3 * 0.09 * 2 = 0.54 and -2 *
    // 0.09 * 2 = -0.36 degrees.
    struct Case
    {
        const char* what;
        int dx, dy;
        float sensitivity;
        Q expected;
    } const cases[] = {
        {"one pixel right: about y, on the right", 1, 0, 1.0f, Product(preset, AxisAngle(0, 1, 0, 0.09))},
        {"one pixel down: about x, on the left", 0, 1, 1.0f, Product(AxisAngle(1, 0, 0, 0.09), preset)},
        {"both at sensitivity 2", 3, -2, 2.0f,
         Product(Product(AxisAngle(1, 0, 0, -0.36), preset), AxisAngle(0, 1, 0, 0.54))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_pBlueprint = NewBlueprint();
        Staged staged = Stage(FirstPerson, window);
        // The preset is a tilted orientation. From the identity, multiplying a single turn on the
        // left or on the right gives the same result, and the test could not tell the sides apart.
        staged.pane->Press("Reset");
        staged.pane->Set<float>("Mouse Sensitivity", c.sensitivity);
        Run();
        Drag(window, 20, 30, 20 + c.dx, 30 + c.dy);
        const MatrixProbe::Seen& seen = RunAndSee(*staged.probe);
        EXPECT_TRUE(seen.m_bValid);
        const std::vector<float> q = SavedState(FirstPerson, "qCameraOrientation", 4);
        // The expected product keeps the preset's length of about 1.0013. A drag that normalised
        // the stored orientation would move y by about 0.001 and fail this tolerance.
        EXPECT_NEAR(c.expected.x, q[0], 1e-6);
        EXPECT_NEAR(c.expected.y, q[1], 1e-6);
        EXPECT_NEAR(c.expected.z, q[2], 1e-6);
        EXPECT_NEAR(c.expected.w, q[3], 1e-6);
        ExpectSameMatrix(View(c.expected, 0, -0.1104, 0.306, -0.7119), seen.m_Value, "view", 1e-5);
    }
}

TEST_F(Cameras, ResetGivesThePresetPoseFlaggedAtTheNextRun)
{
    RenderWindow* window = AddWindow(L"Main");
    Staged staged = Stage(FirstPerson, window);
    KeyDown(window, 'D');
    Run();
    EXPECT_TRUE(RunAndSee(*staged.probe).m_bValid) << "a held key moves in every run";
    KeyUp(window, 'D');
    // The release itself flags one more run, which has to pass before the unflagged one can be
    // seen.
    Run();
    EXPECT_FALSE(RunAndSee(*staged.probe).m_bValid);

    staged.pane->Press("Reset");
    const MatrixProbe::Seen& seen = RunAndSee(*staged.probe);
    EXPECT_TRUE(seen.m_bValid);
    // Two steps to the right had put x at 0.8; the exact match shows that "Reset" replaces the
    // position instead of adding to it, and that these floats survive the way through the file's
    // text.
    EXPECT_EQ((std::vector<float>{-0.1104f, 0.306f, -0.7119f}), SavedState(FirstPerson, "vCameraPosition", 3));
    EXPECT_EQ((std::vector<float>{0.0087f, -0.9593f, 0.2853f, -0.0294f}),
              SavedState(FirstPerson, "qCameraOrientation", 4));
    ExpectSameMatrix(View({0.0087f, -0.9593f, 0.2853f, -0.0294f}, 0, -0.1104f, 0.306f, -0.7119f), seen.m_Value,
                     "preset view", 1e-5);
}

// Orientations, centroids and distances written into a saved file; the loaded trackball's view
// against the product computed in double. A zero orientation turns nothing.
TEST_F(Cameras, TheTrackballViewIsTheDistanceTimesTheTurnTimesTheCentroidMovedToTheOrigin)
{
    AddWindow(L"Main");
    // The 20 degree turn about x acts first, then the 30 degrees about y.
    const Q tilted = Product(AxisAngle(0, 1, 0, 30), AxisAngle(1, 0, 0, 20));
    // The quarter turn shows the order of the factors: it carries the centroid (0.5, 0.25, -1) to
    // (-1, 0.25, -0.5), so the translation is (1, -0.25, 0.5 - 0.8 = -0.3). Moving by the centroid
    // without turning it would give other numbers. The negative distance is used as it stands and
    // moves the scene towards +z.
    struct Case
    {
        const char* what;
        Q q;
        float cx, cy, cz, distance;
    } const cases[] = {
        {"identity, centroid at the origin", {0, 0, 0, 1}, 0, 0, 0, 0.8f},
        {"identity, moved centroid", {0, 0, 0, 1}, 1, -2, 3, 0.8f},
        {"quarter turn about y", AxisAngle(0, 1, 0, 90), 0.5f, 0.25f, -1, 0.8f},
        {"tilted, far", tilted, -3, 2, 0.5f, 5},
        {"tilted, negative distance", tilted, 1, 1, 1, -2},
        {"zero orientation", {0, 0, 0, 0}, 1, -2, 3, 0.8f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_pBlueprint = NewBlueprint();
        Stage(Trackball, Configuration().GetRenderWindows()[0]);
        // Rounded to float first, so that the expected view starts from the precision the camera's
        // state can hold, not from the double values.
        const Q stored = {float(c.q.x), float(c.q.y), float(c.q.z), float(c.q.w)};
        TiXmlDocument document;
        // The callback edits the document between the save and the load, which is how these tests
        // set a pose that the pane does not offer.
        SaveAndLoad(document, [&](TiXmlDocument& file) {
            TiXmlElement& userData = SavedUserData(file, Trackball);
            SetSavedComponents(userData, "qCameraOrientation",
                               {float(stored.x), float(stored.y), float(stored.z), float(stored.w)});
            SetSavedComponents(userData, "vCentroid", {c.cx, c.cy, c.cz});
            userData.FirstChildElement("fDistance")->SetAttribute("value", std::to_string(c.distance));
        });
        auto probe = LoadedProbeOn<MatrixProbe>(*FilterOfType(Trackball), "Matrix");
        const MatrixProbe::Seen& seen = RunAndSee(*probe);
        EXPECT_TRUE(seen.m_bValid);
        ExpectSameMatrix(View(stored, c.distance, c.cx, c.cy, c.cz), seen.m_Value, "view", 1e-5);
    }
}

TEST_F(Cameras, TheWheelMovesTheTrackballAndCentroidEditsRebuild)
{
    RenderWindow* window = AddWindow(L"Main");
    Staged staged = Stage(Trackball, window);
    EXPECT_FLOAT_EQ(0.04f, staged.pane->Bound<float>("Move Step"));
    Run();
    Mouse(window, &RenderWindowMouseListener::OnMouseWheel, 5, 5, 120);
    const MatrixProbe::Seen& zoomed = RunAndSee(*staged.probe);
    EXPECT_TRUE(zoomed.m_bValid);
    TiXmlDocument document;
    Save(document);
    const double distance = std::stod(SavedUserData(document, Trackball).FirstChildElement("fDistance")->Attribute("value"));
    // The raw wheel value is multiplied by the step, not a count of notches: 0.04 * 120 = 4.8,
    // which takes the distance from 0.8 to -4. It passes zero without being clamped, and m[14],
    // its negative, becomes 4.
    EXPECT_NEAR(0.8 - 0.04 * 120, distance, 1e-5);
    EXPECT_NEAR(4.0, zoomed.m_Value[14], 1e-5);

    EXPECT_FALSE(RunAndSee(*staged.probe).m_bValid);
    // Writing the vector alone would go unseen by the controller; the callback bound to the row
    // marks it changed. With the distance still -4 the translation becomes (-1, -2, -3 + 4 = 1).
    staged.pane->Set<Ulvo::Vector3f>("Centroid", Ulvo::Vector3f{{1, 2, 3}});
    const MatrixProbe::Seen& moved = RunAndSee(*staged.probe);
    EXPECT_TRUE(moved.m_bValid);
    ExpectSameMatrix(View({0, 0, 0, 1}, distance, 1, 2, 3), moved.m_Value, "view", 1e-6);
}

TEST_F(Cameras, PortsPaneAndSavedKeys)
{
    // Labels and keys are compared as whole lists, so their order counts too. The types share all
    // but the last label and, among the keys, the position against the centroid and distance.
    const struct
    {
        const char* type;
        std::vector<std::string> labels;
        std::vector<std::string> keys;
        float moveStep;
    } cases[] = {
        {FirstPerson,
         {"Window", "Move Step", "Mouse Sensitivity", "Reset"},
         {"WindowName", "hOutMatrix", "qCameraOrientation", "vCameraPosition", "fMouseSensitivity", "fMoveStep"},
         0.4f},
        {Trackball,
         {"Window", "Move Step", "Mouse Sensitivity", "Centroid"},
         {"WindowName", "hOutMatrix", "qCameraOrientation", "vCentroid", "fDistance", "fMouseSensitivity", "fMoveStep"},
         0.04f},
    };
    // Without any window the pane refuses before adding anything.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        auto camera = Add(c.type);
        UlvoTest::RecordingInstrumenter pane;
        try
        {
            pane.InstrumentObject(*camera);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ("No RenderWindow found. Please add one and retry.", error.what());
        }
        // Empty rows and no holder show that the window parameter comes first in the pane and
        // throws before it has added anything.
        EXPECT_TRUE(pane.Rows().empty());
        EXPECT_TRUE(pane.m_TemporaryData.empty());
    }

    AddWindow(L"Main");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        m_pBlueprint = NewBlueprint();
        auto camera = Add(c.type);
        EXPECT_EQ(std::vector<std::string>{"Matrix"}, UlvoTest::PortNames(*camera));
        const PortHandle<Port> port = FindPort(*camera, "Matrix");
        EXPECT_EQ("Ulvo::Matrix44fPort", port->GetNameOfClass());
        EXPECT_TRUE(port->IsSourcePort());
        EXPECT_FALSE(port->IsOptional());

        std::unique_ptr<UlvoTest::RecordingInstrumenter> pane = PaneOf(*camera);
        EXPECT_EQ(c.labels, pane->Labels());
        EXPECT_EQ("AddOption", pane->Row("Window").m_sKind);
        EXPECT_EQ(std::vector<std::string>{"Main"}, pane->Row("Window").m_Options);
        EXPECT_EQ(1u, pane->m_TemporaryData.size()) << "the window holder lives with the pane";
        EXPECT_EQ("AddValue", pane->Row("Move Step").m_sKind);
        EXPECT_FLOAT_EQ(c.moveStep, pane->Bound<float>("Move Step"));
        EXPECT_FLOAT_EQ(1.0f, pane->Bound<float>("Mouse Sensitivity"));
        EXPECT_EQ(c.labels.back() == "Reset" ? "AddCallback" : "AddVector", pane->Row(c.labels.back()).m_sKind);

        // Both values differ from the defaults of either camera, so finding them after the load
        // proves that they were read from the file.
        pane->Set<float>("Move Step", 0.5f);
        pane->Set<float>("Mouse Sensitivity", 2.5f);
        Run();
        TiXmlDocument document;
        SaveAndLoad(document);
        EXPECT_EQ(c.keys, SavedKeys(document, c.type));
        EXPECT_EQ("Main", SavedWindowName(document, c.type));
        std::unique_ptr<UlvoTest::RecordingInstrumenter> loadedPane = PaneOf(*FilterOfType(c.type));
        EXPECT_FLOAT_EQ(0.5f, loadedPane->Bound<float>("Move Step"));
        EXPECT_FLOAT_EQ(2.5f, loadedPane->Bound<float>("Mouse Sensitivity"));
    }
}

// Save, load and run: the loaded camera follows the window of the stored name, listed once, and
// keeps its pose; a name that finds no window leaves it working without input.
TEST_F(Cameras, ALoadedCameraFindsItsWindowByName)
{
    RenderWindow* left = AddWindow(L"Left");
    RenderWindow* right = AddWindow(L"Right");
    for (const char* type : {FirstPerson, Trackball})
    {
        SCOPED_TRACE(type);
        m_pBlueprint = NewBlueprint();
        Staged staged = Stage(type, right);
        Drag(right, 0, 0, 10, 0);
        Run();
        const std::vector<float> turned = SavedState(type, "qCameraOrientation", 4);
        staged = Staged(); // the blueprint alone holds the camera, which goes with it

        TiXmlDocument document;
        SaveAndLoad(document);
        ExpectNotListed(left);
        // One entry, not two: the camera from before the load has left the window and the loaded
        // one has joined it.
        ExpectListedOnce(right);
        auto probe = LoadedProbeOn<MatrixProbe>(*FilterOfType(type), "Matrix");
        EXPECT_TRUE(RunAndSee(*probe).m_bValid) << "the first run after loading";
        EXPECT_EQ(turned, SavedState(type, "qCameraOrientation", 4));
        EXPECT_FALSE(RunAndSee(*probe).m_bValid);
        Drag(right, 0, 0, 0, 5);
        EXPECT_TRUE(RunAndSee(*probe).m_bValid) << "events reach the loaded camera";

        TiXmlDocument unknown;
        // This handle is let go before the load, as the staged ones were, because the counts below
        // hold only once the previous camera has left the window.
        probe.reset();
        SaveAndLoad(unknown, [&](TiXmlDocument& file) {
            SavedUserData(file, type).FirstChildElement("WindowName")->SetAttribute("value", "Nowhere");
        });
        // The left window is the configuration's first, so this also shows that a name without a
        // match does not fall back to the first window.
        ExpectNotListed(left);
        ExpectNotListed(right);
        probe = LoadedProbeOn<MatrixProbe>(*FilterOfType(type), "Matrix");
        EXPECT_TRUE(RunAndSee(*probe).m_bValid);
        KeyDown(right, 'W');
        Mouse(right, &RenderWindowMouseListener::OnMouseWheel, 0, 0, 120);
        EXPECT_FALSE(RunAndSee(*probe).m_bValid) << "no input";
        KeyUp(right, 'W');
    }
}

// However often it is initialised and whichever way its window is chosen, the controller is in
// the window's lists once; choosing another window or none moves it.
TEST_F(Cameras, TheControllerIsListedOnceInTheChosenWindow)
{
    RenderWindow* first = AddWindow(L"First");
    RenderWindow* second = AddWindow(L"Second");
    Staged staged = Stage(FirstPerson, first);
    // Initialising again while a window is held must not register the controller a second time;
    // nor must choosing the same window again.
    staged.camera->Initialize();
    staged.camera->Initialize();
    staged.pane->Choose("Window", IndexOf(first));
    ExpectListedOnce(first);
    ExpectNotListed(second);
    Run();
    KeyDown(first, 'W');
    Run();
    KeyUp(first, 'W');
    // A controller listed twice could take the key twice; the position shows a single step of 0.4.
    EXPECT_NEAR(-0.4f, SavedState(FirstPerson, "vCameraPosition", 3)[2], 1e-6) << "one step, not two";

    staged.pane->Choose("Window", IndexOf(second));
    ExpectNotListed(first);
    ExpectListedOnce(second);
    // S takes the step back, from -0.4 to 0, so the camera kept its position when it changed
    // windows and now obeys the second one.
    KeyDown(second, 'S');
    Run();
    KeyUp(second, 'S');
    EXPECT_NEAR(0.0f, SavedState(FirstPerson, "vCameraPosition", 3)[2], 1e-6);

    // An index outside the list chooses no window.
    staged.pane->Choose("Window", 7);
    ExpectNotListed(first);
    ExpectNotListed(second);
    Run();
    KeyDown(second, 'W');
    EXPECT_FALSE(RunAndSee(*staged.probe).m_bValid);
    KeyUp(second, 'W');
    TiXmlDocument document;
    Save(document);
    EXPECT_EQ("", SavedWindowName(document, FirstPerson));
}

// The window closes, or the camera goes, first: either way nothing is left listed and later
// events reach nothing (a sanitized build of this test catches any use of what went).
TEST_F(Cameras, AClosedWindowOrADestroyedCameraLeavesNothingListed)
{
    for (const char* type : {FirstPerson, Trackball})
    {
        SCOPED_TRACE(type);
        m_pBlueprint = NewBlueprint();
        RenderWindow* window = AddWindow(L"Closing");
        Staged staged = Stage(type, window);
        Run();
        // The window object can still be used after closing, which lets the test look into its
        // lists and fire events at it.
        window->Destroy();
        ExpectNotListed(window);
        KeyDown(window, 'W');
        Drag(window, 0, 0, 9, 9);
        EXPECT_FALSE(RunAndSee(*staged.probe).m_bValid) << "the camera runs on without its window";
        staged.pane.reset();

        RenderWindow* kept = AddWindow(L"Kept");
        staged = Stage(type, kept);
        ExpectListedOnce(kept);
        // The blueprint's hold on the camera ends here and the test's own handles go with the next
        // assignment; only then is the camera destroyed, and it has to take itself off a window
        // that lives on.
        m_pBlueprint->RemoveFilter(staged.camera);
        staged = Staged();
        ExpectNotListed(kept);
        KeyDown(kept, 'W');
        Drag(kept, 0, 0, 9, 9);
        Mouse(kept, &RenderWindowMouseListener::OnMouseWheel, 0, 0, 120);
        // One mouse entry and one keyboard entry: leaving sets an entry to null and does not
        // shorten the list, so whoever walks these lists must skip nulls.
        EXPECT_EQ(2u, kept->GetMouseListeners().size() + kept->GetKeyboardListeners().size())
            << "the emptied entries stay";
    }
}

// A zero orientation read from a file turns nothing: the first-person view is the translation.
TEST_F(Cameras, AZeroOrientationFromAFileGivesNoRotation)
{
    Stage(FirstPerson, AddWindow(L"Main"));
    TiXmlDocument document;
    SaveAndLoad(document, [](TiXmlDocument& file) {
        TiXmlElement& userData = SavedUserData(file, FirstPerson);
        // Four zeros have no length to divide by, so this checks that the camera treats them as no
        // turn instead of producing NaN. The position (1, 2, 3) then appears negated in the
        // translation, as (-1, -2, -3).
        SetSavedComponents(userData, "qCameraOrientation", {0, 0, 0, 0});
        SetSavedComponents(userData, "vCameraPosition", {1, 2, 3});
    });
    auto probe = LoadedProbeOn<MatrixProbe>(*FilterOfType(FirstPerson), "Matrix");
    const MatrixProbe::Seen& seen = RunAndSee(*probe);
    EXPECT_TRUE(seen.m_bValid);
    ExpectSameMatrix(View({0, 0, 0, 1}, 0, 1, 2, 3), seen.m_Value, "a translation only");
}
} // namespace

// The camera controllers, driven by events fired at a render window: dragging turns, keys
// move and turn, presets, and the view matrix of a pose.
#include "Engine/CameraOperations.h"
#include "Engine/FPCameraController.h"
#include "Engine/FPCameraforUserStudyController.h"
#include "Engine/KeyCodes.h"
#include "support/GraphicsTestDoubles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Quat = Ulvo::QuaternionT<float>;
using Ulvo::Vector3f;
using Ulvo::GFX::RenderWindowKeyboardListener;
using Ulvo::GFX::RenderWindowMouseListener;

// Compares component by component, so q and -q count as different although they stand for the same
// rotation. An expected value must therefore have the sign the controller produces.
void ExpectQuatNear(const Quat& expected, const Quat& actual, float tolerance = 1e-6f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

// Row i of the rotation of a unit quaternion, from the textbook formula in double.
Vector3f Row(const Quat& q, int row)
{
    // Worked out in double and apart from the library's own matrix code, so that an error there
    // cannot cancel itself out in the comparison.
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    // In a view rotation the rows are the camera's axes in world coordinates: row 0 points right,
    // row 1 up and row 2 backwards. Forward is therefore minus row 2, which is why the key tables
    // below give 'W' row 2 with sign -1.
    return Vector3f{{float(r[row][0]), float(r[row][1]), float(r[row][2])}};
}

// A tilted, turned orientation, so that no axis is a coordinate axis.
Quat Tilted()
{
    // The right factor acts first: 20 degrees about x, then 30 about y. With both turns present,
    // multiplying a drag on the wrong side gives a different result and the test notices.
    return Quat::FromAxisAngle(Vector3f{{0, 1, 0}}, 30.0f) * Quat::FromAxisAngle(Vector3f{{1, 0, 0}}, 20.0f);
}

// A window with the controller in both of its lists, as a filter's link puts it there.
class ControllerFixture : public ::testing::Test
{
protected:
    ControllerFixture() : m_Window(m_Log, UlvoTest::MakeDesc(L"Camera")) {}

    // Both pointers usually name the same controller, since a controller listens to mouse and
    // keyboard alike. The window gets plain pointers; the controller stays a member of the
    // fixture.
    void Listen(RenderWindowMouseListener* mouse, RenderWindowKeyboardListener* keyboard)
    {
        m_Window.AddMouseListener(mouse);
        m_Window.AddKeyboardListener(keyboard);
    }
    // Takes the handler as a member pointer, so one helper fires press, move and release through
    // the window's listener list instead of calling the controller directly.
    void Mouse(void (RenderWindowMouseListener::*handler)(const Ulvo::GFX::RenderWindowMouseEvent&), int x, int y)
    {
        m_Window.FireMouseEvent(handler, UlvoTest::MouseEventAt(x, y));
    }
    // Leaves the button down: a test that needs the drag to end fires OnLeftUp itself. The press
    // sets the position from which the move is counted.
    void Drag(int fromX, int fromY, int toX, int toY)
    {
        Mouse(&RenderWindowMouseListener::OnLeftDown, fromX, fromY);
        Mouse(&RenderWindowMouseListener::OnMouseMove, toX, toY);
    }
    void KeyDown(int code) { m_Window.FireKeyEvent(&RenderWindowKeyboardListener::OnKeyDown, UlvoTest::KeyEventOf(code)); }
    void KeyUp(int code) { m_Window.FireKeyEvent(&RenderWindowKeyboardListener::OnKeyUp, UlvoTest::KeyEventOf(code)); }

    // Declared before the window because the window's constructor is given the log, and members
    // are built in the order of their declaration.
    UlvoTest::EventLog m_Log;
    UlvoTest::StubWindow m_Window;
};

class UserStudyControllerTest : public ControllerFixture
{
protected:
    UserStudyControllerTest() : m_Controller(nullptr, &m_State) { Listen(&m_Controller, &m_Controller); }

    // Declared before the controller, whose constructor already writes to the state through the
    // pointer it gets (it clears bCanonical).
    DivededavSceneFilterPack::FPCameraforUserStudyState m_State;
    DivededavSceneFilterPack::FPCameraforUserStudyController m_Controller;
};

class NavigationControllerTest : public ControllerFixture
{
protected:
    NavigationControllerTest() : m_Controller(&m_Pose) { Listen(&m_Controller, &m_Controller); }

    // Must stand before the controller that is given its address, so that it is built first and
    // destroyed last.
    Ulvo::FPCameraPose m_Pose;
    Ulvo::FPCameraController m_Controller;
};

TEST(CameraOperations, ViewMatrixOfAPose)
{
    const Ulvo::Matrix44f moved = Ulvo::GetViewMatrix(Quat(), Vector3f{{1, 2, 3}});
    Ulvo::Matrix44f expected = Ulvo::Matrix44f::Identity();
    // Elements 12 to 14 are the translation: the matrix is stored column by column, so index 12 is
    // row 0 of column 3, the same element as view(0, 3) below.
    expected[12] = -1.0f;
    expected[13] = -2.0f;
    expected[14] = -3.0f;
    EXPECT_EQ(expected, moved);

    // Turned: R(q) times the translation by -p, so the camera's position maps to the origin.
    const Quat q = Tilted();
    const Vector3f p{{0.5f, -1.0f, 2.0f}};
    const Ulvo::Matrix44f view = Ulvo::GetViewMatrix(q, p);
    for (int row = 0; row < 3; ++row)
    {
        const Vector3f r = Row(q, row);
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(r[column], view(row, column), 1e-6f);
        // Row times position plus translation must be zero for each of the three rows: this is the
        // camera's position carried through the matrix to the origin.
        EXPECT_NEAR(0.0f, view(row, 0) * p[0] + view(row, 1) * p[1] + view(row, 2) * p[2] + view(row, 3), 1e-6f);
        EXPECT_EQ(0.0f, view(3, row));
    }
    EXPECT_EQ(1.0f, view(3, 3));
    // A zero orientation (from a hand-edited file) gives finite values: the identity rotation.
    EXPECT_EQ(expected, Ulvo::GetViewMatrix(Quat(0, 0, 0, 0), Vector3f{{1, 2, 3}}));
}

TEST_F(UserStudyControllerTest, ConstructionClearsTheCanonicalFlag)
{
    // Uses a state and controller of its own, because the flag has to be true before the
    // constructor runs and the fixture's controller has already been built.
    DivededavSceneFilterPack::FPCameraforUserStudyState state;
    state.bCanonical = true;
    DivededavSceneFilterPack::FPCameraforUserStudyController controller(nullptr, &state);
    EXPECT_FALSE(state.bCanonical);
    EXPECT_TRUE(controller.m_bChanged);
    EXPECT_FALSE(controller.m_bDragging);
    EXPECT_EQ(0.4f, controller.fMoveStep);
    EXPECT_EQ(1.0f, controller.fMouseSensitivity);
}

TEST_F(UserStudyControllerTest, MouseMoveWithoutButtonChangesNothing)
{
    m_State.qCameraOrientation = Tilted();
    // Construction leaves the flag set, so it has to be cleared before the test can tell whether
    // the move set it.
    m_Controller.m_bChanged = false;
    Mouse(&RenderWindowMouseListener::OnMouseMove, 30, 40);
    EXPECT_EQ(Tilted(), m_State.qCameraOrientation);
    EXPECT_FALSE(m_Controller.m_bChanged);
    // Nor after the button went up again.
    Drag(0, 0, 0, 0);
    Mouse(&RenderWindowMouseListener::OnLeftUp, 0, 0);
    const Quat after = m_State.qCameraOrientation;
    m_Controller.m_bChanged = false;
    Mouse(&RenderWindowMouseListener::OnMouseMove, 50, 60);
    EXPECT_EQ(after, m_State.qCameraOrientation);
    EXPECT_FALSE(m_Controller.m_bChanged);
}

// A pixel turns by 0.09 degrees times the sensitivity. For (-3, 5) at sensitivity 2 that is -3 x
// 0.18 = -0.54 degrees about y and 5 x 0.18 = 0.9 degrees about x. The y turn is multiplied on the
// right of the old orientation, the x turn on the left.
TEST_F(UserStudyControllerTest, DragTurnsOnTheRightHorizontallyAndOnTheLeftVertically)
{
    struct Case
    {
        const char* what;
        int dx, dy;
        float sensitivity;
        Quat left, right;
    };
    const Vector3f xAxis{{1, 0, 0}}, yAxis{{0, 1, 0}};
    const Case cases[] = {
        {"one pixel right", 1, 0, 1.0f, Quat(), Quat::FromAxisAngle(yAxis, 0.09f)},
        {"one pixel down", 0, 1, 1.0f, Quat::FromAxisAngle(xAxis, 0.09f), Quat()},
        {"both, sensitivity 2", -3, 5, 2.0f, Quat::FromAxisAngle(xAxis, 0.9f), Quat::FromAxisAngle(yAxis, -0.54f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_State.qCameraOrientation = Tilted();
        m_Controller.fMouseSensitivity = c.sensitivity;
        m_Controller.m_bChanged = false;
        Drag(10, 10, 10 + c.dx, 10 + c.dy);
        ExpectQuatNear(c.left * Tilted() * c.right, m_State.qCameraOrientation);
        EXPECT_TRUE(m_Controller.m_bChanged);
        // The user-study camera keeps the turn when the button goes up.
        Mouse(&RenderWindowMouseListener::OnLeftUp, 0, 0);
        ExpectQuatNear(c.left * Tilted() * c.right, m_State.qCameraOrientation);
    }

    // The motion counts from the last position: two moves of one pixel turn twice.
    m_State.qCameraOrientation = Quat();
    // The last case left the sensitivity at 2; with 1 again, each pixel is worth 0.09 degrees.
    m_Controller.fMouseSensitivity = 1.0f;
    Drag(0, 0, 1, 0);
    Mouse(&RenderWindowMouseListener::OnMouseMove, 2, 0);
    // Two steps of 0.09 degrees. Counting the second move from the press at 0 instead would add
    // 0.18 to the first 0.09 and give 0.27.
    ExpectQuatNear(Quat::FromAxisAngle(yAxis, 0.18f), m_State.qCameraOrientation);
}

// A letter and its arrow form one direction, so holding both still moves a single step of 0.4. The
// expected position is the start (1, 2, 3) plus sign x 0.4 x the named row of the orientation.
TEST_F(UserStudyControllerTest, KeysMoveOneStepPerPairAlongTheCameraAxes)
{
    struct Case
    {
        const char* what;
        std::vector<int> keys;
        int row;
        float sign;
    };
    const Case cases[] = {
        {"W", {'W'}, 2, -1.0f},
        {"W with the up arrow", {'W', Ulvo::EngineKey::Up}, 2, -1.0f},
        {"down arrow", {Ulvo::EngineKey::Down}, 2, 1.0f},
        {"A", {'A'}, 0, -1.0f},
        {"right arrow and D", {Ulvo::EngineKey::Right, 'D'}, 0, 1.0f},
        {"page up", {Ulvo::EngineKey::PageUp}, 1, 1.0f},
        {"F", {'F'}, 1, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_State.qCameraOrientation = Tilted();
        m_State.vCameraPosition = Vector3f{{1, 2, 3}};
        for (int key : c.keys)
            KeyDown(key);
        // The key presses have set the flag themselves; clearing it here makes the check below
        // speak for UpdatePosition alone.
        m_Controller.m_bChanged = false;
        m_Controller.UpdatePosition();
        EXPECT_TRUE(m_Controller.m_bChanged);
        const Vector3f axis = Row(Tilted(), c.row);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR((i + 1) + c.sign * 0.4f * axis[i], m_State.vCameraPosition[i], 1e-6f);
        for (int key : c.keys)
            KeyUp(key);
    }

    // Opposite keys cancel; no key moves nothing and leaves the flag.
    m_State.vCameraPosition = Vector3f{{1, 2, 3}};
    // Both directions are held, so the steps -0.4 and +0.4 along the same row add up to nothing.
    KeyDown('W');
    KeyDown('S');
    m_Controller.UpdatePosition();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(i + 1.0f, m_State.vCameraPosition[i], 1e-6f);
    KeyUp('W');
    KeyUp('S');
    // The two releases set the flag as well, so it is cleared once more before the run with no key
    // held.
    m_Controller.m_bChanged = false;
    m_Controller.UpdatePosition();
    EXPECT_FALSE(m_Controller.m_bChanged);
}

TEST_F(UserStudyControllerTest, AnyKeySetsTheChangedFlagAndTTogglesCanonical)
{
    // 'Q' is converted to int because the braces need one common type. 0 and 191 are the ends of
    // the key table; neither they nor 'Q' toggle the canonical flag, as the check after the loop
    // shows.
    for (int key : {int('Q'), 191, 0})
    {
        m_Controller.m_bChanged = false;
        KeyDown(key);
        EXPECT_TRUE(m_Controller.m_bChanged);
        m_Controller.m_bChanged = false;
        KeyUp(key);
        EXPECT_TRUE(m_Controller.m_bChanged);
    }
    EXPECT_FALSE(m_State.bCanonical);
    // The toggle runs on each key press during which 'T' is held, whichever key is pressed: false
    // to true on 'T', to false on the repeat, to true on 'X'. Once 'T' is up, 'X' leaves it true.
    KeyDown('T');
    EXPECT_TRUE(m_State.bCanonical);
    KeyDown('T'); // a repeat
    EXPECT_FALSE(m_State.bCanonical);
    KeyDown('X'); // another key while 'T' is held
    EXPECT_TRUE(m_State.bCanonical);
    KeyUp('T');
    KeyDown('X');
    EXPECT_TRUE(m_State.bCanonical);
}

TEST_F(UserStudyControllerTest, ResetAndViewMatrix)
{
    m_Controller.Reset();
    EXPECT_EQ(Quat(-0.632226f, 0.00118549f, 0.00101888f, -0.776641f), m_State.qCameraOrientation);
    EXPECT_EQ((Vector3f{{0.0936822f, 0.168726f, 0.00633567f}}), m_State.vCameraPosition);
    // The controller's matrix has to equal the shared function's result for the same pose, so the
    // two cannot drift apart.
    EXPECT_EQ(Ulvo::GetViewMatrix(m_State.qCameraOrientation, m_State.vCameraPosition), m_Controller.GetViewMatrix());
}

TEST_F(NavigationControllerTest, StartsAsSpecifiedAndPresets)
{
    EXPECT_TRUE(m_Controller.m_bChanged);
    EXPECT_EQ(0.0004f, m_Controller.fMoveStep);
    EXPECT_EQ(1.0f, m_Controller.fMouseSensitivity);
    struct Case
    {
        int path;
        Quat orientation;
        Vector3f position;
    };
    // Paths 0 and 1 have presets of their own; 2 and other numbers, here 5 and -1, end at the same
    // third preset.
    const Case cases[] = {
        {0, Quat(0, -0.694659f, 0, 0.719339f), Vector3f{{0.194389f, 0.004f, 0.157005f}}},
        {1, Quat(0, -0.961262f, 0, 0.275636f), Vector3f{{0.0474577f, 0.00191667f, -0.258868f}}},
        {2, Quat(0, -0.99863f, 0, 0.0523357f), Vector3f{{-0.0249351f, 0.0118125f, -0.00684311f}}},
        {5, Quat(0, -0.99863f, 0, 0.0523357f), Vector3f{{-0.0249351f, 0.0118125f, -0.00684311f}}},
        {-1, Quat(0, -0.99863f, 0, 0.0523357f), Vector3f{{-0.0249351f, 0.0118125f, -0.00684311f}}},
    };
    for (const Case& c : cases)
    {
        // Starting from another orientation each time proves that ResetToPath writes the pose,
        // even where two neighbouring cases expect the same preset.
        m_Pose.qCameraOrientation = Tilted();
        m_Controller.ResetToPath(c.path);
        EXPECT_EQ(c.orientation, m_Pose.qCameraOrientation) << c.path;
        // The reference has to follow the preset too: releasing the mouse returns the camera to
        // it, which would otherwise undo the preset after the first drag.
        EXPECT_EQ(c.orientation, m_Pose.qReferenceOrientation) << c.path;
        EXPECT_EQ(c.position, m_Pose.vCameraPosition) << c.path;
    }
}

TEST_F(NavigationControllerTest, DragTurnsAndReleaseReturnsToTheReference)
{
    m_Pose.qReferenceOrientation = Tilted();
    m_Pose.qCameraOrientation = Tilted();
    Drag(5, 5, 25, 5);
    // 20 pixels to the right at 0.09 degrees each make 1.8 degrees about y; the vertical motion is
    // zero, so there is no factor on the left.
    ExpectQuatNear(Tilted() * Quat::FromAxisAngle(Vector3f{{0, 1, 0}}, 1.8f), m_Pose.qCameraOrientation);
    EXPECT_EQ(Tilted(), m_Pose.qReferenceOrientation);
    Mouse(&RenderWindowMouseListener::OnLeftUp, 25, 5);
    // Compared without a tolerance: the release puts the reference itself back rather than turning
    // by the opposite angle, which would leave rounding errors.
    EXPECT_EQ(Tilted(), m_Pose.qCameraOrientation);
    EXPECT_FALSE(m_Controller.m_bDragging);
}

TEST_F(NavigationControllerTest, WalkingFollowsTheReferenceAndClimbingTheCurrentOrientation)
{
    m_Pose.qReferenceOrientation = Quat();
    Drag(0, 0, 0, 500); // look down steeply; walking still follows the reference
    // Taken while the button is still down. 500 pixels make 45 degrees; a release here would
    // return the camera to the reference and the two orientations could no longer be told apart.
    const Quat looking = m_Pose.qCameraOrientation;
    struct Case
    {
        int key;
        // The orientation whose row gives the direction: the reference for walking, the dragged
        // one for climbing with 'R' and 'F'.
        Quat axisOf;
        int row;
        float sign;
    };
    const Case cases[] = {
        {'W', Quat(), 2, -1.0f},
        {Ulvo::EngineKey::Up, Quat(), 2, -1.0f},
        {'S', Quat(), 2, 1.0f},
        {'R', looking, 1, 1.0f},
        {'F', looking, 1, -1.0f},
    };
    for (const Case& c : cases)
    {
        // Starting at the origin makes the position equal to the step itself, which matters with a
        // step as small as 0.0004 and a tolerance of 1e-7.
        m_Pose.vCameraPosition = Vector3f{{0, 0, 0}};
        KeyDown(c.key);
        m_Controller.m_bChanged = false;
        m_Controller.UpdateFromKeys();
        KeyUp(c.key);
        EXPECT_TRUE(m_Controller.m_bChanged) << c.key;
        const Vector3f axis = Row(c.axisOf, c.row);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.sign * 0.0004f * axis[i], m_Pose.vCameraPosition[i], 1e-7f) << c.key;
    }
    // Page up and down move nothing in this controller.
    KeyDown(Ulvo::EngineKey::PageUp);
    m_Controller.m_bChanged = false;
    m_Controller.UpdateFromKeys();
    EXPECT_FALSE(m_Controller.m_bChanged);
}

TEST_F(NavigationControllerTest, HoldingATurnsHalfRoundInNinetyRuns)
{
    KeyDown('A');
    for (int run = 0; run < 90; ++run)
        m_Controller.UpdateFromKeys();
    // Two degrees to the left per run: the camera now looks along +z, its right axis is -x.
    const Ulvo::Matrix44f turned = m_Pose.qCameraOrientation.ToMatrix();
    // Half a turn about y: x and z change sign, y stays. The tolerance of 1e-4 leaves room for the
    // rounding of 90 multiplied turns.
    const float expected[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(expected[row][column], turned(row, column), 1e-4f);
    // Turning by key moves the reference along with the camera, so a later mouse release does not
    // throw the turn away.
    EXPECT_EQ(m_Pose.qCameraOrientation, m_Pose.qReferenceOrientation);

    // Right turns back.
    KeyUp('A');
    KeyDown(Ulvo::EngineKey::Right);
    for (int run = 0; run < 90; ++run)
        m_Controller.UpdateFromKeys();
    // Compared as a quaternion, this also tells turning back from turning on: another half turn to
    // the left would complete the circle and end at w = -1 instead of 1.
    ExpectQuatNear(Quat(), m_Pose.qCameraOrientation, 1e-4f);
}
} // namespace

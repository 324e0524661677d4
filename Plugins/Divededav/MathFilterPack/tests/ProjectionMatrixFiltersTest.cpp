// The projections and the view matrix: their values against hand-worked ones, the properties
// every projection and view must have over random inputs, inputs that describe no projection,
// when they flag their output, and what a blueprint file keeps of them.
#include "support/MatrixFilterTestSupport.h"

#include <cmath>
#include <random>

namespace
{
using namespace MathFilterPackTest;
using Ulvo::Matrix44f;
using UlvoTest::Element;
using UlvoTest::ExpectMatrix;

using ProjectionMatrixFiltersTest = MatrixFilterTest;

const char* const kPerspective = "Matrix44f.Perspective";
const char* const kPerspective2 = "Matrix44f.Perspective2";
const char* const kOrtho = "Matrix44f.Ortho";
const char* const kLookAt = "Matrix44f.LookAt";

// The clip-space depth over w of the eye-space point (0, 0, z), in double.
double DepthOf(const Matrix44f& m, double z)
{
    return (m[10] * z + m[14]) / (m[11] * z + m[15]);
}

// scale * coordinate + offset, the orthographic map of one axis, against the expected end of the
// cube, within the float rounding of its terms.
void ExpectMapsTo(double expected, float scale, float coordinate, float offset)
{
    const double term = double(scale) * coordinate;
    EXPECT_NEAR(expected, term + offset, 1e-6 * (std::fabs(term) + std::fabs(offset)));
}

TEST_F(ProjectionMatrixFiltersTest, ProjectionsGiveTheirHandWorkedValues)
{
    // f and n as the filters see them (a float's double value) where the rounding shows.
    const double far = -1.0001f;
    const struct
    {
        const char* what;
        const char* filter;
        std::vector<Setting> inputs; // the other inputs left open
        std::vector<Element> expected; // every other element 0
        double relative;
    } cases[] = {
        {"unconnected", kPerspective, {}, {{0, 1.8106602}, {5, 2.4142137}, {10, -1.00002}, {11, -1}, {14, -0.0200002}}, 1e-6},
        {"90 degrees, square, near 1, far 3", kPerspective, {{"Field of View X", 90.0f}, {"Aspect Ratio", 1.0f}, {"Near", 1.0f}, {"Far", 3.0f}}, {{0, 1}, {5, 1}, {10, -2}, {11, -1}, {14, -3}}, 0.0},
        {"near 0 means 0.1", kPerspective, {{"Field of View X", 90.0f}, {"Aspect Ratio", 1.0f}, {"Near", 0.0f}, {"Far", 3.0f}}, {{0, 1}, {5, 1}, {10, -3.1 / 2.9}, {11, -1}, {14, -0.6 / 2.9}}, 1e-6},
        {"near -0 means 0.1", kPerspective, {{"Field of View X", 90.0f}, {"Aspect Ratio", 1.0f}, {"Near", -0.0f}, {"Far", 3.0f}}, {{0, 1}, {5, 1}, {10, -3.1 / 2.9}, {11, -1}, {14, -0.6 / 2.9}}, 1e-6},
        {"near below the epsilon means 0.1", kPerspective, {{"Field of View X", 90.0f}, {"Aspect Ratio", 1.0f}, {"Near", 1e-37f}, {"Far", 3.0f}}, {{0, 1}, {5, 1}, {10, -3.1 / 2.9}, {11, -1}, {14, -0.6 / 2.9}}, 1e-6},
        {"near -0.5 is used as it is", kPerspective, {{"Field of View X", 90.0f}, {"Aspect Ratio", 1.0f}, {"Near", -0.5f}, {"Far", 3.0f}}, {{0, 1}, {5, 1}, {10, -2.5 / 3.5}, {11, -1}, {14, 3.0 / 3.5}}, 1e-6},
        {"far -1 puts the far plane at infinity", kPerspective, {{"Far", -1.0f}}, {{0, 1.8106602}, {5, 2.4142137}, {10, -0.999}, {11, -1}, {14, -1.998 * 0.01}}, 1e-6},
        {"far -1.0001 is an ordinary far plane", kPerspective, {{"Field of View X", 90.0f}, {"Aspect Ratio", 1.0f}, {"Near", 1.0f}, {"Far", -1.0001f}}, {{0, 1}, {5, 1}, {10, -(far + 1) / (far - 1)}, {11, -1}, {14, -2 * far / (far - 1)}}, 1e-6},
        {"unconnected", kPerspective2, {}, {{0, 2.4142137}, {5, 2.4142137}, {10, -1.00002}, {11, -1}, {14, -0.0200002}}, 1e-6},
        // The horizontal angle spans left to right, the vertical one bottom to top.
        {"vertical 90, horizontal 60", kPerspective2, {{"Vertical Field of View", 90.0f}, {"Horizontal Field of View", 60.0f}}, {{0, 1.7320508}, {5, 1}, {10, -1.00002}, {11, -1}, {14, -0.0200002}}, 1e-6},
        {"vertical 30, horizontal 90, near 1, far 3", kPerspective2, {{"Vertical Field of View", 30.0f}, {"Horizontal Field of View", 90.0f}, {"Near", 1.0f}, {"Far", 3.0f}}, {{0, 1}, {5, 1 / std::tan(M_PI / 12)}, {10, -2}, {11, -1}, {14, -3}}, 1e-6},
        {"near 0 means 0.1", kPerspective2, {{"Vertical Field of View", 90.0f}, {"Horizontal Field of View", 90.0f}, {"Near", 0.0f}, {"Far", 3.0f}}, {{0, 1}, {5, 1}, {10, -3.1 / 2.9}, {11, -1}, {14, -0.6 / 2.9}}, 1e-6},
        {"near -0.5 is used as it is", kPerspective2, {{"Vertical Field of View", 90.0f}, {"Horizontal Field of View", 90.0f}, {"Near", -0.5f}, {"Far", 3.0f}}, {{0, 1}, {5, 1}, {10, -2.5 / 3.5}, {11, -1}, {14, 3.0 / 3.5}}, 1e-6},
        {"far -1 puts the far plane at infinity", kPerspective2, {{"Near", 2.0f}, {"Far", -1.0f}}, {{0, 2.4142137}, {5, 2.4142137}, {10, -0.999}, {11, -1}, {14, -1.998 * 2}}, 1e-6},
        {"unconnected", kOrtho, {}, {{0, 1}, {5, 1}, {10, -0.00200002}, {14, -1.00002}, {15, 1}}, 1e-6},
        {"a box from (0, 0, 1) to (4, 2, 3)", kOrtho, {{"Left", 0.0f}, {"Right", 4.0f}, {"Top", 2.0f}, {"Bottom", 0.0f}, {"Near", 1.0f}, {"Far", 3.0f}}, {{0, 0.5}, {5, 1}, {10, -1}, {12, -1}, {13, -1}, {14, -2}, {15, 1}}, 0.0},
        {"near 0 means 0.1", kOrtho, {{"Near", 0.0f}, {"Far", 3.0f}}, {{0, 1}, {5, 1}, {10, -2 / 2.9}, {14, -3.1 / 2.9}, {15, 1}}, 1e-6},
        {"near -0.5 is used as it is", kOrtho, {{"Near", -0.5f}, {"Far", 3.0f}}, {{0, 1}, {5, 1}, {10, -2 / 3.5}, {14, -2.5 / 3.5}, {15, 1}}, 1e-6},
        {"far -1 is an ordinary far plane", kOrtho, {{"Far", -1.0f}}, {{0, 1}, {5, 1}, {10, 2 / 1.01}, {14, -0.99 / 1.01}, {15, 1}}, 1e-6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.filter) + ", " + c.what);
        WireFor(c.filter, c.inputs);
        Apply(c.inputs);
        Run();
        ExpectMatrix(Matrix44Out(), c.expected, c.relative, c.what);
    }
}

TEST_F(ProjectionMatrixFiltersTest, ALookAtWithItsDefaultsLooksFromBehindAlongPlusZ)
{
    WireFor(kLookAt, {});
    Run();
    EXPECT_TRUE(Delivered().m_bValid);
    ExpectMatrix(Matrix44Out(), {{0, -1}, {5, 1}, {10, -1}, {14, -2}, {15, 1}}, 0.0, "defaults");
}

// Over seeded random inputs that describe a projection: the near plane maps to depth -1 and the
// far plane to +1, and an orthographic box's corners to the corners of the cube.
TEST_F(ProjectionMatrixFiltersTest, ProjectionsMapNearToMinusOneAndFarToPlusOne)
{
    std::mt19937 random(46);
    std::uniform_real_distribution<float> angle(10.0f, 150.0f), aspect(0.3f, 3.0f), near(0.05f, 5.0f),
        depth(0.5f, 500.0f), plane(-20.0f, 20.0f), extent(0.1f, 30.0f);
    for (int i = 0; i < 40; ++i)
    {
        const float n = near(random);
        const float f = n + depth(random);
        SCOPED_TRACE("near " + std::to_string(n) + ", far " + std::to_string(f));

        WireFor(kPerspective, {{"Field of View X", 0.0f}, {"Aspect Ratio", 0.0f}, {"Near", 0.0f}, {"Far", 0.0f}});
        Apply({{"Field of View X", angle(random)}, {"Aspect Ratio", aspect(random)}, {"Near", n}, {"Far", f}});
        Run();
        EXPECT_NEAR(-1.0, DepthOf(Matrix44Out(), -n), 1e-5);
        EXPECT_NEAR(1.0, DepthOf(Matrix44Out(), -f), 1e-5);

        WireFor(kPerspective2, {{"Vertical Field of View", 0.0f}, {"Horizontal Field of View", 0.0f}, {"Near", 0.0f}, {"Far", 0.0f}});
        Apply({{"Vertical Field of View", angle(random)}, {"Horizontal Field of View", angle(random)}, {"Near", n}, {"Far", f}});
        Run();
        EXPECT_NEAR(-1.0, DepthOf(Matrix44Out(), -n), 1e-5);
        EXPECT_NEAR(1.0, DepthOf(Matrix44Out(), -f), 1e-5);

        const float l = plane(random), b = plane(random), on = plane(random);
        const float r = l + extent(random), t = b + extent(random), of = on + extent(random);
        WireFor(kOrtho, {{"Left", 0.0f}, {"Right", 0.0f}, {"Top", 0.0f}, {"Bottom", 0.0f}, {"Near", 0.0f}, {"Far", 0.0f}});
        Apply({{"Left", l}, {"Right", r}, {"Top", t}, {"Bottom", b}, {"Near", on}, {"Far", of}});
        Run();
        const Matrix44f m = Matrix44Out();
        ExpectMapsTo(-1.0, m[10], -on, m[14]);
        ExpectMapsTo(1.0, m[10], -of, m[14]);
        ExpectMapsTo(-1.0, m[0], l, m[12]);
        ExpectMapsTo(1.0, m[0], r, m[12]);
        ExpectMapsTo(-1.0, m[5], b, m[13]);
        ExpectMapsTo(1.0, m[5], t, m[13]);
    }
}

// Over seeded random eyes, targets and up directions: the rows of the rotation are orthonormal,
// the eye goes to the origin and the target onto the negative z axis at its distance.
TEST_F(ProjectionMatrixFiltersTest, AViewMatrixIsARigidMoveOfTheEyeToTheOrigin)
{
    std::mt19937 random(4646);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    const auto randomVector = [&] { return Vec<float, 3>(coordinate(random), coordinate(random), coordinate(random)); };
    int tried = 0;
    while (tried < 40)
    {
        const Ulvo::Vector3f eye = randomVector(), center = randomVector(), up = randomVector();
        double view[3], across[3];
        for (int i = 0; i < 3; ++i)
            view[i] = double(center[i]) - eye[i];
        across[0] = view[1] * up[2] - view[2] * up[1];
        across[1] = view[2] * up[0] - view[0] * up[2];
        across[2] = view[0] * up[1] - view[1] * up[0];
        const double distance = std::sqrt(view[0] * view[0] + view[1] * view[1] + view[2] * view[2]);
        const double upLength = std::sqrt(double(up[0]) * up[0] + double(up[1]) * up[1] + double(up[2]) * up[2]);
        if (std::sqrt(across[0] * across[0] + across[1] * across[1] + across[2] * across[2]) < 0.1 * distance * upLength)
            continue; // up too close to the view direction to be a fair test
        ++tried;

        WireFor(kLookAt, {});
        Apply({{"Eye", eye}, {"LookAt", center}, {"Up", up}});
        Run();
        const Matrix44f m = Matrix44Out();
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
            {
                const double dot = double(m[a]) * m[b] + double(m[4 + a]) * m[4 + b] + double(m[8 + a]) * m[8 + b];
                EXPECT_NEAR(a == b ? 1.0 : 0.0, dot, 1e-5) << "rows " << a << " and " << b;
            }
        EXPECT_EQ(0.0f, m[3]);
        EXPECT_EQ(0.0f, m[7]);
        EXPECT_EQ(0.0f, m[11]);
        EXPECT_EQ(1.0f, m[15]);
        for (int row = 0; row < 3; ++row)
        {
            const double ofEye = double(m[row]) * eye[0] + double(m[4 + row]) * eye[1] + double(m[8 + row]) * eye[2] + m[12 + row];
            EXPECT_NEAR(0.0, ofEye, 1e-5 * 30) << "row " << row;
            const double ofCenter =
                double(m[row]) * center[0] + double(m[4 + row]) * center[1] + double(m[8 + row]) * center[2] + m[12 + row];
            EXPECT_NEAR(row == 2 ? -distance : 0.0, ofCenter, 1e-5 * 30) << "row " << row;
        }
        // The up direction stays in the upper half of the view.
        EXPECT_GT(double(m[1]) * up[0] + double(m[5]) * up[1] + double(m[9]) * up[2], 0.0);
    }
}

// Each input that describes no projection or view keeps the previous matrix, unflagged, without
// an exception; a good input afterwards computes again.
TEST_F(ProjectionMatrixFiltersTest, InputsThatDescribeNoProjectionKeepThePreviousMatrix)
{
    const std::vector<Setting> perspective = {
        {"Field of View X", 60.0f}, {"Aspect Ratio", 1.5f}, {"Near", 0.5f}, {"Far", 50.0f}};
    const std::vector<Setting> perspective2 = {
        {"Vertical Field of View", 60.0f}, {"Horizontal Field of View", 80.0f}, {"Near", 0.5f}, {"Far", 50.0f}};
    const std::vector<Setting> ortho = {{"Left", -2.0f}, {"Right", 2.0f}, {"Top", 1.0f}, {"Bottom", -1.0f}, {"Near", 0.5f}, {"Far", 50.0f}};
    const std::vector<Setting> lookAt = {
        {"Eye", Vec<float, 3>(0, 0, -2)}, {"LookAt", Vec<float, 3>(0, 0, 0)}, {"Up", Vec<float, 3>(0, 1, 0)}};
    ExpectDegenerateCasesKeepTheMatrix({
        {"aspect 0", kPerspective, perspective, {{"Aspect Ratio", 0.0f}}, {{"Aspect Ratio", 2.0f}}},
        {"aspect -0", kPerspective, perspective, {{"Aspect Ratio", -0.0f}}, {{"Aspect Ratio", 2.0f}}},
        {"field of view 0", kPerspective, perspective, {{"Field of View X", 0.0f}}, {{"Field of View X", 75.0f}}},
        {"near equals far", kPerspective, perspective, {{"Near", 1.0f}, {"Far", 1.0f}}, {{"Far", 10.0f}}},
        {"infinite field of view", kPerspective, perspective, {{"Field of View X", kInfinity}}, {{"Field of View X", 75.0f}}},
        {"aspect NaN", kPerspective, perspective, {{"Aspect Ratio", kNaN}}, {{"Aspect Ratio", 2.0f}}},
        {"far NaN", kPerspective, perspective, {{"Far", kNaN}}, {{"Far", 10.0f}}},
        {"near infinite", kPerspective, perspective, {{"Near", kInfinity}}, {{"Near", 1.0f}}},
        {"vertical 0", kPerspective2, perspective2, {{"Vertical Field of View", 0.0f}}, {{"Vertical Field of View", 30.0f}}},
        {"horizontal 0", kPerspective2, perspective2, {{"Horizontal Field of View", 0.0f}}, {{"Horizontal Field of View", 30.0f}}},
        {"near equals far", kPerspective2, perspective2, {{"Near", 2.0f}, {"Far", 2.0f}}, {{"Far", 20.0f}}},
        {"horizontal NaN", kPerspective2, perspective2, {{"Horizontal Field of View", kNaN}}, {{"Horizontal Field of View", 30.0f}}},
        {"left equals right", kOrtho, ortho, {{"Left", 2.0f}}, {{"Left", 0.0f}}},
        {"top equals bottom", kOrtho, ortho, {{"Top", 0.5f}, {"Bottom", 0.5f}}, {{"Top", 3.0f}}},
        {"near equals far", kOrtho, ortho, {{"Near", 1.0f}, {"Far", 1.0f}}, {{"Far", 3.0f}}},
        {"left infinite", kOrtho, ortho, {{"Left", -kInfinity}}, {{"Left", -3.0f}}},
        {"bottom NaN", kOrtho, ortho, {{"Bottom", kNaN}}, {{"Bottom", -3.0f}}},
        {"eye on the target", kLookAt, lookAt, {{"Eye", Vec<float, 3>(0, 0, 0)}}, {{"Eye", Vec<float, 3>(1, 1, 1)}}},
        {"up along the view", kLookAt, lookAt, {{"Up", Vec<float, 3>(0, 0, 3)}}, {{"Up", Vec<float, 3>(1, 0, 0)}}},
        {"up against the view", kLookAt, lookAt, {{"Up", Vec<float, 3>(0, 0, -1)}}, {{"Up", Vec<float, 3>(1, 0, 0)}}},
        {"up zero", kLookAt, lookAt, {{"Up", Vec<float, 3>(0, 0, 0)}}, {{"Up", Vec<float, 3>(1, 0, 0)}}},
        {"eye NaN", kLookAt, lookAt, {{"Eye", Vec<float, 3>(kNaN, 0, 0)}}, {{"Eye", Vec<float, 3>(1, 1, 1)}}},
        {"target infinite", kLookAt, lookAt, {{"LookAt", Vec<float, 3>(0, kInfinity, 0)}}, {{"LookAt", Vec<float, 3>(1, 0, 0)}}},
    });
}

// Unconnected, a projection holds its default from the start and never flags it; connected, it
// computes in the runs in which a port is valid, reading every input that carries a value.
TEST_F(ProjectionMatrixFiltersTest, AProjectionComputesOnlyInRunsWithAValidPort)
{
    for (const char* filter : {kPerspective, kPerspective2, kOrtho})
    {
        SCOPED_TRACE(filter);
        WireFor(filter, {});
        Run();
        const Seen first = Delivered();
        EXPECT_FALSE(first.m_bValid);
        EXPECT_NE(Value(Matrix44f::Identity()), first.m_Value) << "computed when made";
        for (int run = 0; run < 2; ++run)
        {
            Run();
            EXPECT_FALSE(Delivered().m_bValid);
            EXPECT_EQ(first.m_pData, Delivered().m_pData);
            EXPECT_EQ(first.m_Value, Delivered().m_Value);
        }
    }

    // Near 1 and far 3, flagged; then far 5 unflagged is not read; then a valid near reads it.
    WireFor(kPerspective, {{"Near", 1.0f}, {"Far", 3.0f}});
    Apply({{"Near", 1.0f}, {"Far", 3.0f}});
    Run();
    EXPECT_TRUE(Delivered().m_bValid);
    EXPECT_FLOAT_EQ(-2.0f, Matrix44Out()[10]);
    Feed("Near", 1.0f, false);
    Feed("Far", 5.0f, false);
    Run();
    EXPECT_FALSE(Delivered().m_bValid);
    EXPECT_FLOAT_EQ(-2.0f, Matrix44Out()[10]);
    Feed("Near", 1.0f, true);
    Run();
    EXPECT_TRUE(Delivered().m_bValid);
    EXPECT_FLOAT_EQ(-6.0f / 4.0f, Matrix44Out()[10]);
    Feed("Near", 1.0f, false);
    Run();
    EXPECT_FALSE(Delivered().m_bValid);

    // A connected input without data leaves its default in force.
    WireFor(kPerspective, {{"Field of View X", 0.0f}, {"Near", 0.0f}, {"Far", 0.0f}});
    FeedNothing("Field of View X");
    Apply({{"Near", 1.0f}, {"Far", 3.0f}});
    Run();
    EXPECT_TRUE(Delivered().m_bValid);
    EXPECT_NEAR(2.4142137, Matrix44Out()[5], 1e-6) << "45 degrees";
}

// The view is computed in the first run and after each pane edit, flagged then only.
TEST_F(ProjectionMatrixFiltersTest, AViewMatrixComputesInItsFirstRunAndAfterEachEdit)
{
    WireFor(kLookAt, {});
    Run();
    EXPECT_TRUE(Delivered().m_bValid);
    Run();
    EXPECT_FALSE(Delivered().m_bValid);
    EXPECT_EQ(-2.0f, Matrix44Out()[14]);

    UlvoTest::RecordingInstrumenter& pane = Pane();
    pane.Set("Eye", Vec<float, 3>(0, 0, -5));
    pane.Set("LookAt", Vec<float, 3>(0, 0, 1));
    Run();
    EXPECT_TRUE(Delivered().m_bValid);
    EXPECT_EQ(-5.0f, Matrix44Out()[14]);
    Run();
    EXPECT_FALSE(Delivered().m_bValid);
}

// Saved and loaded, the view keeps its vectors and delivers the same matrix, flagged, in its first
// run; the projections keep only their edges and compute again when loaded.
TEST_F(ProjectionMatrixFiltersTest, ABlueprintFileKeepsTheViewVectorsAndTheEdges)
{
    WireFor(kLookAt, {});
    Apply({{"Eye", Vec<float, 3>(1, 2, 3)}, {"LookAt", Vec<float, 3>(-1, 0.5, 2)}, {"Up", Vec<float, 3>(0, 0, 1)}});
    Run();
    const Matrix44f before = Matrix44Out();
    TiXmlDocument document;
    SaveAndReload(document);
    Run();
    EXPECT_TRUE(Delivered().m_bValid);
    EXPECT_EQ(before, Matrix44Out());
    UlvoTest::RecordingInstrumenter& pane = Pane();
    EXPECT_EQ((Vec<float, 3>(1, 2, 3)), pane.Bound<Ulvo::Vector3f>("Eye"));
    EXPECT_EQ((Vec<float, 3>(-1, 0.5, 2)), pane.Bound<Ulvo::Vector3f>("LookAt"));
    EXPECT_EQ((Vec<float, 3>(0, 0, 1)), pane.Bound<Ulvo::Vector3f>("Up"));

    // A loaded projection computes its default when loaded and flags it never while unconnected.
    WireFor(kOrtho, {});
    Run();
    const Matrix44f ortho = Matrix44Out();
    TiXmlDocument orthoDocument;
    SaveAndReload(orthoDocument);
    Run();
    EXPECT_FALSE(Delivered().m_bValid);
    EXPECT_EQ(ortho, Matrix44Out());
    EXPECT_NE(Matrix44f::Identity(), ortho);

    // Connected, it reads its input in the first run after loading, whose restored edge is flagged.
    WireFor(kPerspective, {{"Near", 1.0f}});
    Feed("Near", 1.0f, false);
    TiXmlDocument perspectiveDocument;
    SaveAndReload(perspectiveDocument);
    Run();
    EXPECT_TRUE(Delivered().m_bValid);
    EXPECT_NEAR(-1001.0 / 999.0, Matrix44Out()[10], 1e-6);
    Run();
    EXPECT_FALSE(Delivered().m_bValid);
}

// The keys each filter stores, in order, and the pane each shows.
TEST_F(ProjectionMatrixFiltersTest, KeysAndPanesAreTheirOwn)
{
    const struct
    {
        const char* filter;
        std::vector<std::string> keys;
        std::vector<std::string> pane;
    } cases[] = {
        {kPerspective, {"hFOV", "hAspectRatio", "hNear", "hFar", "hMatrixOut"}, {}},
        {kPerspective2, {"hFOV_H", "hFOV_V", "hNear", "hFar", "hMatrixOut"}, {}},
        {kOrtho, {"hLeft", "hRight", "hTop", "hBottom", "hNear", "hFar", "hMatrixOut"}, {}},
        {kLookAt, {"hMatrixOut", "vEye", "vCenter", "vUp"}, {"Eye", "LookAt", "Up"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filter);
        WireFor(c.filter, {});
        UlvoTest::RecordingInstrumenter& pane = Pane();
        EXPECT_EQ(c.pane, pane.Labels());
        for (const std::string& label : c.pane)
        {
            EXPECT_EQ("AddVector", pane.Row(label).m_sKind);
            EXPECT_EQ(std::type_index(typeid(Ulvo::Vector3f)), pane.Row(label).m_BoundType);
        }
        TiXmlDocument document;
        SaveAndReload(document);
        EXPECT_EQ(c.keys, SavedKeys(document, c.filter));
    }

    // Perspective2's handles: "hFOV_H" keeps the horizontal port although the vertical one is
    // made first.
    WireFor(kPerspective2, {{"Horizontal Field of View", 0.0f}});
    TiXmlDocument document;
    SaveAndReload(document);
    Apply({{"Horizontal Field of View", 60.0f}});
    Run();
    EXPECT_NEAR(1.7320508, Matrix44Out()[0], 1e-6);
    EXPECT_NEAR(2.4142137, Matrix44Out()[5], 1e-6);
}
} // namespace

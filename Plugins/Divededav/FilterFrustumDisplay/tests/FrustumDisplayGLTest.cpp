// The frustum display on the real driver (a compatibility-profile context): the outline of the
// layers seen by an observer behind the camera whose frustum it is, read back against the CPU's
// projection; the lit mesh and its uniforms; the fixed-function and depth state it puts back;
// plane lists and matrices that throw before anything is drawn; its GL objects' lifetime and a
// blueprint round trip.
#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"
#include "Plugins/Divededav/common/tests/support/LayeredDrawingTestSupport.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace LayeredDrawingTest;
using Ulvo::Matrix44f;
using Ulvo::GFX::LightSource;

// Width and height of the square targets in pixels. The row stride in ColourAt and the scale in
// Window both rest on it.
constexpr int Size = 32;

// Layer i spans (-X[i], -Y[i]) to (X[i], Y[i]) at z = -Z[i] in the pre-view camera's eye space.
const Planes ThreeLayers = {{0.5f, 1, 2}, {0.4f, 0.75f, 1.5f}, {0, 0, 0}, {0.5f, 2, 4}};

// The pre-view camera: turned a quarter about y and moved; the observer stands 5 units behind it.
const Matrix44f PreView =
    FromRows({{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}}}) * Translation(-1, -0.5f, -2);
// Going from the pre-view eye space to the observer's leaves only the 5-unit step, so the layers
// at z = -0.5, -2 and -4 lie 5.5, 7 and 9 units in front of the observer.
const Matrix44f ObserverView = Translation(0, 0, -5) * PreView;
// Near 1 and far 20 enclose those distances, and a window 0.5 wide at near 1 scales x and y by 4.
// The widest corner, (2, 1.5) at distance 9, reaches 4 * 2 / 9 = 0.89, so the whole outline stays
// inside the picture.
const Matrix44f ObserverProjection = Frustum(-0.25f, 0.25f, -0.25f, 0.25f, 1, 20);

using Segment = std::array<Vec3d, 2>;

// The segments the display draws, in the pre-view camera's eye space, by kind.
std::vector<Segment> FrustumSegments(const Planes& p, bool fromEye, bool cornerEdges, bool rectangles)
{
    // Corners run counter-clockwise from (-x, -y): c = 0, 1, 2, 3 gives (-,-), (+,-), (+,+),
    // (-,+). Neighbouring numbers therefore share an edge. The list holds positive depths, so z is
    // negated for an eye that looks down -z.
    auto corner = [&p](size_t i, int c) {
        const double sx = (c == 0 || c == 3) ? -1 : 1;
        const double sy = c < 2 ? -1 : 1;
        return Vec3d{sx * p.x[i], sy * p.y[i], -double(p.z[i])};
    };
    std::vector<Segment> segments;
    for (int c = 0; c < 4; ++c)
    {
        // The lines from the eye end at the second layer's corners, not the first's; the edges
        // below carry on from there to the third layer.
        if (fromEye)
            segments.push_back({Vec3d{0, 0, 0}, corner(1, c)});
        if (cornerEdges)
            segments.push_back({corner(1, c), corner(2, c)});
    }
    // The modulo closes each rectangle, joining corner 3 to corner 0. With all three kinds
    // switched on the result has 4 + 4 + 12 = 20 segments.
    if (rectangles)
        for (size_t i = 0; i < 3; ++i)
            for (int c = 0; c < 4; ++c)
                segments.push_back({corner(i, c), corner(i, (c + 1) % 4)});
    return segments;
}

// Where the observer sees a point of the pre-view eye space, in window coordinates: the
// observer's view times the inverse pre-view matrix is the step 5 units back.
std::array<double, 2> Window(const Vec3d& point)
{
    // The world never enters here: the pre-view matrix cancels out, so the result does not depend
    // on its turn or offset. A display that used the wrong matrix order would miss these
    // positions.
    const Matrix4d toClip = ToDouble(ObserverProjection) * ToDouble(Translation(0, 0, -5));
    const Vec4d clip = toClip * Vec4d{point[0], point[1], point[2], 1};
    // The perspective divide gives -1 to 1, which is mapped to 0 to Size. The corner (1, 0.75, -2)
    // has w = 7, so x is 4 / 7 = 0.571 and lands at 1.571 * 16 = 25.1.
    return {(clip[0] / clip[3] + 1) * 0.5 * Size, (clip[1] / clip[3] + 1) * 0.5 * Size};
}

// Distance from q to the nearest point of the segment a-b, in pixels. A straight segment in front
// of the observer stays straight in the window, so its two projected ends are enough.
double DistanceToSegment(const std::array<double, 2>& q, const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double length2 = dx * dx + dy * dy;
    // The clamp keeps the nearest point between the ends. For a = (0, 0) and b = (10, 0), q = (3,
    // 4) gives t = 0.3 and distance 4, while q = (13, 4) gives t = 1 and distance 5. A segment of
    // no length takes t = 0, which avoids dividing zero by zero.
    const double t = length2 > 0 ? std::clamp(((q[0] - a[0]) * dx + (q[1] - a[1]) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(q[0] - a[0] - t * dx, q[1] - a[1] - t * dy);
}

LightSource DirectionalLight()
{
    LightSource light;
    light.m_iLightType = LightSource::DirectionalLight;
    // The fourth component is 0, so this is a direction and not a place.
    light.m_vPosition = {{0.3f, 0.4f, 1, 0}};
    light.m_vColor = {{0.6f, 0.5f, 0.4f, 1}};
    return light;
}

// Adds to the shared layered fixture the two matrix inputs that this display has beyond the common
// ones. A test calls Build, changes source values if it needs to, and then Run; tests that loop
// call NextCase before they build again.
class FrustumDisplayGLTest : public LayeredDrawingGLTest
{
protected:
    // The depth input is spelt with a space here, as the port list below shows.
    FrustumDisplayGLTest() : LayeredDrawingGLTest("FilterFrustumDisplay", "Target Depth") {}

    // The layered drawing's inputs, with the observer's view and projection and the pre-view matrix.
    void Build(Ulvo::GFX::Mesh mesh, bool withWorld = false)
    {
        // The common part comes first, because the view source assigned below belongs to it.
        // Values set on a source after Build still count, since a test may replace them up to its
        // Run.
        BuildLayered("DrawingFrustum", std::move(mesh), withWorld, DirectionalLight(), ThreeLayers, Size);
        m_pProjection = Source<MatrixSource>("Test.Source.Matrix44f", "Projection-Matrix");
        m_pPreView = Source<MatrixSource>("Test.Source.Matrix44f", "PreView-Matrix");
        m_pView->m_Value = ObserverView;
        m_pProjection->m_Value = ObserverProjection;
        m_pPreView->m_Value = PreView;
    }

    std::array<float, 4> ColourAt(const std::vector<float>& colours, int x, int y) const
    {
        // Four floats per pixel, row by row: pixel (3, 2) starts at 4 * (2 * 32 + 3) = 268.
        // Nothing checks the range, so x and y must lie in 0 to Size - 1.
        const size_t i = 4 * size_t(y * Size + x);
        return {colours[i], colours[i + 1], colours[i + 2], colours[i + 3]};
    }

    std::shared_ptr<MatrixSource> m_pProjection;
    std::shared_ptr<MatrixSource> m_pPreView;
};

// Compared exactly; this works because the components are only 0 and 1.
const std::array<float, 4> Red = {1, 0, 0, 1};

TEST_F(FrustumDisplayGLTest, PortsComeFromTheFilterThenFromTheShadingShaders)
{
    // The filter is only added, with no inputs and no run, so the ports must exist from its
    // creation.
    m_pFilter = Add("DrawingFrustum");
    // Comparing whole vectors pins the order as well as the names. The last four come from the
    // shaders.
    EXPECT_EQ((std::vector<std::string>{"IndexBuffer", "World-Matrix", "View-Matrix", "Projection-Matrix",
                                        "PreView-Matrix", "Light Source", "Target Depth", "Materials",
                                        "MaterialGroups", "Frustum Planes X", "Frustum Planes Y",
                                        "Frustum Planes Rotation", "Frustum Planes Z", "Depth", "Positions", "Normals",
                                        "Color-Target", "Color"}),
              PortNames(*m_pFilter));
    // The comparison works both ways: "World-Matrix" must be optional, and every other port,
    // outputs included, must not be.
    for (const std::string& name : PortNames(*m_pFilter))
        EXPECT_EQ(name == "World-Matrix", (*FindPort(*m_pFilter, name)).IsOptional()) << name;
}

// The observer sees every segment of the outline where the CPU projects it: the pixel under each
// segment's midpoint is red, and every pixel well away from all segments keeps the background.
TEST_F(FrustumDisplayGLTest, TheObserverSeesTheLayerOutlinesWhereTheCpuProjectsThem)
{
    // Without mesh geometry the lines are the only thing that can colour a pixel.
    Build(EmptyMesh());
    Run();
    EXPECT_TRUE(SaveTexturePng(m_pColour->m_Value.m_uiID, "FrustumDisplayOutline"));
    const std::vector<float> colours = ReadTexture2D(m_pColour->m_Value.m_uiID);

    // The lines from the eye are in this list only. They are not tested for red, but pixels near
    // them must not be expected to show the background.
    const std::vector<Segment> all = FrustumSegments(ThreeLayers, true, true, true);
    for (const Segment& segment : FrustumSegments(ThreeLayers, false, true, true))
    {
        // The midpoint is taken in eye space and projected afterwards. For the edge from (1, 0.75,
        // -2) to (2, 1.5, -4) it is (1.5, 1.125, -3), seen at (28, 25). That is still on the line,
        // though not halfway between the projected ends.
        const Vec3d middle = {(segment[0][0] + segment[1][0]) / 2, (segment[0][1] + segment[1][1]) / 2,
                              (segment[0][2] + segment[1][2]) / 2};
        const std::array<double, 2> w = Window(middle);
        // An assertion that ends the test, because a position outside the picture would make
        // ColourAt read beyond the vector.
        ASSERT_TRUE(w[0] > 1 && w[0] < Size - 1 && w[1] > 1 && w[1] < Size - 1) << w[0] << " " << w[1];
        // Pixel x covers x to x + 1, so cutting off the fraction gives the pixel that holds the
        // point.
        EXPECT_EQ(Red, ColourAt(colours, int(w[0]), int(w[1])))
            << "midpoint of (" << segment[0][0] << " " << segment[0][1] << " " << segment[0][2] << ") - ("
            << segment[1][0] << " " << segment[1][1] << " " << segment[1][2] << ") at " << w[0] << " " << w[1];
    }
    int away = 0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
        {
            // Starts above any distance possible in a 32-pixel picture, so the first segment
            // replaces it.
            double nearest = 1e9;
            // Adding 0.5 measures from the pixel's centre.
            for (const Segment& segment : all)
                nearest = std::min(nearest, DistanceToSegment({x + 0.5, y + 0.5}, Window(segment[0]), Window(segment[1])));
            // Closer pixels may be red or not, depending on line width and rasterisation, so they
            // are left unjudged.
            if (nearest < 2.5)
                continue;
            ++away;
            EXPECT_EQ(Background, ColourAt(colours, x, y)) << "pixel " << x << " " << y;
        }
    // More than 128 of the 1024 pixels must have been judged; otherwise the loop could pass by
    // skipping nearly everything.
    EXPECT_GT(away, Size * Size / 8);
    EXPECT_TRUE(OutputsHandedOn());
}

TEST_F(FrustumDisplayGLTest, ListsLongerThanThreeDrawTheSameLines)
{
    Build(EmptyMesh());
    Run();
    const std::vector<float> three = ReadTexture2D(m_pColour->m_Value.m_uiID);
    const std::vector<float> threeDepths = ReadDepth2D(m_pDepth->m_Value.m_uiID);
    // Without this the second picture could match merely because the first was still there.
    ClearTargets();
    // The first three values of X, Y and Z repeat ThreeLayers. A fourth layer would be noticed:
    // its horizontal edges at y = 2, z = -6 would show near 4 * 2 / 11 = 0.73, which is window row
    // 27.
    Feed({{0.5f, 1, 2, 3, 9}, {0.4f, 0.75f, 1.5f, 2, 9}, {0, 0, 0, 7, 7}, {0.5f, 2, 4, 6, 8}});
    Run();
    EXPECT_EQ(three, ReadTexture2D(m_pColour->m_Value.m_uiID));
    EXPECT_EQ(threeDepths, ReadDepth2D(m_pDepth->m_Value.m_uiID));
}

// A list of X, Y or Z with two values throws before anything is bound or drawn; the rotation list
// is not drawn, so two (or no) values there are fine.
TEST_F(FrustumDisplayGLTest, AListOfTwoValuesThrowsBeforeAnythingIsDrawn)
{
    // Each pair is an index into the lists array below and whether that list must make the run
    // throw; index 2 is the rotation.
    const std::vector<std::pair<size_t, bool>> cases = {{0, true}, {1, true}, {3, true}, {2, false}};
    for (const auto& [list, throws] : cases)
    {
        SCOPED_TRACE(list);
        Build(QuadMesh());
        Planes planes = ThreeLayers;
        std::vector<float>* lists[] = {&planes.x, &planes.y, &planes.rotation, &planes.z};
        // Cutting to two keeps the first two layers valid, so only the access to the third value
        // can fail. The rotation list is emptied altogether.
        lists[list]->resize(list == 2 ? 0 : 2);
        Feed(planes);
        // An unusual viewport, so that a run which set its own and left it there would differ from
        // the snapshot taken next.
        glViewport(1, 2, 3, 4);
        const DrawingState before = DrawingState::Now();
        if (throws)
        {
            // Both the exception type and its exact text are part of what is checked.
            EXPECT_EQ("invalid vector<T> subscript", UlvoTest::ErrorText<std::out_of_range>([&] { Run(); }));
            EXPECT_EQ(before, DrawingState::Now());
            EXPECT_TRUE(TargetsUntouched());
            // A generated framebuffer name counts as a framebuffer for glIsFramebuffer only once
            // it has been bound, so no new living name means that no bind took place.
            EXPECT_TRUE(Added(m_FrameBuffers, LivingNames(glIsFramebuffer)).empty()) << "the framebuffer was bound";
        }
        else
        {
            Run();
            EXPECT_FALSE(TargetsUntouched());
        }
        NextCase();
    }
}
// The mesh is lit through the simple-shading program: a group of material -1 in the default grey,
// against the CPU's rasterisation and lighting; without "World-Matrix" MVP is P x V and the normal
// matrix the identity. The frustum lies behind the observer here, so only the mesh shows.
TEST_F(FrustumDisplayGLTest, AGroupWithoutMaterialIsShadedDefaultGreyUnderPTimesV)
{
    Build(QuadMesh(-1));
    // The observer stands at (0.25, 0.5, 4), the inverse of this translation; the same point is
    // the camera position in the CPU lighting below.
    const Matrix44f view = Translation(-0.25f, -0.5f, -4);
    m_pView->m_Value = view;
    // Observer view times inverse pre-view is a step of +10 in z, so even the farthest layer, at z
    // = -4, ends up at +6, behind the observer.
    m_pPreView->m_Value = Translation(0, 0, -10) * view;
    Run();
    EXPECT_TRUE(SaveTexturePng(m_pColour->m_Value.m_uiID, "FrustumDisplayMesh"));

    const Matrix4d mvp = ToDouble(ObserverProjection) * ToDouble(view);
    const std::array<float, 16> location0 = Uniform<16>(0);
    // The tolerance is relative for elements above 1 and absolute below, so that zeros can be
    // compared too.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(mvp.m[i], location0[i], 1e-6 * std::max(1.0, std::abs(mvp.m[i]))) << i;
    EXPECT_EQ((std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}), Uniform<9>(2));

    const std::vector<float> colours = ReadTexture2D(m_pColour->m_Value.m_uiID);
    const std::vector<float> depths = ReadDepth2D(m_pDepth->m_Value.m_uiID);
    int inside = 0;
    int wrong = 0;
    // The unit quad at distance 4 is scaled by 4 / 4 = 1, so it covers x from -0.25 to 0.75 and y
    // from -0.5 to 0.5. In the window that is 12 to 28 by 8 to 24, or 256 pixels.
    const std::vector<RectanglePixel> expected = RectanglePixels(mvp, 0, 0, 1, 1, 0, Size, Size);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Pixels for which the reference gives no firm answer are not judged.
        if (expected[i].coverage == RectanglePixel::Unsure)
            continue;
        const bool covered = expected[i].coverage == RectanglePixel::Inside;
        inside += covered;
        const Vec4d colour = covered ? SimpleShading(DirectionalLight(), DefaultShadingMaterial(), expected[i].world,
                                                     {0, 0, 1}, {0.25, 0.5, 4})
                                     : Vec4d{Background[0], Background[1], Background[2], Background[3]};
        // A covered pixel may differ by rounding, but one outside must keep the cleared depth 1
        // and the background exactly, hence the tolerance of 0.
        bool same = std::abs(depths[i] - (covered ? expected[i].depth : 1.0)) <= (covered ? 1e-5 : 0.0);
        for (size_t c = 0; c < 4; ++c)
            same = same && std::abs(colours[4 * i + c] - colour[c]) <= (covered ? 1e-4 : 0.0);
        // Every wrong pixel is counted, since the increment runs whenever same is false, but only
        // the first three are reported one by one.
        if (!same && ++wrong <= 3)
            ADD_FAILURE() << "pixel " << i % Size << " " << i / Size << (covered ? " inside" : " outside");
    }
    // Guards against a reference that marks hardly any pixel as inside, which would let the loop
    // pass without testing the shading.
    EXPECT_GT(inside, 150);
    EXPECT_EQ(0, wrong);
}

// What the fixed-function drawing changes is put back: both matrix stacks (depth and top), the
// matrix mode, the current colour and the line width; and the depth test and function as found.
TEST_F(FrustumDisplayGLTest, ARunPutsBackTheMatrixStacksColourLineWidthAndDepthState)
{
    // A snapshot of the state that the drawing of lines may change. The two matrices are the tops
    // of their stacks, so the depths are needed as well to notice a push without its pop.
    struct FixedFunctionState
    {
        GLint projectionDepth = 0, modelViewDepth = 0, matrixMode = 0, depthFunc = 0;
        std::array<float, 16> projection = {}, modelView = {};
        std::array<float, 4> colour = {};
        float lineWidth = 0;
        bool depthTest = false;

        static FixedFunctionState Now()
        {
            FixedFunctionState s;
            glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelViewDepth);
            glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
            glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
            glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
            glGetFloatv(GL_MODELVIEW_MATRIX, s.modelView.data());
            glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
            glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
            s.depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
            return s;
        }
        bool operator==(const FixedFunctionState& o) const
        {
            // Floats are compared exactly, because state that is put back must hold the very
            // values it had.
            return projectionDepth == o.projectionDepth && modelViewDepth == o.modelViewDepth &&
                   matrixMode == o.matrixMode && depthFunc == o.depthFunc && projection == o.projection &&
                   modelView == o.modelView && colour == o.colour && lineWidth == o.lineWidth && depthTest == o.depthTest;
        }
    };
    for (bool depthTest : {false, true})
    {
        SCOPED_TRACE(depthTest);
        Build(QuadMesh(-1));
        glMatrixMode(GL_PROJECTION);
        // The extra push makes the projection stack two deep, and the matrices loaded next are
        // neither identity nor equal to each other. A run that reset or mixed up the stacks would
        // be caught.
        glPushMatrix();
        glLoadMatrixf(Translation(1, 2, 3).GetData());
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(Scaling(2, 3, 4).GetData());
        // Neither of the two modes whose stacks are checked, so a run that ended in one of them
        // would show.
        glMatrixMode(GL_TEXTURE);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        glLineWidth(2);
        depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        // Against a cleared depth of 1 no fragment passes GL_GREATER. With the depth test on, the
        // check below that the targets changed therefore also shows that the filter sets a
        // function of its own.
        glDepthFunc(GL_GREATER);
        glViewport(1, 2, 3, 4);
        const FixedFunctionState before = FixedFunctionState::Now();
        const DrawingState drawingBefore = DrawingState::Now();
        Run();
        EXPECT_TRUE(before == FixedFunctionState::Now());
        EXPECT_EQ(drawingBefore, DrawingState::Now());
        EXPECT_FALSE(TargetsUntouched());

        // The pop matches the push made above; the rest returns to OpenGL's defaults, since this
        // state belongs to the context and would reach the next case.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDepthFunc(GL_LESS);
        glLineWidth(1);
        NextCase();
    }
}

TEST_F(FrustumDisplayGLTest, ASingularWorldViewOrPreViewMatrixThrowsBeforeAnythingIsBound)
{
    for (const char* singular : {"World-Matrix", "View-Matrix", "PreView-Matrix"})
    {
        SCOPED_TRACE(singular);
        // The world source is wanted here because one of the cases makes that matrix singular.
        Build(QuadMesh(-1), true);
        const std::string which = singular;
        (which == "World-Matrix" ? m_pWorld : which == "View-Matrix" ? m_pView
                                                                     : m_pPreView)
            ->m_Value = Matrix44f();
        // Taken after the matrix has been replaced and just before the run, so the comparison
        // covers the run alone.
        const DrawingState before = DrawingState::Now();
        EXPECT_EQ("Matrix is singular", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
        EXPECT_EQ(before, DrawingState::Now());
        EXPECT_TRUE(TargetsUntouched());
        NextCase();
    }
}

TEST_F(FrustumDisplayGLTest, ARequiredInputWithoutDataDoesNothing)
{
    // The names are ports except "mesh", which stands for the source that feeds the geometry.
    // Clearing m_pHandOn leaves the source connected but makes it hand on nothing.
    for (const std::string input : {"PreView-Matrix", "Projection-Matrix", "Light Source", "Frustum Planes Z", "mesh"})
    {
        SCOPED_TRACE(input);
        Build(QuadMesh(-1));
        if (input == "PreView-Matrix")
            m_pPreView->m_pHandOn = nullptr;
        else if (input == "Projection-Matrix")
            m_pProjection->m_pHandOn = nullptr;
        else if (input == "Light Source")
            m_pLight->m_pHandOn = nullptr;
        else if (input == "Frustum Planes Z")
            m_vPlanes[3]->m_pHandOn = nullptr;
        else
            m_Mesh.source->m_pHandOn = nullptr;
        ExpectARunDoesNothing();
        NextCase();
    }
}

TEST_F(FrustumDisplayGLTest, AnIncompleteFrameBufferThrowsBeforeAnyLineIsDrawn)
{
    Build(EmptyMesh());
    // One run that must succeed comes first, so a later exception cannot come from the set-up.
    Run();
    ExpectAnIncompleteFrameBufferThrows();
}

TEST_F(FrustumDisplayGLTest, ResetAndDestructionDeleteTheFramebufferAndTheProgram)
{
    Build(EmptyMesh());
    ExpectResetAndDestructionDeleteTheFilterObjects([this] {
        // Clearing first means that changed targets can only come from this run, not from one
        // before it.
        ClearTargets();
        Run();
        EXPECT_FALSE(TargetsUntouched());
    });
}

TEST_F(FrustumDisplayGLTest, SurvivesABlueprintSaveLoadAndRun)
{
    Build(QuadMesh(-1), true);
    Run();
    // The reference picture is read before saving, so it cannot be affected by the loaded graph.
    const std::vector<float> drawn = ReadTexture2D(m_pColour->m_Value.m_uiID);
    const std::vector<std::string> ports = PortNames(*m_pFilter);
    TiXmlDocument document;
    SaveAndLoad(document);
    // The saved order differs from the port order: the pre-view matrix and the four lists follow
    // the depth output.
    EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "ShaderHelper", "hMatWorldIn", "hMatViewIn",
                                        "hMatProjIn", "hInLight", "hTextureDepthIn", "hIndicesIn", "hMaterialsIn",
                                        "hMaterialGroupIn", "hDepthOut", "hMatPreViewIn", "hPlanesX", "hPlanesY",
                                        "hPlanesPhi", "hPlanesZ"}),
              SavedKeys(document, "DrawingFrustum"));

    // The loaded filter gets the same mesh, matrices, light and layers again, which is why the
    // pictures can be compared for exact equality below.
    FeedLoaded("DrawingFrustum", QuadMesh(-1),
               {{"World-Matrix", Matrix44f::Identity()},
                {"View-Matrix", ObserverView},
                {"Projection-Matrix", ObserverProjection},
                {"PreView-Matrix", PreView}},
               DirectionalLight(), ThreeLayers);
    EXPECT_EQ(ports, PortNames(*m_pFilter));
    // Removes the earlier picture, so the match below has to be drawn by the loaded filter.
    ClearTargets();
    Run();
    EXPECT_EQ(drawn, ReadTexture2D(m_pColour->m_Value.m_uiID));
    EXPECT_TRUE(OutputsHandedOn());
}
} // namespace

// "Matrix.MultiView" and "Matrix.MultiViewProj": the five displaced views, the five off-axis
// projections of symmetric and off-centre perspectives (against frusta computed in double), inputs
// that give no finite frustum, when each recomputes and flags, inputs without data, the pane and
// the blueprint round trip.
#include "Plugins/Divededav/SceneFilterPack/tests/support/SceneFilterPackTestSupport.h"

#include <optional>

namespace
{
using namespace SceneFilterPackTest;
using Ulvo::Matrix44f;

// Column by column, from the elements given as {index, value}; every other element 0.
Matrix44f MatrixOf(std::initializer_list<std::pair<int, float>> elements)
{
    // Only the listed elements are written, so the zeros elsewhere come from the default
    // constructor. An index given twice keeps the later value.
    Matrix44f m;
    for (const auto& element : elements)
        m[element.first] = element.second;
    return m;
}

// The OpenGL frustum, in double: 2n/(r-l), 2n/(t-b), (r+l)/(r-l), (t+b)/(t-b), -(f+n)/(f-n), -1, -2fn/(f-n).
Matrix44f Frustum(double l, double r, double b, double t, double n, double f)
{
    // Each element is worked out in double and narrowed to float once, at the end. For l -1, r 1,
    // b -1, t 1, n 1, f 3 this gives 1, 1, 0, 0, -2, -1, -3, which is Perspective90().
    return MatrixOf({{0, float(2 * n / (r - l))},
                     {5, float(2 * n / (t - b))},
                     {8, float((r + l) / (r - l))},
                     {9, float((t + b) / (t - b))},
                     {10, float(-(f + n) / (f - n))},
                     {11, -1.0f},
                     {14, float(-2 * f * n / (f - n))}});
}

// A view matrix whose elements all differ, translation (3, -2, 7).
Matrix44f Camera()
{
    // The loop fills 0.25, 0.5 and so on up to 4. Elements 12 to 14, the translation in this
    // column-by-column layout, are then overwritten. Several tests build on the 3 in element 12 as
    // a literal, so changing it here means changing their expected values too.
    Matrix44f m;
    for (int i = 0; i < 16; ++i)
        m[i] = 0.25f * float(i + 1);
    m[12] = 3;
    m[13] = -2;
    m[14] = 7;
    return m;
}

// The perspective of 90 degrees, aspect 1, near 1, far 3.
Matrix44f Perspective90() { return MatrixOf({{0, 1}, {5, 1}, {10, -2}, {11, -1}, {14, -3}}); }

// The leading :: is needed: the using directive above also makes the class SceneFilterPackTest
// visible, so the bare name would be ambiguous between the namespace and its class.
class MultiView : public ::SceneFilterPackTest::SceneFilterPackTest
{
protected:
    // Pointers that do not apply to the staged type stay null and projections stays empty, so
    // helpers that serve both types have to check before use. The vectors count from 0 and the
    // ports from 1: views[0] probes "View Matrix 1".
    struct Staged
    {
        std::shared_ptr<Filter> filter;
        std::shared_ptr<MatrixSource> view;
        std::shared_ptr<MatrixSource> projection; // "Matrix.MultiViewProj" only
        std::shared_ptr<FloatSource> focus; // "Matrix.MultiViewProj" only
        std::shared_ptr<FloatSource> offset; // when one is given
        std::vector<std::shared_ptr<MatrixProbe>> views;
        std::vector<std::shared_ptr<MatrixProbe>> projections;
    };

    static bool WithProjections(const std::string& type) { return type == "Matrix.MultiViewProj"; }

    // The filter in a new blueprint, its inputs fed by sources (the view matrix, and for the
    // projecting filter the projection and the focus distance; the offset when given), probes on
    // every output. The filter sees only what the sources flag.
    Staged Stage(const std::string& type, std::optional<float> offset, const Matrix44f& projection = Perspective90(),
                 float focus = 1.0f)
    {
        // Each call assigns a fresh blueprint to the fixture, so a loop can stage one case after
        // another without filters of an earlier case taking part.
        m_pBlueprint = NewBlueprint();
        Staged staged;
        staged.filter = Add(type);
        staged.view = SourceInto<Matrix44f>(*staged.filter, "View Matrix In", "Matrix44f");
        staged.view->m_Value = Camera();
        if (WithProjections(type))
        {
            staged.projection = SourceInto<Matrix44f>(*staged.filter, "Proj. Matrix In", "Matrix44f");
            staged.projection->m_Value = projection;
            staged.focus = SourceInto<float>(*staged.filter, "Focus Distance", "Float");
            staged.focus->m_Value = focus;
        }
        // Without a value no source is made and the port stays unconnected. The filter then works
        // with its own offset, which the tests expect to be 0.01.
        if (offset)
        {
            staged.offset = SourceInto<float>(*staged.filter, "View Offset", "Float");
            staged.offset->m_Value = *offset;
        }
        for (int i = 1; i <= 5; ++i)
        {
            staged.views.push_back(ProbeOn<MatrixProbe>(*staged.filter, "View Matrix " + std::to_string(i), "Matrix44f"));
            if (WithProjections(type))
                staged.projections.push_back(
                    ProbeOn<MatrixProbe>(*staged.filter, "Proj. Matrix " + std::to_string(i), "Matrix44f"));
        }
        // This has to follow the last connection made above. Otherwise a fresh edge could count as
        // new input, and tests that clear the sources' flags would no longer show what made the
        // filter compute.
        ForgetNewEdges(*staged.filter);
        return staged;
    }

    // The filter of a loaded blueprint with its sources (the offset connected) and its probes.
    Staged Restage(const std::string& type)
    {
        Staged staged;
        // Everything is looked up from the loaded filter through its port names, so the blueprint
        // must have been staged with an offset before it was saved.
        staged.filter = FilterOfType(type);
        staged.view = Neighbour<MatrixSource>(*staged.filter, "View Matrix In");
        staged.offset = Neighbour<FloatSource>(*staged.filter, "View Offset");
        if (WithProjections(type))
        {
            staged.projection = Neighbour<MatrixSource>(*staged.filter, "Proj. Matrix In");
            staged.focus = Neighbour<FloatSource>(*staged.filter, "Focus Distance");
        }
        for (int i = 1; i <= 5; ++i)
        {
            staged.views.push_back(LoadedProbeOn<MatrixProbe>(*staged.filter, "View Matrix " + std::to_string(i)));
            if (WithProjections(type))
                staged.projections.push_back(
                    LoadedProbeOn<MatrixProbe>(*staged.filter, "Proj. Matrix " + std::to_string(i)));
        }
        // Loading makes edges as well. They are forgotten here for the same reason as in Stage(),
        // so that a first computation cannot be put down to them.
        ForgetNewEdges(*staged.filter);
        return staged;
    }

    static void SourcesFlagNew(const Staged& staged, bool flag)
    {
        // Two loops, because a braced list needs a single element type. The list holds copies of
        // the shared pointers, but the flag is set on the sources they share. Null entries are
        // inputs that the staged type lacks or that were not connected.
        for (const auto& source : {staged.view, staged.projection})
            if (source)
                source->m_bValid = flag;
        for (const auto& source : {staged.focus, staged.offset})
            if (source)
                source->m_bValid = flag;
    }

    static std::vector<std::shared_ptr<MatrixProbe>> Probes(const Staged& staged)
    {
        // The order is fixed: indices 0 to 4 are the views and 5 to 9 the projections, if there
        // are any. Tests that compare outputs before and after a run by index depend on it.
        std::vector<std::shared_ptr<MatrixProbe>> probes = staged.views;
        probes.insert(probes.end(), staged.projections.begin(), staged.projections.end());
        return probes;
    }
    // How many outputs were flagged in the last run (every probe saw something each run).
    static size_t FlaggedOutputs(const Staged& staged)
    {
        // Looks at the latest record of each probe only, so at least one Run() must have gone
        // before: back() on an empty record is undefined.
        size_t flagged = 0;
        for (const auto& probe : Probes(staged))
            flagged += probe->m_vSeen.back().m_bValid ? 1 : 0;
        return flagged;
    }
    // Gives 5 for "Matrix.MultiView" and 10 for "Matrix.MultiViewProj", so one assertion can serve
    // both types.
    static size_t Outputs(const Staged& staged) { return Probes(staged).size(); }
    // The reference points into the probe's record, which a further run may extend. Fetch it anew
    // after each Run() instead of keeping it.
    static const Matrix44f& Last(const std::shared_ptr<MatrixProbe>& probe) { return probe->m_vSeen.back().m_Value; }
};

// With an offset of 0.5 the x translations of views 1 to 5 should be 2, 2.5, 3, 3.5 and 4.
// Flipping the eyes negates d and so reverses that order.
TEST_F(MultiView, TheViewsMoveAlongTheCameraXAxisByTheOffset)
{
    const struct
    {
        // An empty offset leaves the port unconnected, which is not the same as connecting a
        // source that delivers 0.
        std::optional<float> offset;
        bool flip;
        float d; // the offset in effect
    } cases[] = {{{}, false, 0.01f}, {{}, true, -0.01f}, {0.5f, false, 0.5f}, {0.5f, true, -0.5f}, {-0.25f, false, -0.25f}};
    for (const char* type : {"Matrix.MultiView", "Matrix.MultiViewProj"})
        for (const auto& each : cases)
        {
            SCOPED_TRACE(std::string(type) + ", d " + std::to_string(each.d));
            Staged staged = Stage(type, each.offset);
            PaneOf(*staged.filter)->Set<bool>("Flip Eyes", each.flip);
            Run();
            ASSERT_EQ(Outputs(staged), FlaggedOutputs(staged));
            const float steps[] = {-2, -1, 0, 1, 2};
            for (int i = 0; i < 5; ++i)
            {
                Matrix44f expected = Camera();
                // Only element 12 changes: the displacement is along the camera's own x axis, so
                // it is added after the rotation and the other fifteen elements must match the
                // input.
                expected[12] = 3.0f + steps[i] * each.d;
                ExpectSameMatrix(expected, Last(staged.views[size_t(i)]), "view " + std::to_string(i + 1));
            }
            EXPECT_EQ(Camera(), Last(staged.views[2])) << "view 3 is the camera itself";
        }
}

// Moving l and r by the same amount keeps the width r - l, so of the seven frustum elements only
// element 8, (r+l)/(r-l), depends on the shift.
TEST_F(MultiView, TheProjectionsAreTheInputFrustumWithItsWindowMovedSideways)
{
    const struct
    {
        const char* name;
        Matrix44f P;
        // The planes are written out by hand next to P, so the expected frusta do not rest on the
        // way the filter recovers them from the matrix.
        double l, r, b, t, n, f; // the planes of P
        std::optional<float> offset;
        bool flip;
        float focus;
        // Examples: d 0.01, n 1, F 1 gives 0.01 * 0.5 * 1 / 1 = 0.005, and the flipped case gives
        // -0.2 * 0.5 * 1 / 2 = -0.05.
        double s; // the window shift of projection 1: d 0.5 n / F
    } cases[] = {
        {"symmetric", Perspective90(), -1, 1, -1, 1, 1, 3, {}, false, 1, 0.005},
        // l -1, r 3, b -1, t 1, n 1, f 3: m[8] = 0.5.
        {"off-centre-horizontally", MatrixOf({{0, 0.5f}, {5, 1}, {8, 0.5f}, {10, -2}, {11, -1}, {14, -3}}), -1, 3, -1, 1, 1, 3, {}, false, 1, 0.005},
        // l -1, r 1, b -1, t 3: m[9] = 0.5; d = -0.2, F 2: s = -0.05.
        {"off-centre-vertically-flipped", MatrixOf({{0, 1}, {5, 0.5f}, {9, 0.5f}, {10, -2}, {11, -1}, {14, -3}}), -1, 1,
         -1, 3, 1, 3, 0.2f, true, 2, -0.05},
        // l -3, r 3, b -1.5, t 1.5, n 2, f 10; d 0.01, F 4: s = 0.0025.
        {"near-2-far-10", MatrixOf({{0, 2.0f / 3.0f}, {5, 4.0f / 3.0f}, {10, -1.5f}, {11, -1}, {14, -5}}), -3, 3, -1.5, 1.5, 2, 10, {}, false, 4, 0.0025},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        Staged staged = Stage("Matrix.MultiViewProj", each.offset, each.P, each.focus);
        PaneOf(*staged.filter)->Set<bool>("Flip Eyes", each.flip);
        Run();
        ASSERT_EQ(Outputs(staged), FlaggedOutputs(staged));
        // The signs run against those of the views: view 1 is displaced by -2d while the window of
        // projection 1 moves by +s, and the fifth pair mirrors the first.
        const double centres[] = {each.s, each.s / 2, 0, -each.s / 2, -each.s};
        for (int i = 0; i < 5; ++i)
            ExpectSameMatrix(Frustum(each.l + centres[i], each.r + centres[i], each.b, each.t, each.n, each.f),
                             Last(staged.projections[size_t(i)]), "projection " + std::to_string(i + 1), 1e-6);
        // Compares with the input matrix itself as well, so the unshifted projection is also
        // checked without going through the planes and Frustum().
        ExpectSameMatrix(each.P, Last(staged.projections[2]), "projection 3 is P");
    }

    // The worked example: the window of projection 1 centred at 0.005.
    Staged staged = Stage("Matrix.MultiViewProj", {});
    // Here d is 0.01 and the window runs from -0.995 to 1.005: element 8 is 0.01 / 2 = 0.005, and
    // element 0 stays 2 / 2 = 1 because the width is unchanged.
    Run();
    EXPECT_NEAR(0.005, Last(staged.projections[0])[8], 1e-6);
    EXPECT_FLOAT_EQ(1.0f, Last(staged.projections[0])[0]);
}

// A good run first fills the outputs, then one bad input must leave them untouched. It is all or
// nothing: the views need no projection, yet they must not move either.
TEST_F(MultiView, InputsThatGiveNoFiniteFrustumLeaveEveryOutputAsItWas)
{
    const struct
    {
        const char* name;
        // For an OpenGL perspective n = P14 / (P10 - 1) and f = P14 / (P10 + 1), so
        // Perspective90() gives -3 / -3 = 1 and -3 / -1 = 3. P10 of 1 or -1 makes one of these
        // divide by zero. P0 and P5 are divisors for the window's width and height, and the focus
        // distance for its shift.
        Matrix44f P;
        float focus;
    } cases[] = {
        {"focus-0", Perspective90(), 0.0f},
        {"P10-is-1", MatrixOf({{0, 1}, {5, 1}, {10, 1}, {11, -1}, {14, -3}}), 1.0f},
        {"P10-is-minus-1", MatrixOf({{0, 1}, {5, 1}, {10, -1}, {11, -1}, {14, -3}}), 1.0f},
        {"P0-is-0", MatrixOf({{5, 1}, {10, -2}, {11, -1}, {14, -3}}), 1.0f},
        {"P5-is-0", MatrixOf({{0, 1}, {10, -2}, {11, -1}, {14, -3}}), 1.0f},
        {"near-equals-far", MatrixOf({{0, 1}, {5, 1}, {10, -2}, {11, -1}}), 1.0f}, // P14 = 0: n = f = 0
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        Staged staged = Stage("Matrix.MultiViewProj", {});
        Run();
        ASSERT_EQ(Outputs(staged), FlaggedOutputs(staged));
        // Both the address and a copy of the value are kept: the address shows whether an output
        // was pointed elsewhere, the copy whether its storage was written to.
        std::vector<const Matrix44f*> pointers;
        std::vector<Matrix44f> values;
        for (const auto& probe : Probes(staged))
        {
            pointers.push_back(probe->m_vSeen.back().m_pData);
            values.push_back(probe->m_vSeen.back().m_Value);
        }

        staged.projection->m_Value = each.P;
        staged.focus->m_Value = each.focus;
        staged.view->m_Value[12] = 100; // would move every view
        Run();
        EXPECT_EQ(0u, FlaggedOutputs(staged));
        const auto probes = Probes(staged);
        for (size_t i = 0; i < probes.size(); ++i)
        {
            EXPECT_EQ(pointers[i], probes[i]->m_vSeen.back().m_pData);
            // Reads through the address taken before the bad run, so an output overwritten in
            // place without being flagged is noticed too.
            EXPECT_EQ(values[i], *pointers[i]) << "output " << i;
        }

        // Good inputs again: computed and flagged.
        staged.projection->m_Value = Perspective90();
        // Element 12 of the view is still 100 here, which does not matter because only the flags
        // are checked after this run.
        staged.focus->m_Value = 1.0f;
        Run();
        EXPECT_EQ(Outputs(staged), FlaggedOutputs(staged));
    }
}

// The steps build on each other: the offset goes from 0.5 to 1, then the view's x from 3 to 10,
// then the eyes are flipped. Each expected value depends on the steps before it.
TEST_F(MultiView, MultiViewRecomputesForANewViewOrANewOffsetAndAfterFlippingTheEyes)
{
    Staged staged = Stage("Matrix.MultiView", 0.5f);
    SourcesFlagNew(staged, false);
    Run(); // the first run computes without new input
    EXPECT_EQ(5u, FlaggedOutputs(staged));
    Run();
    EXPECT_EQ(0u, FlaggedOutputs(staged));

    // The offset port holds a value not refreshed in this run: nothing.
    staged.offset->m_Value = 1.0f;
    Run();
    EXPECT_EQ(0u, FlaggedOutputs(staged));
    // View 1 lies at 3 - 2 * 0.5 = 2. Had the unflagged 1.0 been picked up, it would be 1.
    EXPECT_FLOAT_EQ(3.0f - 1.0f, Last(staged.views[0])[12]) << "still d = 0.5";

    // Only the offset new.
    staged.offset->m_bValid = true;
    Run();
    // The flag is cleared straight after the run, since a source left flagged would make the next
    // run compute again and spoil the check for 0 flagged outputs.
    staged.offset->m_bValid = false;
    EXPECT_EQ(5u, FlaggedOutputs(staged));
    EXPECT_FLOAT_EQ(3.0f - 2.0f, Last(staged.views[0])[12]);
    Run();
    EXPECT_EQ(0u, FlaggedOutputs(staged));

    // Only the view new.
    staged.view->m_Value[12] = 10;
    staged.view->m_bValid = true;
    Run();
    staged.view->m_bValid = false;
    EXPECT_EQ(5u, FlaggedOutputs(staged));
    // The offset of 1 from the step before still holds, although its source is no longer flagged:
    // view 5 is 10 + 2 * 1 = 12.
    EXPECT_FLOAT_EQ(10.0f + 2.0f, Last(staged.views[4])[12]);

    // "Flip Eyes" changed: computed at the next run without new input.
    PaneOf(*staged.filter)->Set<bool>("Flip Eyes", true);
    // The flip turns d from 1 to -1, so view 5 goes from 12 to 10 - 2 = 8. The run after this one
    // shows that the change is used up by a single computation.
    Run();
    EXPECT_EQ(5u, FlaggedOutputs(staged));
    EXPECT_FLOAT_EQ(10.0f - 2.0f, Last(staged.views[4])[12]);
    Run();
    EXPECT_EQ(0u, FlaggedOutputs(staged));
}

TEST_F(MultiView, MultiViewProjRecomputesWhenAnyPortIsNewAndAfterFlippingTheEyes)
{
    Staged staged = Stage("Matrix.MultiViewProj", 0.5f);
    SourcesFlagNew(staged, false);
    Run();
    EXPECT_EQ(10u, FlaggedOutputs(staged));
    Run();
    EXPECT_EQ(0u, FlaggedOutputs(staged));

    staged.offset->m_Value = 1.0f;
    Run();
    EXPECT_EQ(0u, FlaggedOutputs(staged)) << "a value not refreshed does not count";
    // Each input new on its own.
    for (bool* valid : {&staged.view->m_bValid, &staged.projection->m_bValid, &staged.offset->m_bValid,
                        &staged.focus->m_bValid})
    {
        *valid = true;
        // One new input is enough to flag all ten outputs, the views too when only the projection
        // or the focus distance is new.
        Run();
        *valid = false;
        EXPECT_EQ(10u, FlaggedOutputs(staged));
        Run();
        EXPECT_EQ(0u, FlaggedOutputs(staged));
    }
    PaneOf(*staged.filter)->Set<bool>("Flip Eyes", true);
    Run();
    EXPECT_EQ(10u, FlaggedOutputs(staged));
    // The 1.0 set while unflagged was taken in by the runs of the loop, so d is now -1 and view 1
    // lies at 3 + 2 = 5. With the old 0.5 it would be 4.
    EXPECT_FLOAT_EQ(3.0f + 2.0f, Last(staged.views[0])[12]);
}

TEST_F(MultiView, AConnectedInputWithoutDataMakesNoWorkAndFlagsNothing)
{
    const struct
    {
        const char* type;
        // Only the required inputs are listed. "View Offset" behaves differently without data and
        // is checked after the loop.
        const char* input;
    } cases[] = {{"Matrix.MultiView", "View Matrix In"},
                 {"Matrix.MultiViewProj", "View Matrix In"},
                 {"Matrix.MultiViewProj", "Proj. Matrix In"},
                 {"Matrix.MultiViewProj", "Focus Distance"}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(std::string(each.type) + ", " + each.input);
        Staged staged = Stage(each.type, {});
        // The reference stays valid after the temporary pointer is gone, because staged holds the
        // same source.
        Filter& source = *Neighbour<Filter>(*staged.filter, each.input);
        // The source is either a matrix or a float source, so one of the two casts gives null, and
        // deliver() below picks the other.
        auto* matrix = dynamic_cast<MatrixSource*>(&source);
        auto* scalar = dynamic_cast<FloatSource*>(&source);
        ASSERT_TRUE(matrix || scalar);
        // Switches what the source hands on between its own value and null. The edge stays in
        // place, so the port is connected but has no data.
        auto deliver = [&](bool data) {
            if (matrix)
                matrix->m_pHandOn = data ? &matrix->m_Value : nullptr;
            else
                scalar->m_pHandOn = data ? &scalar->m_Value : nullptr;
        };
        deliver(false);
        Run();
        Run();
        for (const auto& probe : Probes(staged))
        {
            // Null rather than an old value: nothing has been computed since staging, so the
            // outputs have no data to show.
            EXPECT_EQ(nullptr, probe->m_vSeen.back().m_pData);
            EXPECT_FALSE(probe->m_vSeen.back().m_bValid);
        }

        // The first computation is still owed: it happens once every input has data, flagged
        // new or not.
        deliver(true);
        // With the flags cleared, the coming computation can only be the one still owed, not a
        // reaction to new input.
        SourcesFlagNew(staged, false);
        Run();
        EXPECT_EQ(Outputs(staged), FlaggedOutputs(staged));
    }
    // An offset connected without data counts as unconnected: d = 0.01.
    Staged staged = Stage("Matrix.MultiView", 0.5f);
    // The source still holds 0.5 but hands on nothing. Unlike a required input this does not hold
    // up the computation, and view 1 lies at 3 - 2 * 0.01 = 2.98.
    staged.offset->m_pHandOn = nullptr;
    Run();
    EXPECT_EQ(5u, FlaggedOutputs(staged));
    EXPECT_FLOAT_EQ(3.0f - 0.02f, Last(staged.views[0])[12]);
}

TEST_F(MultiView, PortsPaneAndSavedKeys)
{
    // The lists are compared element by element, so the order of ports and keys counts as well as
    // their names. The two types spell some keys differently, such as m_hMatrixIn and hMatrixIn,
    // and cannot share a list.
    std::vector<std::string> multiViewPorts = {"View Matrix In", "View Offset"};
    std::vector<std::string> multiViewKeys = {"m_hMatrixIn", "hOffsetIn"};
    std::vector<std::string> projPorts = {"View Matrix In", "Proj. Matrix In", "View Offset", "Focus Distance"};
    std::vector<std::string> projKeys = {"hMatrixIn", "hMatrixProjIn", "hOffsetIn", "hFocusDistance"};
    for (int i = 1; i <= 5; ++i)
    {
        multiViewPorts.push_back("View Matrix " + std::to_string(i));
        multiViewKeys.push_back("m_hMatrixOut" + std::to_string(i));
        projPorts.push_back("View Matrix " + std::to_string(i));
        projPorts.push_back("Proj. Matrix " + std::to_string(i));
        projKeys.push_back("hMatrixOut" + std::to_string(i));
    }
    // A loop of its own, because the keys are grouped, five views and then five projections,
    // whereas the ports above alternate between view and projection.
    for (int i = 1; i <= 5; ++i)
        projKeys.push_back("hMatrixProjOut" + std::to_string(i));
    multiViewKeys.push_back("bFlipEyes");
    projKeys.push_back("bFlipEyes");

    const struct
    {
        const char* type;
        std::vector<std::string> ports;
        std::vector<std::string> keys;
    } cases[] = {{"Matrix.MultiView", multiViewPorts, multiViewKeys}, {"Matrix.MultiViewProj", projPorts, projKeys}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.type);
        // The offset has to be connected here, or Restage() would find no neighbour on "View
        // Offset" after loading.
        Staged staged = Stage(each.type, 0.5f);
        EXPECT_EQ(each.ports, UlvoTest::PortNames(*staged.filter));
        for (const std::string& name : each.ports)
        {
            const PortHandle<Port> port = FindPort(*staged.filter, name);
            EXPECT_EQ("Ulvo::" + std::string(name == "View Offset" || name == "Focus Distance" ? "FloatPort" : "Matrix44fPort"),
                      port->GetNameOfClass())
                << name;
            EXPECT_EQ(name == "View Offset", port->IsOptional()) << name;
        }
        std::unique_ptr<UlvoTest::RecordingInstrumenter> pane = PaneOf(*staged.filter);
        EXPECT_EQ(std::vector<std::string>{"Flip Eyes"}, pane->Labels());
        EXPECT_EQ("AddBool", pane->Row("Flip Eyes").m_sKind);
        EXPECT_FALSE(pane->Bound<bool>("Flip Eyes"));

        // Set to true before saving because false is the starting value: a flag that was lost on
        // the way would otherwise go unnoticed.
        pane->Set<bool>("Flip Eyes", true);
        Run();
        TiXmlDocument document;
        SaveAndLoad(document);
        EXPECT_EQ(each.keys, SavedKeys(document, each.type));

        // The loaded filter keeps its flipped eyes and computes at its first run without new
        // input. Source values are not stored: they are set again.
        Staged loaded = Restage(each.type);
        EXPECT_TRUE(PaneOf(*loaded.filter)->Bound<bool>("Flip Eyes"));
        loaded.view->m_Value = Camera();
        if (loaded.projection)
        {
            loaded.projection->m_Value = Perspective90();
            loaded.focus->m_Value = 1.0f;
        }
        loaded.offset->m_Value = 0.5f;
        // Clears the flags after the values are set, so the outputs flagged by the next run come
        // from the loaded filter's first computation alone.
        SourcesFlagNew(loaded, false);
        Run();
        EXPECT_EQ(Outputs(loaded), FlaggedOutputs(loaded));
        EXPECT_FLOAT_EQ(3.0f + 1.0f, Last(loaded.views[0])[12]) << "flipped: view 1 at -2d = +1";
        Run();
        EXPECT_EQ(0u, FlaggedOutputs(loaded));
    }
}
} // namespace

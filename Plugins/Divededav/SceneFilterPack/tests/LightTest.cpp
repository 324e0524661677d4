// "Light.LightSource" and "Light.GetMatrix": the light assembled from its inputs and their
// defaults, the matrices of point, spot and directional lights worked out by hand, unknown types,
// values that give no finite matrices, inputs without data, ports and the blueprint round trip.
#include "Plugins/Divededav/SceneFilterPack/tests/support/SceneFilterPackTestSupport.h"
#include "support/ErrorText.h"

#include <optional>

namespace
{
using namespace SceneFilterPackTest;
using Ulvo::Matrix44f;
using Ulvo::GFX::LightSource;

Ulvo::Vector3f Vec(float x, float y, float z)
{
    return {{x, y, z}};
}

// Colour, attenuation and spot direction stay as a new LightSource has them, so the matrix tests
// run with a direction of 0. The default cut-off of 1 is also the value a new light starts with.
LightSource Light(std::int32_t type, float x, float y, float z, float cutoff = 1.0f)
{
    LightSource light;
    light.m_iLightType = type;
    light.m_vPosition = {{x, y, z, 1.0f}};
    light.m_fSpotCutoff = cutoff;
    return light;
}

// The identity with the translation (x, y, z).
Matrix44f Moved(float x, float y, float z)
{
    // Elements 12 to 14 hold the translation, so the 16 values lie column by column. The view
    // expected for a light at (1, 2, 3) is Moved(-1, -2, -3).
    Matrix44f m = Matrix44f::Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// A perspective by hand: m[0] = x, m[5] = y, m[10] = c, m[11] = -1, m[14] = e, all else 0.
Matrix44f Perspective(float x, float y, float c, float e)
{
    // The elements not set below must come out as 0 from the constructor; the expected projections
    // depend on that.
    Matrix44f m;
    m[0] = x;
    m[5] = y;
    m[10] = c;
    m[11] = -1;
    m[14] = e;
    return m;
}

// Compares field by field, so that a failure names the field and the remaining ones are still
// checked. Exact equality is enough because the light filter hands values on without computing
// with them.
void ExpectSameLight(const LightSource& expected, const LightSource& actual)
{
    EXPECT_EQ(expected.m_iLightType, actual.m_iLightType);
    EXPECT_EQ(expected.m_vPosition, actual.m_vPosition);
    EXPECT_EQ(expected.m_vColor, actual.m_vColor);
    EXPECT_EQ(expected.m_vAttenuation, actual.m_vAttenuation);
    EXPECT_EQ(expected.m_fSpotCutoff, actual.m_fSpotCutoff);
    EXPECT_EQ(expected.m_vSpotDirection, actual.m_vSpotDirection);
}

// The base is spelled out in full because the namespace and the fixture class share one name. The
// helpers below stage "Light.GetMatrix", while tests of "Light.LightSource" build their graph
// themselves.
class Lights : public ::SceneFilterPackTest::SceneFilterPackTest
{
protected:
    // "Light.GetMatrix" in a new blueprint with a light source, the optional inputs given, and
    // probes on both outputs; the filter sees only what the sources flag.
    struct MatrixStage
    {
        std::shared_ptr<Filter> filter;
        std::shared_ptr<LightValueSource> light;
        // Holds the sources of the optional inputs that were given, in the order near, far,
        // aspect. An index therefore depends on what was passed: with all three, 2 is the aspect,
        // but with a far alone, 0 is the far.
        std::vector<std::shared_ptr<FloatSource>> floats;
        std::shared_ptr<MatrixProbe> projection;
        std::shared_ptr<MatrixProbe> view;
    };
    // An input left empty gets no source at all, so its port stays unconnected and the filter
    // falls back on its own default. The sources start out flagged new, which is why tests can
    // call Run() straight after staging.
    MatrixStage StageMatrix(const LightSource& light, std::optional<float> n = {}, std::optional<float> f = {},
                            std::optional<float> aspect = {})
    {
        // Replaces the fixture's blueprint, so a later Run() works on this stage and no longer on
        // one staged earlier in the same test.
        m_pBlueprint = NewBlueprint();
        MatrixStage staged;
        staged.filter = Add("Light.GetMatrix");
        staged.light = SourceInto<LightSource>(*staged.filter, "LightSource", "Light");
        staged.light->m_Value = light;
        // The order of this table fixes the indices in staged.floats that the tests use.
        const std::pair<const char*, std::optional<float>> floats[] = {{"Near", n}, {"Far", f}, {"Aspect Ratio", aspect}};
        for (const auto& each : floats)
            if (each.second)
            {
                staged.floats.push_back(SourceInto<float>(*staged.filter, each.first, "Float"));
                staged.floats.back()->m_Value = *each.second;
            }
        staged.projection = ProbeOn<MatrixProbe>(*staged.filter, "Projection-Matrix", "Matrix44f");
        staged.view = ProbeOn<MatrixProbe>(*staged.filter, "View-Matrix", "Matrix44f");
        // Has to follow the last connection, otherwise a fresh edge could count as new input and
        // hide what the sources' own flags do.
        ForgetNewEdges(*staged.filter);
        return staged;
    }

    // The flags stay as set from run to run; nothing lowers them after a run. A test that wants a
    // run with nothing new must lower them first.
    static void SourcesFlagNew(const MatrixStage& staged, bool flag)
    {
        staged.light->m_bValid = flag;
        for (const auto& source : staged.floats)
            source->m_bValid = flag;
    }
    // Looks at the latest run, so at least one Run() must have gone before, as back() needs a
    // filled list. This is not the opposite of NoneFlagged: if just one output is flagged, both
    // return false and either expectation fails.
    static bool BothFlagged(const MatrixStage& staged)
    {
        return staged.projection->m_vSeen.back().m_bValid && staged.view->m_vSeen.back().m_bValid;
    }
    static bool NoneFlagged(const MatrixStage& staged)
    {
        return !staged.projection->m_vSeen.back().m_bValid && !staged.view->m_vSeen.back().m_bValid;
    }
};

// Without inputs there is nothing new in either run, yet the output port must already carry a
// light that a consumer can read.
TEST_F(Lights, ALightSourceWithoutInputsHandsOnItsFirstLightNeverFlagged)
{
    std::shared_ptr<Filter> filter = Add("Light.LightSource");
    auto probe = ProbeOn<LightProbe>(*filter, "LightSource", "Light");
    Run();
    Run();
    ASSERT_EQ(2u, probe->m_vSeen.size());
    for (const auto& seen : probe->m_vSeen)
    {
        EXPECT_FALSE(seen.m_bValid);
        // Stops here on missing data, since the value compared below would then say nothing about
        // the filter.
        ASSERT_NE(nullptr, seen.m_pData);
        // As made: position (0, 0, 0, 1), colour 1, attenuation (0, 1, 0), cut-off 1, direction 0.
        ExpectSameLight(LightSource(), seen.m_Value);
        // The comparison above would follow a change of the constructor's defaults; this literal
        // pins the direction to 0, in contrast to the (0, 0, -1) that a run with new input fills
        // in.
        EXPECT_EQ(Vec(0, 0, 0), seen.m_Value.m_vSpotDirection);
    }
}

TEST_F(Lights, ALightSourceTakesItsInputsAndTheDefaultsForTheRest)
{
    // Differs from a new LightSource in the spot direction alone: once an input is new, the filter
    // sets (0, 0, -1) where no direction arrives.
    LightSource defaults; // what a run with new input makes of the inputs it lacks
    defaults.m_vSpotDirection = Vec(0, 0, -1);
    const struct
    {
        // Indices into the arrays "inputs" and "vectors" of the loop below.
        const char* name;
        // In port order: "Position", "Color", "Attenuation", "Spot Cutoff", "Spot Direction".
        std::vector<int> delivering;
        bool positionWithoutData; // connected, flagged new, but no value
        LightSource expected;
    } cases[] = {
        {"position-only", {0}, false, [&] {
             LightSource l = defaults;
             l.m_vPosition = {{1, 2, 3, 1}};
             return l;
         }()},
        {"spot-inputs-only", {3, 4}, false, [&] {
             LightSource l = defaults;
             l.m_fSpotCutoff = 45;
             l.m_vSpotDirection = Vec(0, -1, 0);
             return l;
         }()},
        {"everything", {0, 1, 2, 3, 4}, false, [&] {
             // Starts from a plain LightSource because the five inputs replace each default; the
             // type is the one field left as constructed.
             LightSource l;
             l.m_vPosition = {{1, 2, 3, 1}};
             l.m_vColor = {{0.5f, 0.25f, 0.125f, 1}};
             l.m_vAttenuation = Vec(1, 0.5f, 0.25f);
             l.m_fSpotCutoff = 45;
             l.m_vSpotDirection = Vec(0, -1, 0);
             return l;
         }()},
        {"colour-and-a-position-without-data", {1}, true, [&] {
             // A connected position without data counts as lacking: it keeps its default (0, 0, 0,
             // 1), while the colour still comes through with a fourth component of 1.
             LightSource l = defaults;
             l.m_vColor = {{0.5f, 0.25f, 0.125f, 1}};
             return l;
         }()},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> filter = Add("Light.LightSource");
        // Only the delivering inputs are connected; each hands on its value, flagged new.
        std::vector<bool*> valid;
        // Entry 3 is a placeholder that keeps the indices in step with the port names; the cut-off
        // is a float and gets its 45 from the other branch.
        const Ulvo::Vector3f vectors[] = {Vec(1, 2, 3), Vec(0.5f, 0.25f, 0.125f), Vec(1, 0.5f, 0.25f), {}, Vec(0, -1, 0)};
        const char* const inputs[] = {"Position", "Color", "Attenuation", "Spot Cutoff", "Spot Direction"};
        for (int i : each.delivering)
            if (i == 3)
            {
                auto cutoff = SourceInto<float>(*filter, inputs[i], "Float");
                cutoff->m_Value = 45;
                // Stores the address of a flag inside the source. The local pointer ends with this
                // block, so the address stays good through the graph holding the source filter.
                valid.push_back(&cutoff->m_bValid);
            }
            else
            {
                auto vector = SourceInto<Ulvo::Vector3f>(*filter, inputs[i], "Vector3f");
                vector->m_Value = vectors[i];
                valid.push_back(&vector->m_bValid);
            }
        if (each.positionWithoutData)
        {
            auto empty = SourceInto<Ulvo::Vector3f>(*filter, "Position", "Vector3f");
            // The source still flags its output as new but hands on a null pointer instead of its
            // value.
            empty->m_pHandOn = nullptr;
            valid.push_back(&empty->m_bValid);
        }
        auto probe = ProbeOn<LightProbe>(*filter, "LightSource", "Light");
        ForgetNewEdges(*filter);
        Run();
        ASSERT_EQ(1u, probe->m_vSeen.size());
        EXPECT_TRUE(probe->m_vSeen[0].m_bValid);
        ExpectSameLight(each.expected, probe->m_vSeen[0].m_Value);
        // No input selects the type, so a light from this filter is a point light even when spot
        // values were delivered.
        EXPECT_EQ(LightSource::PointLight, probe->m_vSeen[0].m_Value.m_iLightType);

        // With the flags lowered, the next run must leave the output unflagged and hand on the
        // same light object, not a fresh copy at another address.
        for (bool* flag : valid)
            *flag = false;
        Run();
        EXPECT_FALSE(probe->m_vSeen.back().m_bValid) << "nothing new";
        EXPECT_EQ(probe->m_vSeen[0].m_pData, probe->m_vSeen.back().m_pData);
    }
}

TEST_F(Lights, TheMatricesOfEachLightType)
{
    const struct
    {
        const char* name;
        LightSource light;
        // Left empty, these mean unconnected ports and so the filter's defaults: near 0.1, far 1,
        // aspect 1.
        std::optional<float> n, f, aspect;
        Matrix44f projection;
        // The inverse of the light's translation with no rotation: a light at (-4, 0, 0.5) gives a
        // view moved by (4, 0, -0.5).
        Matrix44f view;
    } cases[] = {
        // Near 0.1, far 1, aspect 1: m[10] = -1.1 / 0.9, m[14] = -0.2 / 0.9.
        {"point", Light(LightSource::PointLight, 1, 2, 3), {}, {}, {}, Perspective(1, 1, -1.2222223f, -0.22222224f), Moved(-1, -2, -3)},
        {"spot-90", Light(LightSource::SpotLight, 1, 2, 3, 90), {}, {}, {}, Perspective(1, 1, -1.2222223f, -0.22222224f), Moved(-1, -2, -3)},
        // tan 30 degrees = 1 / sqrt 3: m[5] = sqrt 3, m[0] = sqrt 3 / 2; n 1, f 3: -2 and -3.
        {"spot-60-aspect-2", Light(LightSource::SpotLight, -4, 0, 0.5f, 60), 1.0f, 3.0f, 2.0f,
         Perspective(0.8660254f, 1.7320508f, -2, -3), Moved(4, 0, -0.5f)},
        {"directional", Light(LightSource::DirectionalLight, 1, 2, 3), {}, {}, {}, [] {
             Matrix44f m = Matrix44f::Identity();
             // Orthographic depth: m[10] = -2 / (far - near) and m[14] = -(far + near) / (far -
             // near), here with the defaults 0.1 and 1.
             m[10] = -2.0f / 0.9f;
             m[14] = -(1.1f / 0.9f);
             return m;
         }(),
         Moved(-1, -2, -3)},
        {"directional-near-2-far-10", Light(LightSource::DirectionalLight, 0, 0, -7), 2.0f, 10.0f, 3.0f, [] {
             // The aspect of 3 given to this case leaves no trace: m[0] and m[5] stay 1 for a
             // directional light, whereas the perspective types divide m[0] by the aspect.
             Matrix44f m = Matrix44f::Identity();
             // Near 2 and far 10: -2 / 8 = -0.25, and below -(10 + 2) / 8 = -1.5.
             m[10] = -0.25f;
             m[14] = -1.5f;
             return m;
         }(),
         Moved(0, 0, 7)},
        // A far of -1: the far plane at infinity, m[10] = -0.999, m[14] = 2n (-0.999).
        {"point-far-infinite", Light(LightSource::PointLight, 0, 0, 0), {}, -1.0f, 2.0f, Perspective(0.5f, 1, -0.999f, -0.1998f), Moved(0, 0, 0)},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        MatrixStage staged = StageMatrix(each.light, each.n, each.f, each.aspect);
        Run();
        ASSERT_TRUE(BothFlagged(staged));
        ExpectSameMatrix(each.projection, staged.projection->m_vSeen.back().m_Value, "projection");
        ExpectSameMatrix(each.view, staged.view->m_vSeen.back().m_Value, "view");
        // The second run shows that the matrices are flagged for the run that computed them and
        // not again while the inputs stand still.
        SourcesFlagNew(staged, false);
        Run();
        EXPECT_TRUE(NoneFlagged(staged)) << "nothing new";
    }
}

// Each case first runs with good values to obtain matrices, then switches to the bad ones. Whether
// that run throws or not, the outputs must keep the same objects with the same contents.
TEST_F(Lights, AnUnknownTypeThrowsAndValuesWithoutFiniteMatricesKeepThem)
{
    const struct
    {
        const char* name;
        LightSource light;
        // Near equal to far makes the divisor far - near 0, as in 2 - 2. An empty value leaves
        // that input unconnected in both runs.
        std::optional<float> n, f;
        const char* error; // or nothing thrown
    } cases[] = {
        {"unknown", Light(LightSource::Unknown, 1, 2, 3), {}, {}, "Unknown Light Type"},
        {"type-7", Light(7, 1, 2, 3), {}, {}, "Unknown Light Type"},
        {"type-minus-1", Light(-1, 1, 2, 3), {}, {}, "Unknown Light Type"},
        {"point-near-0", Light(LightSource::PointLight, 5, 5, 5), 0.0f, {}, nullptr},
        {"spot-near-0", Light(LightSource::SpotLight, 5, 5, 5, 45), 0.0f, {}, nullptr},
        {"point-near-is-far", Light(LightSource::PointLight, 5, 5, 5), 2.0f, 2.0f, nullptr},
        {"directional-near-is-far", Light(LightSource::DirectionalLight, 5, 5, 5), 2.0f, 2.0f, nullptr},
        {"spot-cutoff-0", Light(LightSource::SpotLight, 5, 5, 5, 0), {}, {}, nullptr},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        // Near and far are connected at harmless values, 0.5 and 4, just where the case replaces
        // them later; the connections cannot change between the two runs.
        MatrixStage staged = StageMatrix(Light(LightSource::PointLight, 1, 2, 3), each.n ? 0.5f : std::optional<float>(),
                                         each.f ? 4.0f : std::optional<float>());
        Run();
        ASSERT_TRUE(BothFlagged(staged));
        const Matrix44f* projection = staged.projection->m_vSeen.back().m_pData;
        const Matrix44f* view = staged.view->m_vSeen.back().m_pData;
        // Copies are needed beside the pointers, because a filter writing into its matrices in
        // place would keep the address and still lose the old values.
        const Matrix44f projectionBefore = *projection;
        const Matrix44f viewBefore = *view;

        staged.light->m_Value = each.light;
        if (each.n)
            staged.floats[0]->m_Value = *each.n;
        // Index 1 is the far only because the cases that give a far also give a near. A case with
        // a far alone would have it at index 0.
        if (each.f)
            staged.floats[1]->m_Value = *each.f;
        if (each.error)
        {
            // The message must match exactly, and the exception has to travel through Run() to the
            // caller.
            EXPECT_EQ(each.error, UlvoTest::ErrorText<std::runtime_error>([this] { Run(); }));
        }
        else
        {
            Run();
            EXPECT_TRUE(NoneFlagged(staged));
        }
        EXPECT_EQ(projectionBefore, *projection);
        EXPECT_EQ(viewBefore, *view);
        // Reads the ports directly, as the probes may have recorded nothing in a run that threw.
        EXPECT_EQ(projection, DataAt<Matrix44f>(*staged.filter, "Projection-Matrix"));
        EXPECT_EQ(view, DataAt<Matrix44f>(*staged.filter, "View-Matrix"));
    }
}

TEST_F(Lights, GetMatrixRecomputesWhenAnyPortIsNewAndNotWithoutALight)
{
    // All three floats are given, so staged.floats[2] below is the aspect ratio.
    MatrixStage staged = StageMatrix(Light(LightSource::PointLight, 1, 2, 3), 1.0f, 3.0f, 1.0f);
    // Lowered before the first run, so a light is connected and has data, but nothing asks for a
    // computation yet.
    SourcesFlagNew(staged, false);
    Run();
    EXPECT_TRUE(NoneFlagged(staged)) << "nothing new: no matrices yet";
    EXPECT_EQ(Matrix44f::Identity(), staged.projection->m_vSeen.back().m_Value);

    staged.floats[2]->m_Value = 2.0f;
    // The aspect alone is new. The light and the planes are read again although unflagged, and
    // m[0] becomes 1 / 2 = 0.5.
    staged.floats[2]->m_bValid = true;
    Run();
    staged.floats[2]->m_bValid = false;
    EXPECT_TRUE(BothFlagged(staged));
    EXPECT_FLOAT_EQ(0.5f, staged.projection->m_vSeen.back().m_Value[0]) << "aspect 2";
    Run();
    EXPECT_TRUE(NoneFlagged(staged));

    staged.light->m_Value = Light(LightSource::PointLight, 0, 0, 9);
    // Now the light alone is new; its z of 9 appears negated in element 14 of the view.
    staged.light->m_bValid = true;
    Run();
    EXPECT_TRUE(BothFlagged(staged));
    EXPECT_FLOAT_EQ(-9.0f, staged.view->m_vSeen.back().m_Value[14]);

    // A light connected but without data: nothing done, nothing flagged, nothing thrown.
    MatrixStage empty = StageMatrix(Light(LightSource::Unknown, 1, 2, 3), 1.0f);
    // The source's value is of type Unknown and would make the run throw if it reached the filter.
    // The near is still flagged new, so new input by itself must not start a computation.
    empty.light->m_pHandOn = nullptr;
    Run();
    Run();
    // The pointers are checked as well as the flags: without light data neither output may hand on
    // a matrix.
    EXPECT_EQ(nullptr, empty.projection->m_vSeen.back().m_pData);
    EXPECT_EQ(nullptr, empty.view->m_vSeen.back().m_pData);
    EXPECT_TRUE(NoneFlagged(empty));
}

TEST_F(Lights, PortsInTheirOrderAndSavedKeys)
{
    const struct
    {
        const char* type;
        // Ports and classes run in parallel, one class per port, with the outputs at the end. The
        // keys are what saved blueprints contain, so changing one would cut off stored graphs.
        std::vector<std::string> ports;
        std::vector<std::string> classes;
        std::vector<std::string> keys;
    } cases[] = {
        {"Light.LightSource",
         {"Position", "Color", "Attenuation", "Spot Cutoff", "Spot Direction", "LightSource"},
         {"Ulvo::Vector3fPort", "Ulvo::Vector3fPort", "Ulvo::Vector3fPort", "Ulvo::FloatPort", "Ulvo::Vector3fPort",
          "Ulvo::GFX::LightSourcePort"},
         {"hInPosition", "hInColor", "hInAttenuation", "hInSpotCutOff", "hInSpotDirection", "hOutLightSource"}},
        {"Light.GetMatrix",
         {"LightSource", "Near", "Far", "Aspect Ratio", "Projection-Matrix", "View-Matrix"},
         {"Ulvo::GFX::LightSourcePort", "Ulvo::FloatPort", "Ulvo::FloatPort", "Ulvo::FloatPort", "Ulvo::Matrix44fPort",
          "Ulvo::Matrix44fPort"},
         {"hLightSourceIn", "hNear", "hFar", "hAspectRatio", "hOutMatrixProjection", "hOutMatrixView"}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.type);
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> filter = Add(each.type);
        EXPECT_EQ(each.ports, UlvoTest::PortNames(*filter));
        for (size_t i = 0; i < each.ports.size(); ++i)
        {
            const PortHandle<Port> port = FindPort(*filter, each.ports[i]);
            EXPECT_EQ(each.classes[i], port->GetNameOfClass()) << each.ports[i];
            // The outputs are the last ports, two for "Light.GetMatrix" and one for
            // "Light.LightSource". Of six ports, i + 2 >= 6 holds for 4 and 5, and i + 1 >= 6 for
            // 5 alone.
            const bool source = i + (each.type == std::string("Light.GetMatrix") ? 2 : 1) >= each.ports.size();
            EXPECT_EQ(source, port->IsSourcePort()) << each.ports[i];
        }
        // Neither filter has settings of its own, which is also why the saved keys below are port
        // keys and nothing else.
        EXPECT_TRUE(PaneOf(*filter)->Labels().empty());
    }

    // Both in one graph: the light source feeds the matrices.
    m_pBlueprint = NewBlueprint();
    std::shared_ptr<Filter> light = Add("Light.LightSource");
    std::shared_ptr<Filter> matrices = Add("Light.GetMatrix");
    SourceInto<Ulvo::Vector3f>(*light, "Position", "Vector3f")->m_Value = Vec(4, 5, 6);
    Connect(*light, "LightSource", *matrices, "LightSource");
    // The probe is saved with the graph; LoadedProbeOn finds it again after loading.
    ProbeOn<MatrixProbe>(*matrices, "View-Matrix", "Matrix44f");
    Run();
    TiXmlDocument document;
    SaveAndLoad(document);
    // Reads the same table as the port check, so the two stay in step; the indices follow the
    // order of the cases.
    EXPECT_EQ(cases[0].keys, SavedKeys(document, "Light.LightSource"));
    EXPECT_EQ(cases[1].keys, SavedKeys(document, "Light.GetMatrix"));

    // The loaded graph runs: the position (set again, source values are not stored) reaches the view.
    std::shared_ptr<Filter> loadedLight = FilterOfType("Light.LightSource");
    // The filters are looked up anew by type, because the pointers taken before saving belong to
    // the graph that was built by hand.
    Neighbour<SourceFilterT<Ulvo::Vector3f>>(*loadedLight, "Position")->m_Value = Vec(4, 5, 6);
    auto probe = LoadedProbeOn<MatrixProbe>(*FilterOfType("Light.GetMatrix"), "View-Matrix");
    Run();
    // A count of one shows that the loaded probe starts empty and that this single run already
    // delivers the flagged view.
    ASSERT_EQ(1u, probe->m_vSeen.size());
    EXPECT_TRUE(probe->m_vSeen[0].m_bValid);
    ExpectSameMatrix(Moved(-4, -5, -6), probe->m_vSeen[0].m_Value);
}
} // namespace

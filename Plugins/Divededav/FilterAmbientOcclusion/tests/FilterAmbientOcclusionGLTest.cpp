// Temporal screen-space ambient occlusion on the real driver, fed by a small geometry pass: a plane
// facing the camera keeps its colour and a crease darkens; bypass; the histories and the work
// textures; the uniforms the passes get; stored values; frames that must not run; the GL state
// and objects the filter leaves behind.
#include "Plugins/Divededav/FilterAmbientOcclusion/tests/support/OcclusionWorkTextures.h"
#include "support/OcclusionGraphTest.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace Ulvo::DiveDedav;
using namespace UlvoTest::OcclusionScene;
using TemporalOcclusionTest::WorkTextures;
using TemporalOcclusionTest::WorkTexturesOf;
using UlvoTest::Added;
using UlvoTest::LevelParameter;
using UlvoTest::LiveObjects;
using UlvoTest::LivePrograms;
using UlvoTest::LiveTextures;
using UlvoTest::MatrixSource;
using UlvoTest::PrimitivesDrawnBy;
using UlvoTest::ReadTextureBytes;
using UlvoTest::SceneTargets;
using UlvoTest::TextureProbe2D;
using UlvoTest::TextureSource2D;

// Each test connects matrix and texture sources to the filter, draws a scene into the source
// textures, runs the graph and reads back pixels, uniforms and the probe's record. The filter's
// private programs and textures are found by comparing the live GL names before and after a step,
// so each snapshot has to be taken right before the step that makes them. The filter darkens the
// colour texture in place and carries histories, seeds and the last view from frame to frame; the
// scene is therefore redrawn for every measured frame, and a new blueprint gives a filter without
// a past.
constexpr const char* SSAO = "Ombrix.SSAO";

// The program among the names that has an active uniform of the type at the location.
GLuint ProgramWithUniform(const std::set<GLuint>& programs, GLint location, GLenum type)
{
    // The first match wins, so callers choose a location and type that single out one program: a
    // vec4 at 6 for the occlusion pass, a float at 3 for the invalidation pass.
    for (GLuint program : programs)
    {
        GLint count = 0;
        glGetProgramInterfaceiv(program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
        for (GLint i = 0; i < count; ++i)
        {
            // GL writes the values in the order of this list: the location first, then the type.
            const GLenum properties[2] = {GL_LOCATION, GL_TYPE};
            GLint values[2] = {};
            glGetProgramResourceiv(program, GL_UNIFORM, GLuint(i), 2, properties, 2, nullptr, values);
            if (values[0] == location && GLenum(values[1]) == type)
                return program;
        }
    }
    // 0 is never the name of a program, so callers assert against it before they read uniforms.
    return 0;
}

// Uniform values belong to the program and outlast the frame, which is why they can be read after
// Run. The count is in floats and has to cover the whole uniform, such as 16 for a 4x4 matrix;
// with a smaller one GL reports an error and writes nothing.
std::vector<float> Uniform(GLuint program, GLint location, int count)
{
    std::vector<float> values(static_cast<size_t>(count));
    glGetnUniformfv(program, location, GLsizei(count * sizeof(float)), values.data());
    return values;
}

// Holds the graph's sources so that tests can swap a value, a texture id or the handed-on pointer
// between frames. Build has to come before Frame, and again after each new blueprint, since the
// handles would otherwise still refer to the old graph.
class FilterAmbientOcclusionGLTest : public UlvoTest::OcclusionGraphTest
{
protected:
    FilterAmbientOcclusionGLTest() : OcclusionGraphTest(L"FilterAmbientOcclusion") {}

    // The filter with a source on each input (the targets' textures, the view and projection
    // above) and a probe on "Color Out".
    void Build(const SceneTargets& targets)
    {
        m_pFilter = Add(SSAO);
        ConnectSources(targets);
        ProbeOutput("Color Out");
    }

    // Kept apart from Build because the broken-shader test connects the sources in a callback,
    // without adding the filter itself.
    void ConnectSources(const SceneTargets& targets)
    {
        m_pView = MatrixInput("View-Matrix", View);
        m_pProjection = MatrixInput("Projection-Matrix", Projection);
        m_pColor = TextureInput("Color", targets.color);
        m_pDepth = TextureInput("Depth", targets.depth);
        m_pNormal = TextureInput("Normal", targets.normal);
    }

    // Draws the scene into the targets, then runs the graph: one frame.
    void Frame(SceneTargets& targets, const std::vector<UlvoTest::SceneTriangle>& scene,
               const Ulvo::Matrix44f& view = View)
    {
        // The previous run multiplied its occlusion into this colour texture; without a new
        // drawing the darkening would pile up from frame to frame.
        targets.Draw(scene, Projection, view);
        // The filter has to get the same view the depth and normals were drawn with, or its
        // reconstructed positions would not fit the scene.
        m_pView->m_Value = view;
        Run();
    }

    // The last frame handed the very "Color" object on, valid.
    bool HandedOn() const { return OcclusionGraphTest::HandedOn(*m_pColor); }

    // The colour after the frame over the scene's colour, per texel (red channel).
    static std::vector<double> Factors(const SceneTargets& targets)
    {
        const std::vector<std::uint8_t> after = ReadTextureBytes(targets.color);
        std::vector<double> factors;
        // Both scenes are drawn with red 204, so an untouched texel gives 1.0 and one darkened to
        // 102 gives 0.5. The step of 4 skips the other channels.
        for (size_t k = 0; k < after.size(); k += 4)
            factors.push_back(after[k] / 204.0);
        return factors;
    }

    std::shared_ptr<MatrixSource> m_pView;
    std::shared_ptr<MatrixSource> m_pProjection;
    std::shared_ptr<TextureSource2D> m_pColor;
    std::shared_ptr<TextureSource2D> m_pDepth;
    std::shared_ptr<TextureSource2D> m_pNormal;
};

TEST_F(FilterAmbientOcclusionGLTest, ThePaneOffersBypassDistanceAndSamplesFourToSixtyFour)
{
    UlvoTest::RecordingInstrumenter pane;
    Add(SSAO)->Instrument(pane);
    // The first three rows come from the base filter. The empty label belongs to the info text,
    // which is why that row is fetched by its index 3 below.
    EXPECT_EQ((std::vector<std::string>{"Main Device", "Main Context", "Reset", "", "Bypass", "Max occlusion distance",
                                        "Max AO samples"}),
              pane.Labels());
    const UlvoTest::InstrumentRow& info = pane.Rows()[3];
    EXPECT_EQ("AddInfoText", info.m_sKind);
    EXPECT_EQ("This is an implementation of SSAO.", info.m_sText);
    EXPECT_EQ("AddBool", pane.Row("Bypass").m_sKind);
    EXPECT_FALSE(pane.Bound<bool>("Bypass"));
    EXPECT_EQ("AddValue", pane.Row("Max occlusion distance").m_sKind);
    EXPECT_EQ(4.0f, pane.Bound<float>("Max occlusion distance"));
    const UlvoTest::InstrumentRow& samples = pane.Row("Max AO samples");
    EXPECT_EQ("AddRangedValue", samples.m_sKind);
    EXPECT_EQ(16, pane.Bound<int>("Max AO samples"));
    EXPECT_EQ(4.0, samples.m_dMinimum);
    EXPECT_EQ(64.0, samples.m_dMaximum);
    EXPECT_EQ(1.0, samples.m_dStep);
    // Without callbacks an edit only writes the bound field, and the next frame reads it from
    // there.
    for (const char* label : {"Bypass", "Max occlusion distance", "Max AO samples"})
        EXPECT_FALSE(pane.Row(label).m_Callback) << label;
}
// Checks the scenes themselves against a calculation on the CPU, since the other tests rely on
// their depth, normals and colour.
TEST_F(FilterAmbientOcclusionGLTest, TheTestPassDrawsTheScenesAsTheCpuSeesThem)
{
    SceneTargets targets(Size, Size);
    // The walls of the crease z = |x| stand at 45 degrees, so their unit normals are (s, 0, s) on
    // the left and (-s, 0, s) on the right.
    const double s = 1.0 / std::sqrt(2.0);
    for (const bool crease : {false, true})
    {
        SCOPED_TRACE(crease ? "crease" : "plane");
        targets.Draw(crease ? Crease : Plane, Projection, View);
        const std::vector<float> depths = UlvoTest::ReadDepth2D(targets.depth);
        const std::vector<float> normals = UlvoTest::ReadTexture2D(targets.normal);
        const std::vector<float> positions = UlvoTest::ReadTexture2D(targets.position);
        const std::vector<std::uint8_t> colours = ReadTextureBytes(targets.color);
        for (int j = 0; j < Size; ++j)
            for (int i = 0; i < Size; ++i)
            {
                // The ray through the texel's centre meets z = 0, or z = |x|, at the distance L.
                const double nx = (i + 0.5) / Size * 2.0 - 1.0;
                // Texel centres in -1..1: with 32 texels, index 0 gives -0.96875 and index 31
                // gives 0.96875.
                const double ny = (j + 0.5) / Size * 2.0 - 1.0;
                const double x0 = nx * 0.5, y0 = ny * 0.5; // the ray's slope per unit distance
                // The camera is at z = 5 and looks down -z, so the ray is at x = x0 L, z = 5 - L.
                // Setting 5 - L = |x0| L for the crease gives L = 5 / (1 + |x0|); the plane z = 0
                // is met at L = 5 by every ray.
                const double L = crease ? 5.0 / (1.0 + std::fabs(x0)) : 5.0;
                // With near 1 and far 10 this gives -1 at L = 1 and 1 at L = 10. The plane at L =
                // 5 gives 35 / 45 = 0.778, stored as a depth of 0.889.
                const double ndcZ = (11.0 * L - 20.0) / (9.0 * L); // (f + n) / (f - n) - 2fn / ((f - n) L)
                const size_t k = size_t(j * Size + i);
                ASSERT_NEAR(ndcZ * 0.5 + 0.5, depths[k], 1e-5) << i << ", " << j;
                EXPECT_NEAR(x0 * L, positions[4 * k], 1e-4) << i << ", " << j;
                EXPECT_NEAR(y0 * L, positions[4 * k + 1], 1e-4) << i << ", " << j;
                EXPECT_NEAR(5.0 - L, positions[4 * k + 2], 1e-4) << i << ", " << j;
                EXPECT_EQ(1.0f, positions[4 * k + 3]);
                // The fold is at x = 0, between the two middle columns, so the half of the image
                // decides which wall a texel shows.
                const double wall = i < Size / 2 ? s : -s;
                EXPECT_NEAR(crease ? wall : 0.0, normals[4 * k], 1e-3) << i << ", " << j;
                EXPECT_NEAR(crease ? s : 1.0, normals[4 * k + 2], 1e-3) << i << ", " << j;
                EXPECT_EQ((std::vector<std::uint8_t>{204, 153, 102, 255}),
                          std::vector<std::uint8_t>(colours.begin() + long(4 * k), colours.begin() + long(4 * k + 4)));
            }
    }
}

// Three frames each, so that both the start from cleared histories and the blending with reused
// occlusion are covered.
TEST_F(FilterAmbientOcclusionGLTest, AFacingPlaneKeepsItsColourAndACreaseDarkensNearItsFold)
{
    SceneTargets targets(Size, Size);
    Build(targets);
    // Frames one after the other: the first without history, the later ones reusing it.
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE("plane, frame " + std::to_string(frame));
        Frame(targets, Plane);
        EXPECT_TRUE(HandedOn());
        const std::vector<double> factors = Factors(targets);
        // The lowest factor is checked, so a single wrongly darkened texel fails the frame; 0.95
        // leaves room for rounding and slight sampling noise.
        EXPECT_GE(*std::min_element(factors.begin(), factors.end()), 0.95);
    }

    // A new graph brings a new filter, so the crease does not start from the plane's histories.
    m_pBlueprint = NewBlueprint();
    Build(targets);
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE("crease, frame " + std::to_string(frame));
        Frame(targets, Crease);
        EXPECT_TRUE(HandedOn());
        const std::vector<double> factors = Factors(targets);
        // The fold lies between columns 15 and 16: columns 14 to 17 are within 2 texels of it.
        for (int j = 0; j < Size; ++j)
            for (int i = Size / 2 - 2; i < Size / 2 + 2; ++i)
                EXPECT_LE(factors[size_t(j * Size + i)], 0.8) << "texel " << i << ", " << j;
        // The picture is saved once, from the last frame, when the history has taken part.
        if (frame == 2)
        {
            EXPECT_TRUE(UlvoTest::SaveTexturePng(targets.color, "TemporalOcclusionCrease"));
        }
    }
}

TEST_F(FilterAmbientOcclusionGLTest, BypassHandsTheColourOnUntouchedAndKeepsSeedsAndViewForTheNextFrame)
{
    SceneTargets targets(Size, Size);
    // Building the graph makes the filter's programs, so the names from before are needed to tell
    // them from the rest.
    const std::set<GLuint> programsBefore = LivePrograms();
    Build(targets);
    const std::set<GLuint> programs = Added(programsBefore, LivePrograms());
    const GLuint occlusionProgram = ProgramWithUniform(programs, 6, GL_FLOAT_VEC4);
    ASSERT_NE(0u, occlusionProgram);

    const Ulvo::Matrix44f first = View;
    // This frame draws, so it advances the seeds by one step and leaves its view as the previous
    // one.
    Frame(targets, Crease, first);

    // A bypassed frame seen through another view: nothing drawn, the colour bit for bit as drawn.
    SetInPane([](UlvoTest::RecordingInstrumenter& pane) { pane.Set("Bypass", true); });
    // Differs from the first view, so a bypassed frame that kept its own view would show up in the
    // reprojection checked below.
    const Ulvo::Matrix44f second = UlvoTest::Translation(0.5f, 0.0f, -5.0f);
    // Drawn by hand instead of through Frame, because the colour has to be read between the
    // drawing and the run.
    targets.Draw(Crease, Projection, second);
    const std::vector<std::uint8_t> drawn = ReadTextureBytes(targets.color);
    m_pView->m_Value = second;
    EXPECT_EQ(0u, PrimitivesDrawnBy([&] { Run(); }));
    EXPECT_EQ(drawn, ReadTextureBytes(targets.color));
    EXPECT_TRUE(HandedOn());

    // The next frame gets the seeds of one frame and reprojects into the first frame's view.
    SetInPane([](UlvoTest::RecordingInstrumenter& pane) { pane.Set("Bypass", false); });
    const Ulvo::Matrix44f third = UlvoTest::Translation(-0.25f, 0.1f, -5.0f);
    EXPECT_LT(0u, PrimitivesDrawnBy([&] { Frame(targets, Crease, third); }));
    // A frame sends its seeds and then raises them: the first sent 0 and 0, the bypassed one left
    // them alone, so this one sends exactly one step.
    EXPECT_EQ((std::vector<float>{32.0f, 32.0f, 3.1415927f, 2.7182817f}), Uniform(occlusionProgram, 6, 4));
    // Projection x first view x inverse of the third view. The third view only moves by (-0.25,
    // 0.1, -5), so its inverse moves by (0.25, -0.1, 5).
    const Ulvo::MatrixT<double, 4, 4> expected = UlvoTest::InDouble(Projection) * UlvoTest::InDouble(first) *
                                                 UlvoTest::InDouble(UlvoTest::Translation(0.25f, -0.1f, 5.0f));
    const std::vector<float> reprojection = Uniform(occlusionProgram, 3, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], reprojection[size_t(i)], 1e-6) << i;

    // A bypassed frame of another size still gets four work textures at that size.
    SetInPane([](UlvoTest::RecordingInstrumenter& pane) { pane.Set("Bypass", true); });
    const std::set<GLuint> before = LiveTextures();
    const GLuint smaller = Keep(UlvoTest::MakeTexture2D(GL_RGBA8, 24, 20));
    // Only "Color" changes its size; it alone sets the size of the work textures, and a bypassed
    // frame does not look at "Depth" or "Normal".
    m_pColor->m_Value.m_uiID = smaller;
    const std::set<GLuint> withSmaller = LiveTextures();
    Run();
    const std::set<GLuint> made = Added(withSmaller, LiveTextures());
    EXPECT_EQ(4u, made.size());
    for (GLuint texture : made)
    {
        EXPECT_EQ(24, LevelParameter(texture, GL_TEXTURE_WIDTH));
        EXPECT_EQ(20, LevelParameter(texture, GL_TEXTURE_HEIGHT));
    }
    // The set from before already holds four work textures, so the one texture more is the new
    // colour texture.
    EXPECT_EQ(before.size() + 1, LiveTextures().size()) << "the old work textures are gone";
    EXPECT_TRUE(HandedOn());
}

TEST_F(FilterAmbientOcclusionGLTest, AfterAFrameTheHistoriesHoldItsOcclusionAndItsDepthInTheDepthsFormat)
{
    // The depth blit needs equal formats on both sides, so the history has to follow whichever
    // format the input has.
    for (const GLenum format : {GLenum(GL_DEPTH_COMPONENT32F), GLenum(GL_DEPTH_COMPONENT24)})
    {
        SCOPED_TRACE(format == GL_DEPTH_COMPONENT24 ? "24-bit depth" : "32-bit float depth");
        m_pBlueprint = NewBlueprint();
        SceneTargets targets(Size, Size, format);
        Build(targets);
        // Taken after Build, when the scene's textures exist already, so what the frame adds is
        // the filter's work textures alone.
        const std::set<GLuint> before = LiveTextures();
        Frame(targets, Crease);
        const WorkTextures work = WorkTexturesOf(Added(before, LiveTextures()));
        ASSERT_EQ(2u, work.occlusion.size());
        ASSERT_NE(0u, work.depthHistory);
        EXPECT_EQ(GLint(format), LevelParameter(work.depthHistory, GL_TEXTURE_INTERNAL_FORMAT));
        // Compared for exact equality, as a blit between equal formats and sizes changes no value.
        EXPECT_EQ(UlvoTest::ReadDepth2D(targets.depth), UlvoTest::ReadDepth2D(work.depthHistory));
        // Both hold this frame's occlusion, which darkens the fold (a copy the wrong way would
        // leave both at the cleared 1).
        const std::vector<float> occlusion = UlvoTest::ReadTexture2D(work.occlusion[0]);
        // The current occlusion and its history share one format and cannot be told apart here, so
        // the test asks that they be equal and then looks at one of them.
        EXPECT_EQ(occlusion, UlvoTest::ReadTexture2D(work.occlusion[1]));
        // Four floats per texel: with 32 texels a side this is the red value at column 16 of row
        // 16, right beside the fold.
        EXPECT_LT(occlusion[4 * (Size * Size / 2 + Size / 2)], 0.8f);

        // A "Depth" of the other format takes the history along.
        const GLenum other = format == GL_DEPTH_COMPONENT24 ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24;
        SceneTargets otherTargets(Size, Size, other);
        otherTargets.Draw(Crease, Projection, View);
        // The size stays the same, so only the depth history is replaced. That is why exactly one
        // new texture is expected below.
        m_pDepth->m_Value.m_uiID = otherTargets.depth;
        const std::set<GLuint> beforeOther = LiveTextures();
        Run();
        const std::set<GLuint> now = Added(beforeOther, LiveTextures());
        ASSERT_EQ(1u, now.size());
        EXPECT_EQ(GLint(other), LevelParameter(*now.begin(), GL_TEXTURE_INTERNAL_FORMAT));
        EXPECT_EQ(UlvoTest::ReadDepth2D(otherTargets.depth), UlvoTest::ReadDepth2D(*now.begin()));
        // The blueprint and the fixture's handle both keep the filter alive; both let go of it
        // while this round's targets still exist, and the next format starts with a new filter.
        m_pBlueprint = NewBlueprint();
        m_pFilter.reset();
    }
}

// New histories must offer nothing to reuse: occlusion 1 leaves the colour alone, and a depth of
// 1.0 lies on the far plane, which no surface of the scene reaches.
TEST_F(FilterAmbientOcclusionGLTest, NewWorkTexturesComeWithHistoriesOfOneAndTheFarPlane)
{
    SceneTargets targets(Size, Size);
    SceneTargets smaller(24, 20);
    Build(targets);
    // A bypassed frame allocates the work textures but runs no pass, so their first contents can
    // still be read.
    SetInPane([](UlvoTest::RecordingInstrumenter& pane) { pane.Set("Bypass", true); });
    // A failed ASSERT leaves only this lambda; the test goes on after the call.
    const auto expectFresh = [&](const std::set<GLuint>& textures, int width, int height) {
        const WorkTextures work = WorkTexturesOf(textures);
        ASSERT_EQ(2u, work.occlusion.size());
        ASSERT_NE(0u, work.invalidation);
        ASSERT_NE(0u, work.depthHistory);
        for (GLuint texture : {work.occlusion[0], work.occlusion[1], work.invalidation, work.depthHistory})
        {
            EXPECT_EQ(width, LevelParameter(texture, GL_TEXTURE_WIDTH));
            EXPECT_EQ(height, LevelParameter(texture, GL_TEXTURE_HEIGHT));
        }
        // One of the two occlusion textures is the history: all ones in both channels.
        bool historyOfOnes = false;
        // The current occlusion texture is not cleared and may hold anything, so it is enough that
        // one of the two is all ones.
        for (GLuint texture : work.occlusion)
        {
            const std::vector<float> texels = UlvoTest::ReadTexture2D(texture);
            bool ones = true;
            // The texture has two channels but reads back as four floats per texel, so only the
            // first two are compared.
            for (size_t k = 0; k < texels.size(); k += 4)
                ones = ones && texels[k] == 1.0f && texels[k + 1] == 1.0f;
            historyOfOnes = historyOfOnes || ones;
        }
        EXPECT_TRUE(historyOfOnes);
        const std::vector<float> depths = UlvoTest::ReadDepth2D(work.depthHistory);
        EXPECT_EQ(std::vector<float>(size_t(width * height), 1.0f), depths);
    };

    std::set<GLuint> before = LiveTextures();
    Frame(targets, Crease);
    expectFresh(Added(before, LiveTextures()), Size, Size);

    // A frame that fills the histories, then one of another size.
    SetInPane([](UlvoTest::RecordingInstrumenter& pane) { pane.Set("Bypass", false); });
    // Puts real occlusion and depth into the histories, so that contents carried over to the next
    // size would be noticed.
    Frame(targets, Crease);
    SetInPane([](UlvoTest::RecordingInstrumenter& pane) { pane.Set("Bypass", true); });
    // The snapshot is renewed so that the work textures of the first size do not count as added.
    before = LiveTextures();
    m_pColor->m_Value.m_uiID = smaller.color;
    Run();
    expectFresh(Added(before, LiveTextures()), 24, 20);
}

TEST_F(FilterAmbientOcclusionGLTest, ThePassesGetTheProjectionTermsNormalMatrixReprojectionAndGrowingSeeds)
{
    SceneTargets targets(Size, Size);
    const std::set<GLuint> programsBefore = LivePrograms();
    Build(targets);
    const std::set<GLuint> programs = Added(programsBefore, LivePrograms());
    ASSERT_EQ(3u, programs.size());
    // The location and type tell the programs apart: the occlusion program also uses location 3,
    // but for a matrix.
    const GLuint occlusion = ProgramWithUniform(programs, 6, GL_FLOAT_VEC4);
    const GLuint invalidation = ProgramWithUniform(programs, 3, GL_FLOAT);
    ASSERT_NE(0u, occlusion);
    ASSERT_NE(0u, invalidation);
    SetInPane([](UlvoTest::RecordingInstrumenter& pane) {
        // Neither value is the default (4.0 and 16), so the uniforms show that the edits reached
        // the passes.
        pane.Set("Max occlusion distance", 2.5f);
        pane.Set("Max AO samples", 40);
    });

    // Near 1, far 10: Q = (1 / 2, 1 / 2, -(f - n) / 2fn, (f + n) / 2fn), D = (2nf, f + n, n - f).
    const std::vector<float> q = {0.5f, 0.5f, float(-9.0 / 20.0), float(11.0 / 20.0)};
    // Here P[10] = -11/9 and P[14] = -20/9, so a = (-20/9) / (-20/9) = 1 and b = (-20/9) / (-2/9)
    // = 10. That gives 2ab = 20, b + a = 11 and a - b = -9.
    const std::vector<float> d = {20.0f, 11.0f, -9.0f};
    // The views move along x and then along all three axes, so a swapped order or a stale previous
    // view changes the matrix.
    const Ulvo::Matrix44f views[3] = {View, UlvoTest::Translation(1.0f, 0.0f, -5.0f),
                                      UlvoTest::Translation(1.0f, -0.5f, -6.0f)};
    // A new filter starts with the identity as its previous view, so the first reprojection is the
    // projection times the inverse view.
    Ulvo::Matrix44f previous = Ulvo::Matrix44f::Identity();
    float seeds[2] = {0.0f, 0.0f};
    for (const Ulvo::Matrix44f& view : views)
    {
        Frame(targets, Crease, view);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(q[i], Uniform(invalidation, 0, 4)[i]) << i;
            EXPECT_FLOAT_EQ(q[i], Uniform(occlusion, 1, 4)[i]) << i;
        }
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(d[i], Uniform(invalidation, 1, 3)[i]) << i;
            EXPECT_FLOAT_EQ(d[i], Uniform(occlusion, 2, 3)[i]) << i;
        }
        // R = P Vprev V^-1; the views only move, so V^-1 moves back.
        const Ulvo::Matrix44f back = UlvoTest::Translation(-view(0, 3), -view(1, 3), -view(2, 3));
        const Ulvo::MatrixT<double, 4, 4> r =
            UlvoTest::InDouble(Projection) * UlvoTest::InDouble(previous) * UlvoTest::InDouble(back);
        for (int i = 0; i < 16; ++i)
        {
            // Both passes reproject with the same matrix, though at different locations: 2 in the
            // invalidation program and 3 in the occlusion program.
            EXPECT_NEAR(r[i], Uniform(invalidation, 2, 16)[size_t(i)], 1e-6) << i;
            EXPECT_NEAR(r[i], Uniform(occlusion, 3, 16)[size_t(i)], 1e-6) << i;
        }
        // The normal matrix of a move is the identity.
        EXPECT_EQ((std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}), Uniform(occlusion, 0, 9));
        EXPECT_EQ(2.5f, Uniform(invalidation, 3, 1)[0]);
        EXPECT_EQ(2.5f, Uniform(occlusion, 4, 1)[0]);
        GLint samples = 0;
        glGetUniformiv(occlusion, 5, &samples);
        EXPECT_EQ(40, samples);
        EXPECT_EQ((std::vector<float>{32.0f, 32.0f, seeds[0], seeds[1]}), Uniform(occlusion, 6, 4));
        // Added up in float, step by step as the filter does, because the seeds are compared
        // exactly.
        seeds[0] += 3.1415927f;
        seeds[1] += 2.7182817f;
        previous = view;
    }
}

TEST_F(FilterAmbientOcclusionGLTest, HandlesAndValuesSurviveABlueprintAndStoredSampleCountsKeepToTheirRange)
{
    SceneTargets targets(Size, Size);
    Build(targets);
    SetInPane([](UlvoTest::RecordingInstrumenter& pane) {
        pane.Set("Bypass", true);
        pane.Set("Max occlusion distance", 2.5f);
        pane.Set("Max AO samples", 33);
    });
    // The fixture's handles would keep the first graph's filters alive beside the loaded ones, so
    // all are dropped before the first load.
    m_pView.reset();
    m_pProjection.reset();
    m_pColor.reset();
    m_pDepth.reset();
    m_pNormal.reset();
    m_pProbe.reset();
    m_pFilter.reset();
    const struct
    {
        const char* stored; // nothing: as saved
        // Stored counts are clamped to 4..64: 65 and 1000 load as 64, 0 and -7 as 4, while the
        // lower bound 4 itself stays.
        int loaded;
    } counts[] = {{nullptr, 33}, {"1000", 64}, {"65", 64}, {"0", 4}, {"-7", 4}, {"4", 4}};
    // Each round saves the graph that the round before it loaded.
    for (const auto& count : counts)
    {
        SCOPED_TRACE(count.stored ? count.stored : "as saved");
        TiXmlDocument document;
        SaveAndLoad(document, [&](TiXmlDocument& file) {
            if (count.stored)
                SavedUserData(file, SSAO).FirstChildElement("iMaxSamples")->SetAttribute("value", count.stored);
        });
        // The base filter writes its two keys first; the rest follow in the order of the filter's
        // Serialize.
        EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "hMatViewIn", "hMatProjIn", "hColorIn",
                                            "hDepthIn", "hNormalIn", "hColorOut", "bBypass", "fDMax", "iMaxSamples"}),
                  SavedKeys(document, SSAO));
        m_pFilter = FilterOfType(SSAO);
        UlvoTest::RecordingInstrumenter loaded;
        m_pFilter->Instrument(loaded);
        EXPECT_EQ(count.loaded, loaded.Bound<int>("Max AO samples"));
        EXPECT_EQ(2.5f, loaded.Bound<float>("Max occlusion distance"));
        EXPECT_TRUE(loaded.Bound<bool>("Bypass"));
        // Finding a neighbour at each input shows that the stored port handles still lead to the
        // connected ports after loading.
        for (const char* input : {"View-Matrix", "Projection-Matrix", "Color", "Depth", "Normal"})
            EXPECT_NO_THROW(Neighbour(*m_pFilter, input)) << input;
        EXPECT_EQ(static_cast<const Filter*>(Neighbour(*m_pFilter, "Color Out").get()),
                  FilterOfType("Test.Probe.Texture2D").get());
        // The next round saves this very filter, so the count goes back to 33 after a clamped
        // load.
        loaded.Set("Max AO samples", 33);
        m_pFilter.reset();
    }

    // The loaded graph runs: bypassed, it hands the colour on.
    m_pFilter = FilterOfType(SSAO);
    // The loaded sources are new objects and get their values here. Bypass was stored as true, so
    // "Depth" and "Normal" can stay without a texture.
    m_pColor = Neighbour<TextureSource2D>(*m_pFilter, "Color");
    m_pColor->m_Value.m_uiID = targets.color;
    Neighbour<MatrixSource>(*m_pFilter, "View-Matrix")->m_Value = View;
    Neighbour<MatrixSource>(*m_pFilter, "Projection-Matrix")->m_Value = Projection;
    m_pProbe = FilterOfType<TextureProbe2D>("Test.Probe.Texture2D");
    Run();
    Run();
    EXPECT_TRUE(HandedOn());
}

TEST_F(FilterAmbientOcclusionGLTest, AFrameWithoutDataOrWithADegenerateProjectionDrawsNothingAndFlagsNothing)
{
    SceneTargets targets(Size, Size);
    Build(targets);
    // One good frame first, so that the probe's flag means what this frame did.
    const auto expectNothing = [&](const std::string& what, const std::function<void()>& step) {
        SCOPED_TRACE(what);
        Frame(targets, Crease);
        // The good frame has darkened the colour, so the scene is drawn again to have an untouched
        // picture to compare with.
        targets.Draw(Crease, Projection, View);
        const std::vector<std::uint8_t> drawn = ReadTextureBytes(targets.color);
        // Entries from this index on belong to the step; those before it include the good frame,
        // whose flag was set.
        const size_t runs = m_pProbe->m_vSeen.size();
        EXPECT_EQ(0u, PrimitivesDrawnBy(step));
        EXPECT_EQ(drawn, ReadTextureBytes(targets.color));
        // The probe ran after the filter (unless the frame threw) and saw no flag.
        for (size_t run = runs; run < m_pProbe->m_vSeen.size(); ++run)
            EXPECT_FALSE(m_pProbe->m_vSeen[run].m_bValid);
    };

    const struct
    {
        const char* name;
        int element;
        float value;
    } projections[] = {{"P[10] = 1", 10, 1.0f}, {"P[10] = -1", 10, -1.0f}, {"P[0] = 0", 0, 0.0f}, {"P[5] = 0", 5, 0.0f}, {"P[14] = 0", 14, 0.0f}};
    // The matrices are stored column by column, so P[10] is row 2, column 2 and P[14] is row 2,
    // column 3. P[10] = 1 or -1 would make the divisor of a or b zero, and the other three
    // elements are divided by directly.
    for (const auto& p : projections)
        expectNothing(p.name, [&] {
            m_pProjection->m_Value[p.element] = p.value;
            Run();
            // Each step restores what it changed, because the next call starts with a frame that
            // has to succeed.
            m_pProjection->m_Value = Projection;
        });

    // Held as their common base so that one loop covers matrix and texture sources; the cast below
    // finds out which one it has.
    const std::pair<const char*, std::shared_ptr<Filter>> inputs[] = {
        {"View-Matrix", m_pView}, {"Projection-Matrix", m_pProjection}, {"Color", m_pColor}, {"Depth", m_pDepth}, {"Normal", m_pNormal}};
    for (const auto& input : inputs)
        expectNothing(std::string("no data at ") + input.first, [&] {
            if (auto matrix = std::dynamic_pointer_cast<MatrixSource>(input.second))
            {
                matrix->m_pHandOn = nullptr;
                Run();
                // Back to the source's own value, which is what it hands on in a normal frame.
                matrix->m_pHandOn = &matrix->m_Value;
            }
            else
            {
                auto texture = std::dynamic_pointer_cast<TextureSource2D>(input.second);
                texture->m_pHandOn = nullptr;
                Run();
                texture->m_pHandOn = &texture->m_Value;
            }
        });

    // A singular view throws before any pass.
    expectNothing("a singular view", [&] {
        // The zero scale along y makes the determinant zero. The view is inverted before the first
        // pass, so the error leaves Run with the colour untouched.
        m_pView->m_Value = UlvoTest::Scaling(1.0f, 0.0f, 1.0f);
        EXPECT_EQ("Matrix is singular", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
        m_pView->m_Value = View;
    });

    // Bypassed, "Depth" and "Normal" are not needed.
    SetInPane([](UlvoTest::RecordingInstrumenter& pane) { pane.Set("Bypass", true); });
    // Depth and normal data are asked for only when the passes run, so a bypassed frame still
    // hands the colour on without them.
    m_pDepth->m_pHandOn = nullptr;
    m_pNormal->m_pHandOn = nullptr;
    Run();
    EXPECT_TRUE(HandedOn());
}

TEST_F(FilterAmbientOcclusionGLTest, BlendingAndSamplersAreAsFoundAndNothingOfTheFilterOutlivesResetAndItsEnd)
{
    SceneTargets targets(Size, Size);
    // One set of names per kind, in the order of the list: programs 0, samplers 1, framebuffers 2,
    // buffers 3, textures 4.
    const auto live = [] {
        return LiveObjects({UlvoTest::IsProgram, UlvoTest::IsSampler, UlvoTest::IsFrameBuffer, UlvoTest::IsBuffer,
                            UlvoTest::IsTexture});
    };
    // The scene's targets exist already, so whatever is added from here on comes with the graph
    // and its frame.
    const std::vector<std::set<GLuint>> before = live();
    Build(targets);
    Frame(targets, Crease);
    const std::vector<std::set<GLuint>> running = live();
    EXPECT_EQ(before[4].size() + 4, running[4].size()) << "four work textures";

    // The graph's state before a frame is what the next filter finds after it.
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    // The passes bind their own sampler to unit 0, so a foreign one there shows whether the
    // binding is put back.
    glBindSampler(0, sampler);
    glEnable(GL_BLEND);
    // Differs from the factors of the blend pass, and has other factors for alpha than for colour,
    // so restoring only one pair would be noticed.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    Frame(targets, Crease);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint blend[4] = {};
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &blend[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blend[3]);
    EXPECT_EQ((std::vector<GLint>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO}),
              std::vector<GLint>(blend, blend + 4));
    // The sampler binding is read for the active unit, so unit 0 has to be selected first.
    glActiveTexture(GL_TEXTURE0);
    GLint bound = 0;
    glGetIntegerv(GL_SAMPLER_BINDING, &bound);
    EXPECT_EQ(GLint(sampler), bound);
    // Takes the test's own state back to GL's defaults before the remaining frames run.
    glBindSampler(0, 0);
    glDeleteSamplers(1, &sampler);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);

    // "Reset" deletes all and makes the lasting objects anew; the work textures come with the
    // next frame (and a framebuffer counts as an object once it has been bound).
    SetInPane([](UlvoTest::RecordingInstrumenter& pane) { pane.Press("Reset"); });
    // The work textures are gone and not made again until a frame runs, so the textures are
    // exactly those from before the graph.
    EXPECT_EQ(before[4], live()[4]);
    Frame(targets, Crease);
    const std::vector<std::set<GLuint>> again = live();
    // Only the numbers are compared, since the objects made anew may carry other names.
    for (size_t kind = 0; kind < 5; ++kind)
        EXPECT_EQ(running[kind].size(), again[kind].size()) << kind;

    // The handle and the blueprint both own the filter; its objects are deleted only once both
    // have let go.
    m_pFilter.reset();
    m_pBlueprint = NewBlueprint();
    const std::vector<std::set<GLuint>> after = live();
    for (size_t kind = 0; kind < 5; ++kind)
        EXPECT_EQ(before[kind], after[kind]) << kind;
}

using FilterAmbientOcclusionBrokenShaderGLTest = FilterAmbientOcclusionGLTest;

// The third program fails after the first two were built.
TEST_F(FilterAmbientOcclusionBrokenShaderGLTest, AShaderThatDoesNotCompileMakesInitialisingThrowTheCompilersText)
{
    SceneTargets targets(Size, Size);
    // Declared out here because the callback fills it during the helper's run and the last check
    // compares against it.
    std::vector<std::uint8_t> drawn;
    // The programs are built into a local object, so the error frees the two finished ones and
    // leaves the filter without any. Its frames then return before they touch the colour.
    ExpectABrokenShaderLeavesNothingAndNoWork(
        SSAO, L"Content/Ombrix/Shader/SSAO/Blend.frag",
        {UlvoTest::IsProgram, UlvoTest::IsSampler, UlvoTest::IsFrameBuffer, UlvoTest::IsBuffer},
        [&] {
            ConnectSources(targets);
            targets.Draw(Crease, Projection, View);
            drawn = ReadTextureBytes(targets.color);
        },
        "Color Out");
    EXPECT_EQ(drawn, ReadTextureBytes(targets.color));
}
} // namespace

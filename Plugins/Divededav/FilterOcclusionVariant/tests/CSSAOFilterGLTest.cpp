// Ambient occlusion by convolution on the real driver, fed by a small geometry pass: the pane; the
// B-spline table; the basis layers each component count writes; the occlusion of a facing plane
// against the series computed on the CPU, and a crease; the uniforms the passes get; targets that
// cannot be drawn into; stored values; frames that must not run; the GL state and objects the
// filter leaves behind.
#include "Plugins/Divededav/FilterOcclusionVariant/tests/support/ConvolutionTerms.h"
#include "support/OcclusionGraphTest.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace Ulvo::DiveDedav;
using namespace ConvolutionTest;
using namespace UlvoTest::OcclusionScene;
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


// Whether the texture binds as a texture of the target (on unit 7, left as found).
bool HasTarget(GLuint texture, GLenum target, GLenum binding)
{
    GLint active = 0, previous = 0;
    // The active unit and the binding on unit 7 are both read before anything changes, so that the
    // check can run in the middle of a test that watches bindings.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE7);
    glGetIntegerv(binding, &previous);
    // Drops an error flag raised earlier, which would otherwise be taken for a failed bind below.
    // A texture keeps the target it was created with, and binding it to another one raises
    // GL_INVALID_OPERATION: that error is the whole test.
    glGetError();
    glBindTexture(target, texture);
    const bool bound = glGetError() == GL_NO_ERROR;
    glBindTexture(target, GLuint(previous));
    glActiveTexture(GLenum(active));
    return bound;
}

// The program among the names that has an active uniform of the name.
GLuint ProgramWithUniform(const std::set<GLuint>& programs, const char* name)
{
    // glGetUniformLocation gives -1 for a name that is no active uniform of the program. The first
    // match wins, so the name asked for must belong to just one program of the set.
    for (GLuint program : programs)
        if (glGetUniformLocation(program, name) >= 0)
            return program;
    // No program has the uniform. Name 0 is no program object, so reading a uniform from it later
    // raises a GL error and gives the reader's initial value.
    return 0;
}

// Uniform values stay with the program object, so they can be read after the run, when the program
// is no longer in use. A name without a location leaves the 0 set here.
float FloatUniform(GLuint program, const char* name)
{
    float value = 0.0f;
    glGetUniformfv(program, glGetUniformLocation(program, name), &value);
    return value;
}

// Reads an integer uniform the same way. Where a program draws twice in a frame, this is the value
// of the last draw.
int IntUniform(GLuint program, const char* name)
{
    GLint value = 0;
    glGetUniformiv(program, glGetUniformLocation(program, name), &value);
    return value;
}

// The sixteen floats come back column after column, in the order the filter hands them to
// glUniformMatrix4fv without transposition, so they compare index by index with a matrix's own
// elements.
std::vector<float> MatrixUniform(GLuint program, const char* name)
{
    std::vector<float> values(16);
    glGetnUniformfv(program, glGetUniformLocation(program, name), GLsizei(16 * sizeof(float)), values.data());
    return values;
}

// Level 0 of every layer of a 2D array texture as RGBA floats, layer after layer.
std::vector<float> ReadLayers(GLuint texture)
{
    // Four floats a texel over width x height x layers. Channel c of texel t in layer n is at 4 *
    // (n * width * height + t) + c, the index the layer test computes.
    std::vector<float> texels(size_t(LevelParameter(texture, GL_TEXTURE_WIDTH) *
                                     LevelParameter(texture, GL_TEXTURE_HEIGHT) *
                                     LevelParameter(texture, GL_TEXTURE_DEPTH) * 4));
    glGetTextureImage(texture, 0, GL_RGBA, GL_FLOAT, GLsizei(texels.size() * sizeof(float)), texels.data());
    return texels;
}

// The share of a surface at depth z that lies nearer than d, from the first count components of
// the square wave's series: 1/2 + 2 sum_k w_k sin(c_k (d - z)) / c_k.
double NearerShare(double d, double z, double s, int count)
{
    // At d = z each sine is zero and the share is exactly one half. A surface behind the receiver
    // (z > d) makes the first terms negative and pulls the share down.
    double share = 0.5;
    for (int k = 0; k < count; ++k)
    {
        // The exponential is the weight w_k, a Gaussian of the depth sigma s that damps high
        // frequencies. For d = 0.2, z = 0.25, s = 0.03 the first term is about -0.099 and the
        // second about -0.093, so the sum goes from 0.5 to 0.401 to 0.308.
        const double c = Pi * (2 * k + 1);
        share += 2.0 * std::exp(-0.5 * (c * s) * (c * s)) * std::sin(c * (d - z)) / c;
    }
    return share;
}

// The graph under test: the filter, a source on each input and a probe on its output. Build comes
// first, since it sets the program names and sources the other members use. After that a test
// changes pane values or a source's value and calls Frame. HandedOn and Factors look at m_pTarget,
// so a test that loads the graph anew has to point it at the new source.
class CSSAOFilterGLTest : public UlvoTest::OcclusionGraphTest
{
protected:
    CSSAOFilterGLTest() : OcclusionGraphTest(L"FilterOcclusionVariant") {}

    // The filter with a source on each input (the scene targets, a target texture of the size,
    // the view and projection above, a world matrix source that hands on nothing) and a probe on
    // "SSAO". Notes the programs the filter made.
    void Build(const SceneTargets& targets, GLuint target = 0)
    {
        // Taken before the filter is added, so that the difference afterwards holds just the
        // programs of this filter. The programs are there without a run, because InitResources
        // builds them.
        const std::set<GLuint> programs = LivePrograms();
        m_pFilter = Add(CSSAO);
        const std::set<GLuint> made = Added(programs, LivePrograms());
        // "layeroffset" is set by the map pass only and "modelviewprojection" by the occlusion
        // pass only, which tells the two programs apart without relying on the order they were
        // built in.
        m_uiMapProgram = ProgramWithUniform(made, "layeroffset");
        m_uiOcclusionProgram = ProgramWithUniform(made, "modelviewprojection");
        ConnectSources(targets, target);
        ProbeOutput("SSAO");
    }

    // Kept apart from Build so that a filter whose programs could not be built can be given the
    // same inputs.
    void ConnectSources(const SceneTargets& targets, GLuint target = 0)
    {
        TextureInput("Depth Buffer", targets.depth);
        TextureInput("Position Buffer", targets.position);
        TextureInput("Normal Buffer", targets.normal);
        // With target 0 a fresh RGBA8 texture of Size x Size is made and handed to Keep. Factors
        // reads four bytes a texel, so a target whose factors are read needs this format.
        m_pTarget = TextureInput("SSAO Target", target ? target : Keep(UlvoTest::MakeTexture2D(GL_RGBA8, Size, Size)));
        m_pWorld = MatrixInput("World Matrix", Ulvo::Matrix44f::Identity());
        // A null m_pHandOn means the source is connected but gives no data. The filter then takes
        // the identity as world matrix; a test points it at m_Value to supply one.
        m_pWorld->m_pHandOn = nullptr;
        m_pView = MatrixInput("View Matrix", View);
        m_pProjection = MatrixInput("Projection Matrix", Projection);
    }

    // Draws the scene into the targets, then runs the graph: one frame.
    void Frame(SceneTargets& targets, const std::vector<UlvoTest::SceneTriangle>& scene)
    {
        // The scene has to be drawn before the run, since the filter reads its depth, positions
        // and normals in that run. Projection and View are the constants, not the sources' values,
        // so a test that spoils a source's matrix still gets a proper scene.
        targets.Draw(scene, Projection, View);
        Run();
    }

    // The last run handed the very "SSAO Target" object on, valid.
    bool HandedOn() const { return OcclusionGraphTest::HandedOn(*m_pTarget); }

    // The filter's textures among those made since the set: the 16-layer array and the table.
    static GLuint LayerTextureAmong(const std::set<GLuint>& textures)
    {
        // Two checks are needed: a depth of 16 singles out the layered texture by size, and the
        // bind check confirms that it is an array. 0 comes back before the first frame, as the
        // layers are only made by a frame.
        for (GLuint texture : textures)
            if (LevelParameter(texture, GL_TEXTURE_DEPTH) == 16 &&
                HasTarget(texture, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY))
                return texture;
        return 0;
    }
    // The table is recognised by its GL_RGB16 format alone, so no other texture made since the set
    // was taken may have that format.
    static GLuint BasisTextureAmong(const std::set<GLuint>& textures)
    {
        for (GLuint texture : textures)
            if (LevelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT) == GL_RGB16)
                return texture;
        return 0;
    }

    // The factor written per texel (red), and whether green and blue equal it and alpha is 1.
    std::vector<double> Factors(bool& grey) const
    {
        // Reads whatever texture the target source names at this moment, so after a test swaps the
        // name the result has the new texture's size and row length.
        const std::vector<std::uint8_t> bytes = ReadTextureBytes(m_pTarget->m_Value.m_uiID);
        std::vector<double> factors;
        grey = true;
        for (size_t k = 0; k < bytes.size(); k += 4)
        {
            // An 8-bit channel moves in steps of 1/255, about 0.004, which the comparison
            // tolerances of 0.01 and more have to cover.
            factors.push_back(bytes[k] / 255.0);
            grey = grey && bytes[k + 1] == bytes[k] && bytes[k + 2] == bytes[k] && bytes[k + 3] == 255;
        }
        return factors;
    }

    // The source of "SSAO Target". Its m_Value is the object HandedOn expects at the output; a
    // test may change the texture name inside it and the object stays the same.
    std::shared_ptr<TextureSource2D> m_pTarget;
    std::shared_ptr<MatrixSource> m_pWorld;
    std::shared_ptr<MatrixSource> m_pView;
    std::shared_ptr<MatrixSource> m_pProjection;
    // Both names are those of the programs made when Build ran. They are not renewed when the
    // filter makes its programs again, as it does on "Reset".
    GLuint m_uiMapProgram = 0;
    GLuint m_uiOcclusionProgram = 0;
};

// Pins the labels, their order, the defaults, ranges and steps of the pane. Other tests set values
// through these labels, so a renamed label breaks them as well.
TEST_F(CSSAOFilterGLTest, ThePaneIntroducesTheMethodAndOffersFiveRangedValues)
{
    UlvoTest::RecordingInstrumenter pane;
    Add(CSSAO)->Instrument(pane);
    EXPECT_EQ((std::vector<std::string>{"Main Device", "Main Context", "Reset", "", ComponentsLabel,
                                        "Blurring sigma (meters)", "Depth sigma (meters)",
                                        "Far Clipping Range (meters)", "Normal offset (meters)"}),
              pane.Labels());
    // The fourth row: BaseFilter::Instrument adds three rows before the filter adds its
    // introduction.
    const UlvoTest::InstrumentRow& info = pane.Rows()[3];
    EXPECT_EQ("AddInfoText", info.m_sKind);
    EXPECT_EQ("This is a WIP implementation of CSSAO, an Ambient Occlusion\nmethod based on Convolution Shadow "
              "Mapping.",
              info.m_sText);

    const UlvoTest::InstrumentRow& components = pane.Row(ComponentsLabel);
    EXPECT_EQ("AddRangedValue", components.m_sKind);
    EXPECT_EQ(16, pane.Bound<int>(ComponentsLabel));
    EXPECT_EQ(4.0, components.m_dMinimum);
    EXPECT_EQ(32.0, components.m_dMaximum);
    EXPECT_EQ(4.0, components.m_dStep);
    // The rows are added with a null callback: a changed value is simply read by the next frame,
    // with nothing to rebuild.
    EXPECT_FALSE(components.m_Callback);
    const struct
    {
        // The expectations are floats on purpose and are widened to double for the comparison. The
        // pane gets float limits, and 0.1f widened is not the double 0.1, so double literals would
        // fail an exact comparison.
        const char* label;
        float value, minimum, maximum, step;
    } floats[] = {{"Blurring sigma (meters)", 0.6f, 0.0f, 4.0f, 0.01f},
                  {"Depth sigma (meters)", 0.6f, 0.1f, 4.0f, 0.01f},
                  {"Far Clipping Range (meters)", 20.0f, 1.0f, 200.0f, 0.1f},
                  {"Normal offset (meters)", 1.0f, 0.1f, 10.0f, 0.01f}};
    for (const auto& expected : floats)
    {
        SCOPED_TRACE(expected.label);
        const UlvoTest::InstrumentRow& row = pane.Row(expected.label);
        EXPECT_EQ("AddRangedValue", row.m_sKind);
        EXPECT_EQ(expected.value, pane.Bound<float>(expected.label));
        EXPECT_EQ(double(expected.minimum), row.m_dMinimum);
        EXPECT_EQ(double(expected.maximum), row.m_dMaximum);
        EXPECT_EQ(double(expected.step), row.m_dStep);
        EXPECT_FALSE(row.m_Callback);
    }
}

// No frame is run here: the table has to be there as soon as the filter has been initialised.
TEST_F(CSSAOFilterGLTest, TheBasisTableReadsBackAsTheCpuTableInSixteenBits)
{
    const std::set<GLuint> before = LiveTextures();
    Add(CSSAO);
    const GLuint basis = BasisTextureAmong(Added(before, LiveTextures()));
    ASSERT_NE(0u, basis);
    EXPECT_TRUE(HasTarget(basis, GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D));
    EXPECT_EQ(256, LevelParameter(basis, GL_TEXTURE_WIDTH));
    EXPECT_EQ(1, LevelParameter(basis, GL_TEXTURE_HEIGHT));
    for (const auto& parameter : {std::make_pair(GL_TEXTURE_MIN_FILTER, GL_LINEAR),
                                  std::make_pair(GL_TEXTURE_MAG_FILTER, GL_LINEAR),
                                  std::make_pair(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE),
                                  std::make_pair(GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE)})
    {
        GLint value = 0;
        glGetTextureParameteriv(basis, GLenum(parameter.first), &value);
        EXPECT_EQ(parameter.second, value) << parameter.first;
    }

    std::vector<std::uint16_t> stored(256 * 3);
    // A row is 256 x 3 x 2 = 1536 bytes, a multiple of both alignments. The second call puts back
    // GL's default of 4 for later reads.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(basis, 0, GL_RGB, GL_UNSIGNED_SHORT, GLsizei(stored.size() * 2), stored.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The first, a middle and the last entry, with a = 0.002, 0.498 and 0.998: both ends, where
    // one outer weight almost vanishes, and the middle, where the weights are nearly symmetric.
    for (const int i : {0, 127, 255})
    {
        // The cubic B-spline's weights of the fraction, in double.
        const double a = (i + 0.5) / 256.0;
        // The weights are worked out here instead of calling MakeCubicBSplineTable, so that a
        // mistake there shows. Close to a = 0.5 they are about 1/48, 23/48, 23/48 and 1/48, which
        // makes the middle entry roughly (0.54, 0.54, 0.50).
        const double w0 = (1.0 - a) * (1.0 - a) * (1.0 - a) / 6.0;
        const double w1 = (3.0 * a * a * a - 6.0 * a * a + 4.0) / 6.0;
        const double w2 = (-3.0 * a * a * a + 3.0 * a * a + 3.0 * a + 1.0) / 6.0;
        const double w3 = a * a * a / 6.0;
        const double entry[3] = {1.0 - w1 / (w0 + w1) + a, 2.0 - w2 / (w2 + w3) - a, w2 + w3};
        for (int c = 0; c < 3; ++c)
        {
            // A 16-bit normalised channel stores value x 65535. The detour through float repeats
            // the rounding of the CPU table, and the tolerance of 1 leaves room for a driver that
            // rounds the other way.
            const double expected = std::round(double(float(entry[c])) * 65535.0);
            EXPECT_NEAR(expected, stored[size_t(3 * i + c)], 1.0) << "entry " << i << ", component " << c;
        }
    }
}

// Runs each case twice: the first frame makes the layer texture, which is then filled with a
// marker, and the second frame shows which layers it writes and which it leaves alone.
TEST_F(CSSAOFilterGLTest, EachComponentCountWritesItsLayersInOneOrTwoDrawsAndLeavesTheOthers)
{
    SceneTargets targets(Size, Size);
    const struct
    {
        // Two components share a layer, and a draw writes eight layers at most. 20 components are
        // 10 layers: a draw of 8 at offset 0, then one of 2 at offset 8. 16 components are exactly
        // 8 layers and still take one draw.
        int components;
        int layers; // written, from layer 0
        int draws; // of the map
        int lastMapLayers; // "numlayers" of the map's last draw
        int layerOffset; // "layeroffset" of the map's last draw
    } cases[] = {{4, 2, 1, 2, 0}, {16, 8, 1, 8, 0}, {20, 10, 2, 2, 8}, {32, 16, 2, 8, 8}};
    // A half float holds 7 exactly, so layers that were not written can be compared for equality.
    const float sentinel[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    // The plane lies 5 in front of the camera: z = 5 / 20 with the far clipping range 20, s = 0.6 / 20.
    const double z = 0.25;
    const double s = 0.03;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.components) + " components");
        // A graph of its own for each case, so that the layer texture, the programs and the
        // default values start afresh.
        m_pBlueprint = NewBlueprint();
        const std::set<GLuint> before = LiveTextures();
        Build(targets);
        SetInPane([&](UlvoTest::RecordingInstrumenter& pane) { pane.Set(ComponentsLabel, c.components); });
        Frame(targets, Plane);
        const GLuint layers = LayerTextureAmong(Added(before, LiveTextures()));
        ASSERT_NE(0u, layers);
        EXPECT_EQ(16, LevelParameter(layers, GL_TEXTURE_DEPTH));
        EXPECT_EQ(GL_RGBA16F, LevelParameter(layers, GL_TEXTURE_INTERNAL_FORMAT));

        // Fills level 0 of the 16 layers. The next run keeps the texture, because the target's
        // size has not changed; a texture made anew would lose the marker and make this name
        // invalid.
        glClearTexImage(layers, 0, GL_RGBA, GL_FLOAT, sentinel);
        // Two triangles a draw: the map's draws and the occlusion pass.
        EXPECT_EQ(GLuint64(2 * (c.draws + 1)), PrimitivesDrawnBy([&] { Run(); }));
        EXPECT_TRUE(HandedOn());
        // The map program keeps the uniforms of its last draw. With 20 components that is the
        // second draw, so 2 layers from offset 8 are read here, not the 8 layers of the first.
        EXPECT_EQ(c.lastMapLayers, IntUniform(m_uiMapProgram, "numlayers"));
        EXPECT_EQ(c.layerOffset, IntUniform(m_uiMapProgram, "layeroffset"));
        // The occlusion pass reads the stack in a single draw and so gets the full number of
        // layers, also where the map pass needed two.
        EXPECT_EQ(c.components / 2, IntUniform(m_uiOcclusionProgram, "numlayers"));

        const std::vector<float> texels = ReadLayers(layers);
        for (int layer = 0; layer < 16; ++layer)
        {
            // Layer n holds component 2n in red and green and component 2n + 1 in blue and alpha.
            // Layer 9, the last one written with 20 components, holds components 18 and 19.
            const std::array<double, 2> first = Component(2 * layer, z, s);
            const std::array<double, 2> second = Component(2 * layer + 1, z, s);
            const double expected[4] = {first[0], first[1], second[0], second[1]};
            // Mismatches are counted, so that a wrong layer gives one message instead of one for
            // every channel of every texel.
            int wrong = 0;
            for (int texel = 0; texel < Size * Size; ++texel)
                for (int channel = 0; channel < 4; ++channel)
                {
                    const float value = texels[size_t(4 * (layer * Size * Size + texel) + channel)];
                    // Between 0.5 and 1 half floats step by 1/2048, so 2e-3 is about four such
                    // steps. A layer that was left must hold the marker in each channel.
                    if (layer < c.layers ? std::fabs(value - expected[channel]) > 2e-3 : value != 7.0f)
                        ++wrong;
                }
            EXPECT_EQ(0, wrong) << "layer " << layer << (layer < c.layers ? " written" : " left");
        }
    }
}

// Checks the occlusion against numbers for a plane, where the series can be summed on the CPU, and
// against its shape for a crease: dark at the fold, bright on the walls, the same on both sides.
TEST_F(CSSAOFilterGLTest, AFacingPlaneIsOccludedAsTheSeriesSaysAndACreaseDarkensAtItsFold)
{
    SceneTargets targets(Size, Size);
    Build(targets);
    // The receiver lies 1 (the normal offset) nearer than the plane: d = 4 / 20 against z = 5 / 20.
    for (const int components : {4, 8, 16, 32})
    {
        // One filter serves the four counts. The layer texture has 16 layers whatever the count
        // is, so a change takes effect in the next frame without a new texture.
        SCOPED_TRACE(std::to_string(components) + " components");
        SetInPane([&](UlvoTest::RecordingInstrumenter& pane) { pane.Set(ComponentsLabel, components); });
        Frame(targets, Plane);
        EXPECT_TRUE(HandedOn());
        bool grey = false;
        const std::vector<double> factors = Factors(grey);
        EXPECT_TRUE(grey);
        // The factor is one minus the share lying nearer than the receiver. With d - z = -0.05 it
        // is about 0.84 for 4 components and about 0.95 for 8, 16 and 32, as the added terms are
        // damped more and more.
        const double expected = 1.0 - NearerShare(0.2, 0.25, 0.03, components);
        // Only texels at least two away from the border are held to the series.
        for (int j = 2; j < Size - 2; ++j)
            for (int i = 2; i < Size - 2; ++i)
            {
                const double factor = factors[size_t(j * Size + i)];
                EXPECT_NEAR(expected, factor, 0.01) << "texel " << i << ", " << j;
                // The fixed bound applies from 16 components on. It could not hold for 4, where
                // the series itself gives only about 0.84.
                if (components >= 16)
                {
                    EXPECT_GE(factor, 0.9) << "texel " << i << ", " << j;
                }
            }
        if (components == 16)
        {
            EXPECT_TRUE(UlvoTest::SaveTexturePng(m_pTarget->m_Value.m_uiID, "ConvolutionOcclusionPlane"));
        }
    }

    // The walls of the crease rise towards the camera on both sides of the fold: from a receiver
    // near the fold much of the neighbourhood lies in front, from one far up a wall (lifted off
    // it by the normal offset) little.
    SetInPane([&](UlvoTest::RecordingInstrumenter& pane) { pane.Set(ComponentsLabel, 16); });
    Frame(targets, Crease);
    bool grey = false;
    const std::vector<double> factors = Factors(grey);
    EXPECT_TRUE(grey);
    EXPECT_TRUE(UlvoTest::SaveTexturePng(m_pTarget->m_Value.m_uiID, "ConvolutionOcclusionCrease"));
    for (int j = 2; j < Size - 2; ++j)
    {
        // The factor at column i of the current row. The fold runs down the middle of the image,
        // so a row crosses both walls.
        const auto at = [&](int i) { return factors[size_t(j * Size + i)]; };
        // The fold lies between the two middle columns, so both of them have to be dark.
        for (int i = Size / 2 - 1; i <= Size / 2; ++i)
            EXPECT_LE(at(i), 0.7) << "fold texel " << i << ", " << j;
        // Columns 2 to 10 on the left and their mirror images on the right, far enough from the
        // fold to be almost unoccluded.
        for (int i = 2; i <= 10; ++i)
        {
            EXPECT_GE(at(i), 0.9) << "wall texel " << i << ", " << j;
            EXPECT_GE(at(Size - 1 - i), 0.9) << "wall texel " << Size - 1 - i << ", " << j;
        }
        // Column i mirrors to Size - 1 - i. The slack of 0.03 is between seven and eight steps of
        // an 8-bit channel.
        for (int i = 0; i < Size / 2; ++i)
            EXPECT_NEAR(at(i), at(Size - 1 - i), 0.03) << "mirrored texels " << i << ", " << j;
        // Darker towards the fold on each side.
        for (int i = 1; i < Size / 2; ++i)
            EXPECT_LE(at(i), at(i - 1) + 0.02) << i << ", " << j;
    }
}

// Reads the uniforms back after a frame, once without and once with world data, using pane values
// that differ from the defaults so that a value that is not passed on shows.
TEST_F(CSSAOFilterGLTest, ThePassesGetTheDepthRangeTheValuesAndTheMatrixOfProjectionViewAndWorld)
{
    SceneTargets targets(Size, Size);
    Build(targets);
    SetInPane([](UlvoTest::RecordingInstrumenter& pane) {
        pane.Set("Blurring sigma (meters)", 1.5f);
        pane.Set("Depth sigma (meters)", 0.5f);
        pane.Set("Far Clipping Range (meters)", 40.0f);
        pane.Set("Normal offset (meters)", 0.25f);
    });
    // The matrix both scales and moves, so a product that leaves it out or takes it on the wrong
    // side gives other elements.
    const Ulvo::Matrix44f world = UlvoTest::Translation(0.5f, -0.25f, 1.0f) * UlvoTest::Scaling(2.0f, 2.0f, 2.0f);
    // Without data on "World Matrix" the world is the identity; with it, it is that matrix.
    for (const bool withWorld : {false, true})
    {
        SCOPED_TRACE(withWorld ? "with a world matrix" : "without world data");
        // The value is set in both rounds, and only m_pHandOn decides whether it is offered. A
        // filter that used the matrix without data would therefore fail the first round.
        m_pWorld->m_Value = world;
        m_pWorld->m_pHandOn = withWorld ? &m_pWorld->m_Value : nullptr;
        Frame(targets, Plane);
        EXPECT_TRUE(HandedOn());
        for (const GLuint program : {m_uiMapProgram, m_uiOcclusionProgram})
        {
            EXPECT_EQ(40.0f, FloatUniform(program, "farclip"));
            // Near is P[14] / (P[10] - 1) and far is P[14] / (P[10] + 1). The values 1 and 10
            // correspond to P[10] = -11/9 and P[14] = -20/9: -20/9 over -20/9 is 1, and -20/9 over
            // -2/9 is 10.
            EXPECT_FLOAT_EQ(1.0f, FloatUniform(program, "camera_near"));
            EXPECT_FLOAT_EQ(10.0f, FloatUniform(program, "camera_far"));
            // The shaders get the depth sigma as a fraction of the far clipping range, here
            // 0.0125, not in the pane's units.
            EXPECT_FLOAT_EQ(0.5f / 40.0f, FloatUniform(program, "sigma"));
        }
        // 1.5 P[0] w / 2 with P[0] = 2 and w = 32.
        EXPECT_FLOAT_EQ(48.0f, FloatUniform(m_uiOcclusionProgram, "radius"));
        EXPECT_EQ(0.25f, FloatUniform(m_uiOcclusionProgram, "normaloffset"));
        // Multiplied in double, so that the rounding of the expected product does not use up the
        // tolerance of 1e-6.
        const Ulvo::MatrixT<double, 4, 4> expected =
            UlvoTest::InDouble(Projection) * UlvoTest::InDouble(View) *
            (withWorld ? UlvoTest::InDouble(world) : UlvoTest::InDouble(Ulvo::Matrix44f::Identity()));
        const std::vector<float> mvp = MatrixUniform(m_uiOcclusionProgram, "modelviewprojection");
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(expected[i], mvp[size_t(i)], 1e-6) << i;
    }
}

// The layers follow the size of the target, not that of the depth buffer, and are replaced only
// when that size changes.
TEST_F(CSSAOFilterGLTest, TheOutputIsTheTargetObjectAndANewTargetSizeRemakesTheLayers)
{
    SceneTargets targets(Size, Size);
    const std::set<GLuint> before = LiveTextures();
    Build(targets);
    Frame(targets, Plane);
    EXPECT_TRUE(HandedOn());
    const GLuint first = LayerTextureAmong(Added(before, LiveTextures()));
    ASSERT_NE(0u, first);
    EXPECT_EQ(Size, LevelParameter(first, GL_TEXTURE_WIDTH));

    // The same size again keeps the layers.
    Frame(targets, Plane);
    // The same texture name, so the second frame drew into the layers it already had.
    EXPECT_EQ(first, LayerTextureAmong(Added(before, LiveTextures())));

    // Neither side equals Size and the two differ from each other, so swapped or stale dimensions
    // would show. The scene targets keep their size.
    const GLuint smaller = Keep(UlvoTest::MakeTexture2D(GL_RGBA8, 24, 20));
    m_pTarget->m_Value.m_uiID = smaller;
    // Taken after the smaller target was made, so that the frame alone accounts for any change in
    // the number of textures: one stack of layers comes and one goes.
    const std::set<GLuint> withSmaller = LiveTextures();
    Frame(targets, Plane);
    EXPECT_TRUE(HandedOn());
    EXPECT_EQ(withSmaller.size(), LiveTextures().size()) << "the old layers are gone";
    const GLuint second = LayerTextureAmong(Added(before, LiveTextures()));
    ASSERT_NE(0u, second);
    EXPECT_EQ(24, LevelParameter(second, GL_TEXTURE_WIDTH));
    EXPECT_EQ(20, LevelParameter(second, GL_TEXTURE_HEIGHT));
    EXPECT_EQ(16, LevelParameter(second, GL_TEXTURE_DEPTH));
    // The whole smaller target is written: the plane is barely occluded everywhere.
    bool grey = false;
    const std::vector<double> factors = Factors(grey);
    ASSERT_EQ(size_t(24 * 20), factors.size());
    // Here the border texels count too: one left unwritten, say because the viewport kept the old
    // size, would most likely fall below the bound.
    EXPECT_GE(*std::min_element(factors.begin(), factors.end()), 0.9);
}

// The framebuffer check of each pass throws out of ExecuteGL and ends the run. Bindings must be
// restored on that path as well, and the filter must be able to draw again afterwards.
TEST_F(CSSAOFilterGLTest, ATargetThatCannotBeDrawnIntoThrowsThePassesCheckAndLeavesTheStateAsFound)
{
    SceneTargets targets(Size, Size);
    Build(targets);
    Frame(targets, Plane);
    GLuint noStorage = 0;
    // glCreateTextures makes a real 2D texture object at once, but without storage its size is 0 x
    // 0.
    glCreateTextures(GL_TEXTURE_2D, 1, &noStorage);
    Keep(noStorage);
    const struct
    {
        // The message names the framebuffer that failed, which tells whether the map pass or the
        // occlusion pass was reached.
        const char* name;
        GLuint target;
        const char* error;
    } cases[] = {
        // A depth format is no colour attachment: the map pass runs, the occlusion pass cannot.
        {"a depth target", Keep(UlvoTest::MakeTexture2D(GL_DEPTH_COMPONENT32F, Size, Size)),
         "OpenGL::CheckFrameBufferStatus( m_uiFrameBuffer2, nullptr )"},
        // Without an image the layers have no size either: the map pass cannot run.
        {"a target without an image", noStorage, "OpenGL::CheckFrameBufferStatus( m_uiFrameBuffer1, nullptr )"},
    };
    const GLuint good = m_pTarget->m_Value.m_uiID;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pTarget->m_Value.m_uiID = c.target;
        // A unit other than 0, on which the frame works, so that a state that was not put back is
        // seen.
        glActiveTexture(GL_TEXTURE2);
        // The probe sits behind the filter and notes its own runs. If the exception ends the run
        // at the filter, this count stays as it is.
        const size_t runs = m_pProbe->m_vSeen.size();
        EXPECT_EQ(c.error, UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
        EXPECT_EQ(runs, m_pProbe->m_vSeen.size()) << "the run stopped at the filter";
        // The starting values differ from the expected ones, so a query that writes nothing cannot
        // pass.
        GLint active = 0, frameBuffer = -1, program = -1;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(GL_TEXTURE2, active);
        EXPECT_EQ(0, frameBuffer);
        EXPECT_EQ(0, program);
        glActiveTexture(GL_TEXTURE0);

        // A good target afterwards draws again.
        m_pTarget->m_Value.m_uiID = good;
        // After the target without an image the layers are 0 x 0, so this frame also shows that
        // they are made again at the proper size.
        Frame(targets, Plane);
        EXPECT_TRUE(HandedOn());
    }
}

// Saves the graph, edits the stored component count and loads it again. The key list pins the
// stored names and their order; files written earlier depend on these names.
TEST_F(CSSAOFilterGLTest, HandlesAndValuesSurviveABlueprintAndStoredComponentCountsKeepToTheirRange)
{
    SceneTargets targets(Size, Size);
    Build(targets);
    SetInPane([](UlvoTest::RecordingInstrumenter& pane) {
        pane.Set(ComponentsLabel, 24);
        pane.Set("Blurring sigma (meters)", 1.25f);
        pane.Set("Depth sigma (meters)", 0.3f);
        pane.Set("Far Clipping Range (meters)", 50.0f);
        pane.Set("Normal offset (meters)", 0.5f);
    });
    // These shared pointers would keep the filters of the first graph alive next to the loaded
    // ones.
    m_pTarget.reset();
    m_pWorld.reset();
    m_pView.reset();
    m_pProjection.reset();
    m_pProbe.reset();
    m_pFilter.reset();
    // A count outside 4 to 32 goes to the nearer limit: 33 and 1000 become 32, 0 and -8 become 4.
    // A count inside the range, such as 12, is taken as it stands.
    const struct
    {
        const char* stored; // nothing: as saved
        int loaded;
    } counts[] = {{nullptr, 24}, {"40", 32}, {"1000", 32}, {"33", 32}, {"0", 4}, {"-8", 4}, {"3", 4}, {"12", 12}};
    for (const auto& count : counts)
    {
        SCOPED_TRACE(count.stored ? count.stored : "as saved");
        TiXmlDocument document;
        // The edit happens on the document between saving and loading, as if the file had been
        // stored with that count.
        SaveAndLoad(document, [&](TiXmlDocument& file) {
            if (count.stored)
                SavedUserData(file, CSSAO).FirstChildElement("iComponents")->SetAttribute("value", count.stored);
        });
        EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "hDepthBufferIn", "hPositionBufferIn",
                                            "hNormalBufferIn", "hSSAOTargetIn", "hSSAOTargetOut", "hWorldMatrix",
                                            "hViewMatrix", "hProjectionMatrix", "iComponents", "fRadius", "fSigma",
                                            "fFarClip", "fNormalOffset"}),
                  SavedKeys(document, CSSAO));
        // Loading makes new filter objects, so the filter is looked up again before its pane is
        // read.
        m_pFilter = FilterOfType(CSSAO);
        UlvoTest::RecordingInstrumenter loaded;
        m_pFilter->Instrument(loaded);
        EXPECT_EQ(count.loaded, loaded.Bound<int>(ComponentsLabel));
        EXPECT_EQ(1.25f, loaded.Bound<float>("Blurring sigma (meters)"));
        EXPECT_EQ(0.3f, loaded.Bound<float>("Depth sigma (meters)"));
        EXPECT_EQ(50.0f, loaded.Bound<float>("Far Clipping Range (meters)"));
        EXPECT_EQ(0.5f, loaded.Bound<float>("Normal offset (meters)"));
        // The port handles were stored too: each input must still be connected to its source after
        // loading.
        for (const char* input : {"Depth Buffer", "Position Buffer", "Normal Buffer", "SSAO Target", "World Matrix",
                                  "View Matrix", "Projection Matrix"})
            EXPECT_NO_THROW(Neighbour(*m_pFilter, input)) << input;
        EXPECT_EQ(static_cast<const Filter*>(Neighbour(*m_pFilter, "SSAO").get()),
                  FilterOfType("Test.Probe.Texture2D").get());
        // The next round saves this graph, so the count goes back to 24. Otherwise a round would
        // start from the limited value of the one before.
        loaded.Set(ComponentsLabel, 24);
        m_pFilter.reset();
    }

    // The loaded graph runs with its 32 stored components: two map draws.
    TiXmlDocument document;
    // 40 is stored again, and this time the graph also runs: the limit has to hold in the passes,
    // not only in the pane.
    SaveAndLoad(document, [&](TiXmlDocument& file) {
        SavedUserData(file, CSSAO).FirstChildElement("iComponents")->SetAttribute("value", "40");
    });
    m_pFilter = FilterOfType(CSSAO);
    const std::pair<const char*, GLuint> textures[] = {
        {"Depth Buffer", targets.depth}, {"Position Buffer", targets.position}, {"Normal Buffer", targets.normal}};
    for (const auto& input : textures)
        Neighbour<TextureSource2D>(*m_pFilter, input.first)->m_Value.m_uiID = input.second;
    // HandedOn compares with m_pTarget, so it has to be the loaded graph's source and no longer
    // the first one's.
    m_pTarget = Neighbour<TextureSource2D>(*m_pFilter, "SSAO Target");
    m_pTarget->m_Value.m_uiID = Keep(UlvoTest::MakeTexture2D(GL_RGBA8, Size, Size));
    Neighbour<MatrixSource>(*m_pFilter, "View Matrix")->m_Value = View;
    Neighbour<MatrixSource>(*m_pFilter, "Projection Matrix")->m_Value = Projection;
    m_pProbe = FilterOfType<TextureProbe2D>("Test.Probe.Texture2D");
    targets.Draw(Plane, Projection, View);
    Run();
    // Three quads of two triangles: the map's draws from layer 0 and from layer 8, and the
    // occlusion pass.
    EXPECT_EQ(6u, PrimitivesDrawnBy([&] { Run(); }));
    EXPECT_TRUE(HandedOn());
}

// Covers the early returns of ExecuteGL: missing data, and terms that ComputeFrameTerms rejects.
// Nothing may be drawn, and the output must not count as valid.
TEST_F(CSSAOFilterGLTest, AFrameWithoutDataOrWithADegenerateDepthRangeDrawsNothingAndFlagsNothing)
{
    SceneTargets targets(Size, Size);
    Build(targets);
    // The step spoils something, runs the graph and puts the thing back itself, since the next
    // call begins with a good frame.
    const auto expectNothing = [&](const std::string& what, const std::function<void()>& step) {
        SCOPED_TRACE(what);
        // A good frame first, then the target marked, so that what the step leaves shows.
        Frame(targets, Plane);
        // 0.25 is stored as 64 of 255, while the plane gives about 0.95 and an alpha of 1. A frame
        // that drew after all would change the bytes.
        const std::vector<float> marked(size_t(Size * Size * 4), 0.25f);
        glTextureSubImage2D(m_pTarget->m_Value.m_uiID, 0, 0, 0, Size, Size, GL_RGBA, GL_FLOAT, marked.data());
        const std::vector<std::uint8_t> drawn = ReadTextureBytes(m_pTarget->m_Value.m_uiID);
        const size_t runs = m_pProbe->m_vSeen.size();
        EXPECT_EQ(0u, PrimitivesDrawnBy(step));
        EXPECT_EQ(drawn, ReadTextureBytes(m_pTarget->m_Value.m_uiID));
        // Unlike a failing pass, a skipped frame lets the run go on: the probe runs and finds no
        // valid data. The good frame before had made the output valid, so a flag left over from it
        // would be noticed.
        ASSERT_LT(runs, m_pProbe->m_vSeen.size());
        EXPECT_FALSE(m_pProbe->m_vSeen.back().m_bValid);
    };

    const struct
    {
        // P[10] = 1 or -1 makes one of the two divisors zero. P[14] = 0 gives near = far = 0, and
        // an infinite P[14] gives infinite planes. NaN in P[0] leaves the depth range intact and
        // is caught in the elements of the matrix product.
        const char* name;
        int element;
        float value;
    } projections[] = {{"P[10] = 1", 10, 1.0f}, {"P[10] = -1", 10, -1.0f}, {"P[14] = 0: near equals far", 14, 0.0f}, {"P[14] infinite", 14, INFINITY}, {"P[0] NaN", 0, NAN}};
    for (const auto& p : projections)
        expectNothing(p.name, [&] {
            m_pProjection->m_Value[p.element] = p.value;
            Run();
            m_pProjection->m_Value = Projection;
        });

    expectNothing("a far clipping range of 0", [&] {
        // Below the minimum of 1 that the pane offers, set directly on the bound value. Sigma over
        // 0 is infinite, and the frame is skipped.
        SetInPane([](UlvoTest::RecordingInstrumenter& pane) { pane.Set("Far Clipping Range (meters)", 0.0f); });
        Run();
        SetInPane([](UlvoTest::RecordingInstrumenter& pane) { pane.Set("Far Clipping Range (meters)", 20.0f); });
    });

    // These inputs are asked for by HaveData, so a single one without data is enough to skip the
    // frame.
    for (const char* input : {"Depth Buffer", "Position Buffer", "Normal Buffer", "SSAO Target"})
        expectNothing(std::string("no data at ") + input, [&] {
            const std::shared_ptr<TextureSource2D> source = Neighbour<TextureSource2D>(*m_pFilter, input);
            source->m_pHandOn = nullptr;
            Run();
            source->m_pHandOn = &source->m_Value;
        });
    // "World Matrix" is absent from the list because the filter runs without it, with the
    // identity.
    for (const char* input : {"View Matrix", "Projection Matrix"})
        expectNothing(std::string("no data at ") + input, [&] {
            const std::shared_ptr<MatrixSource> source = Neighbour<MatrixSource>(*m_pFilter, input);
            source->m_pHandOn = nullptr;
            Run();
            source->m_pHandOn = &source->m_Value;
        });
}

// Follows the filter through its life: the objects it makes, bindings that are not its own,
// "Reset", and its end.
TEST_F(CSSAOFilterGLTest, BindingsAndTheActiveUnitAreAsFoundAndNothingOfTheFilterOutlivesResetAndItsEnd)
{
    SceneTargets targets(Size, Size);
    // The order gives the indices used below: 0 programs, 1 framebuffers, 2 buffers, 3 textures.
    const auto live = [] {
        return LiveObjects({UlvoTest::IsProgram, UlvoTest::IsFrameBuffer, UlvoTest::IsBuffer, UlvoTest::IsTexture});
    };
    // The scene targets exist by now and so count on both sides of the later comparisons.
    const std::vector<std::set<GLuint>> before = live();
    Build(targets);
    Frame(targets, Plane);
    const std::vector<std::set<GLuint>> running = live();
    EXPECT_EQ(before[0].size() + 2, running[0].size()) << "two programs";
    EXPECT_EQ(before[3].size() + 2 + 1, running[3].size()) << "the table, the layers and the target";

    // Textures and samplers of the graph on the units the passes use, and another active unit.
    std::vector<GLuint> found2D(5), foundArrays(5), foundSamplers(5);
    glGenSamplers(5, foundSamplers.data());
    // Created with their target, so that both a 2D and an array texture can be bound on the same
    // unit; a unit keeps one binding for each target.
    glCreateTextures(GL_TEXTURE_2D, 5, found2D.data());
    glCreateTextures(GL_TEXTURE_2D_ARRAY, 5, foundArrays.data());
    // Units 0 to 4 are the ones the occlusion pass uses. The filter also clears the samplers on
    // its units for the passes, so these have to come back as well.
    for (GLuint unit = 0; unit < 5; ++unit)
    {
        Keep(found2D[unit]);
        Keep(foundArrays[unit]);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, found2D[unit]);
        glBindTexture(GL_TEXTURE_2D_ARRAY, foundArrays[unit]);
        glBindSampler(unit, foundSamplers[unit]);
    }
    // Outside the units the passes select, so that an active unit left behind by the filter cannot
    // pass for this one.
    glActiveTexture(GL_TEXTURE6);
    Frame(targets, Plane);
    EXPECT_TRUE(HandedOn());
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(GL_TEXTURE6, active);
    for (GLuint unit = 0; unit < 5; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint texture = 0, array = 0, sampler = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &array);
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        EXPECT_EQ(GLint(found2D[unit]), texture) << "unit " << unit;
        EXPECT_EQ(GLint(foundArrays[unit]), array) << "unit " << unit;
        EXPECT_EQ(GLint(foundSamplers[unit]), sampler) << "unit " << unit;
        // Unbound once it has been checked, so that the frames that follow start with clear units.
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
        glBindSampler(unit, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glDeleteSamplers(5, foundSamplers.data());
    // Includes the ten textures bound above, which stay alive to the end of the test. The samplers
    // are gone, but they are not among the kinds counted.
    const std::vector<std::set<GLuint>> withFound = live();

    // "Reset" deletes all and makes the lasting objects anew; the layers come with the next frame.
    SetInPane([](UlvoTest::RecordingInstrumenter& pane) { pane.Press("Reset"); });
    EXPECT_EQ(withFound[3].size() - 1, live()[3].size()) << "the layers are gone, the table made anew";
    // The layers are back after one frame. Only the numbers of objects are compared, since objects
    // made anew may have other names.
    Frame(targets, Plane);
    const std::vector<std::set<GLuint>> again = live();
    for (size_t kind = 0; kind < withFound.size(); ++kind)
        EXPECT_EQ(withFound[kind].size(), again[kind].size()) << kind;

    // The fixture's pointer and the graph both hold the filter, so both have to let go before its
    // objects are deleted.
    m_pFilter.reset();
    m_pBlueprint = NewBlueprint();
    const std::vector<std::set<GLuint>> after = live();
    // For programs, framebuffers and buffers the very sets of names must match the start, as the
    // test itself made none of them.
    for (size_t kind = 0; kind < 3; ++kind)
        EXPECT_EQ(before[kind], after[kind]) << kind;
    // The target and the ten bound textures still live, so textures are compared by number: two
    // fewer than with the filter.
    EXPECT_EQ(withFound[3].size() - 2, after[3].size()) << "the table and the layers are gone";
}

using CSSAOFilterBrokenShaderGLTest = CSSAOFilterGLTest;

// The second program fails after the first was built.
TEST_F(CSSAOFilterBrokenShaderGLTest, AShaderThatDoesNotCompileMakesInitialisingThrowTheCompilersText)
{
    // The first program is already built when "cssao.frag" fails. It belongs to the local
    // Resources of InitResources, so the exception releases it, and the filter's own members stay
    // empty.
    SceneTargets targets(Size, Size);
    ExpectABrokenShaderLeavesNothingAndNoWork(
        CSSAO, L"Content/Ombrix/Shader/CSSAO/cssao.frag",
        {UlvoTest::IsProgram, UlvoTest::IsFrameBuffer, UlvoTest::IsBuffer, UlvoTest::IsTexture},
        [&] {
            // The inputs get proper data and a drawn scene, so missing data cannot be the reason
            // that nothing is drawn: what stops the frame is the check for the programs at the
            // start of ExecuteGL.
            ConnectSources(targets);
            targets.Draw(Plane, Projection, View);
        },
        "SSAO");
}
} // namespace

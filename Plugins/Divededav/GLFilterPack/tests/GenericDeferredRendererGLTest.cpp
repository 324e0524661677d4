// The generic deferred renderer on the real driver: the G-buffer the pane lays out, written with
// each modifier and compared with the CPU's values; the ports and program that follow every pane
// change; the stored list; index counts; inputs without data, failed programs and runs; a
// blueprint round trip; and its GL objects' lifetime.
#include "Plugins/Divededav/GLFilterPack/tests/support/DrawingFilterTestSupport.h"
#include "support/ErrorText.h"
#include "support/RecordingInstrumenter.h"

#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::Matrix44f;
using Vec3 = std::array<double, 3>;

// Width and height of every target here. Pixel centres fall on odd sixteenths of the -1 to 1
// range, so with the extents 1 and 0.5 used below no centre lies on an edge of the quad, and
// coverage never hangs on a rasteriser's tie-break.
constexpr int GenericSize = 16;
const char* const GenericType = "OpenGL.GenericDeferred";

// A full-screen quad at z = 0 in two triangles: the first over the lower right half.
const std::vector<float> QuadPositions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
// The order matters to the index count test: (0, 1, 2) is the half where x > y and (0, 2, 3) the
// half where x < y, so drawing only the first triangle leaves a known half of the depth target
// untouched.
const std::vector<GLuint> QuadIndices = {0, 1, 2, 0, 2, 3};

// The ports that the filter has whatever its attributes are. "Positions" is not among them; the
// test of the empty list adds it to its own copy.
const std::vector<std::string> FixedPorts = {"World-Matrix", "Depth Target", "View-Matrix", "Projection-Matrix",
                                             "Index-Buffer", "Deformation", "Depth"};

// A diagonal matrix equals its transpose, so the values expected from it are the same whether the
// matrix is read by rows or by columns.
Matrix44f Diagonal(float x, float y, float z, float w = 1)
{
    Matrix44f m = Matrix44f::Identity();
    m(0, 0) = x;
    m(1, 1) = y;
    m(2, 2) = z;
    m(3, 3) = w;
    return m;
}

// The nth widget (from 0) in the pane with the label.
UlvoTest::InstrumentRow& NthRow(UlvoTest::RecordingInstrumenter& pane, const std::string& label, int n)
{
    // The count n only goes down on a living row with the right label, because && stops at the
    // first false operand. With n = 1, the first match lowers n to 0 and the second is returned.
    // Removed rows are skipped, so n counts what the pane shows now.
    for (const UlvoTest::InstrumentRow& row : pane.Rows())
        if (!row.m_bRemoved && row.m_sLabel == label && n-- == 0)
            return const_cast<UlvoTest::InstrumentRow&>(row);
    throw std::logic_error("no such widget " + label);
}

// Needed because a port name can occur twice: an attribute's input and output share its name, and
// two attributes may have the same name too.
int CountOf(const std::vector<std::string>& names, const std::string& name)
{
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

// Build makes the filter with its fixed sources, AddAttribute changes the list through the pane,
// and Feed and FeedPositions supply the vertex data. Run then draws and ExpectQuad compares the
// targets with the CPU's values. The order is fixed: an attribute's ports exist only once it has
// been added, so AddAttribute must come before Feed.
class GenericDeferredRendererGLTest : public DrawingFilterGLTest
{
protected:
    // What Feed connects to one attribute: its vertex data, the surface it is written to and the
    // probe that sees what its output hands on. Tests keep it to change the data or to read the
    // target after a run.
    struct Attribute
    {
        std::shared_ptr<BufferSource> buffer;
        std::shared_ptr<TextureSource2D> target;
        std::shared_ptr<TextureProbe2D> probe;
    };

    // The filter with the projection, the quad's indices and the depth target from sources, a probe
    // at "Depth", and its pane.
    void Build(const Matrix44f& projection = Matrix44f::Identity())
    {
        // The filter comes first because the sources connect to its ports. "World-Matrix",
        // "View-Matrix", "Deformation" and "Positions" stay unconnected here; a test that needs
        // one connects it itself.
        m_pFilter = Add(GenericType);
        m_pProjection = Source<MatrixSource>("Test.Source.Matrix44f", "Projection-Matrix");
        m_pProjection->m_Value = projection;
        m_pIndices = Source<BufferSource>("Test.Source.Buffer", "Index-Buffer");
        m_pIndices->m_Value.m_uiID = MakeIndexBuffer(QuadIndices);
        m_pDepth = Source<TextureSource2D>("Test.Source.Texture2D", "Depth Target");
        m_pDepth->m_Value.m_uiID = Keep(MakeTexture2D(GL_DEPTH_COMPONENT32F, GenericSize, GenericSize));
        m_pDepthOut = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*m_pFilter, "Depth", *m_pDepthOut, "In");
        ClearDepth();
        // A new recorder for each Build, filled by the filter it has just made, so that choices
        // and presses in a loop over cases reach the current filter and not an earlier one.
        m_pPane = std::make_unique<UlvoTest::RecordingInstrumenter>();
        m_pFilter->Instrument(*m_pPane);
    }

    // With bytes at 0 the buffer holds exactly the indices. Any other value gives the buffer a new
    // store of that size, which need not be a whole number of indices. It must not exceed the size
    // of the indices, since that many bytes are read from them.
    GLuint MakeIndexBuffer(const std::vector<GLuint>& indices, size_t bytes = 0)
    {
        std::vector<float> floats(indices.size());
        // MakeBuffer takes floats, so the bits of the indices are copied unchanged. A conversion
        // by value would store the float 1.0 where the index 1 is needed.
        std::memcpy(floats.data(), indices.data(), indices.size() * 4);
        const GLuint buffer = MakeBuffer(floats);
        if (bytes != 0)
            glNamedBufferData(buffer, GLsizeiptr(bytes), indices.data(), GL_STATIC_DRAW);
        return buffer;
    }

    // Clears to the far value 1, which the quad's 0.5 can be told from. Tests that check a second
    // drawing run call it in between, so that the depths they read come from that run.
    void ClearDepth()
    {
        const float far = 1.0f;
        glClearTexImage(m_pDepth->m_Value.m_uiID, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
    }

    // The name is typed first because the button takes the text that is in the field when it is
    // pressed. The text stays there afterwards.
    void AddAttribute(const std::string& name)
    {
        m_pPane->Set<std::string>("New Attribute Name", name);
        m_pPane->Press("Add Attribute");
    }

    // The buffer of the floats at the attribute's input, a cleared RGBA32F target at "<name>-Target"
    // and a probe at its output.
    Attribute Feed(const std::string& name, const std::vector<float>& floats)
    {
        // The attribute must already be in the list, as its three ports are looked up by name.
        // Calling this again for the same name gives new sources and a newly cleared target.
        Attribute attribute;
        attribute.buffer = Source<BufferSource>("Test.Source.Buffer", name);
        attribute.buffer->m_Value.m_uiID = MakeBuffer(floats);
        attribute.target = Source<TextureSource2D>("Test.Source.Texture2D", name + "-Target");
        // A float format keeps values such as -4 or 16 as they are, where a normalised one would
        // clamp them. The clear to Background makes texels that the quad did not reach
        // recognisable.
        attribute.target->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA32F, GenericSize, GenericSize));
        glClearTexImage(attribute.target->m_Value.m_uiID, 0, GL_RGBA, GL_FLOAT, Background.data());
        attribute.probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        // The same name as the buffer input above, but here it is the output port that the probe
        // is connected to.
        Connect(*m_pFilter, name, *attribute.probe, "In");
        return attribute;
    }

    void FeedPositions(const std::vector<float>& positions = QuadPositions)
    {
        // The source is not kept in a member. A test that needs it again finds it through the
        // filter's port, as the round trip does with Neighbour.
        Source<BufferSource>("Test.Source.Buffer", "Positions")->m_Value.m_uiID = MakeBuffer(positions);
    }

    // Pixel centres inside the quad after the projection (orthographic, on the CPU): the quad
    // covers |x|, |y| < its scale.
    static bool Covered(int x, int y, double extentX, double extentY)
    {
        // Maps a pixel's centre to the -1 to 1 range of the screen. Pixel 0 gives 0.5 / 8 - 1 =
        // -0.9375 and pixel 4 gives -0.4375, so an extent of 0.5 covers pixels 4 to 11 in each
        // direction, 64 in all.
        const double cx = (x + 0.5) / (GenericSize / 2) - 1;
        const double cy = (y + 0.5) / (GenericSize / 2) - 1;
        return std::fabs(cx) < extentX && std::fabs(cy) < extentY;
    }

    // Every covered texel of the target holds the value (rgb), the others the background; the
    // depth target 0.5 (z = 0) where covered and 1 elsewhere.
    void ExpectQuad(const Attribute* attribute, const Vec3& value, double extentX = 1, double extentY = 1)
    {
        // A null attribute means that only the depth target is compared, for a filter that writes
        // no colour.
        const std::vector<float> depths = ReadDepth2D(m_pDepth->m_Value.m_uiID);
        const std::vector<float> texels =
            attribute ? ReadTexture2D(attribute->target->m_Value.m_uiID) : std::vector<float>();
        int covered = 0;
        for (int y = 0; y < GenericSize; ++y)
            for (int x = 0; x < GenericSize; ++x)
            {
                const size_t i = static_cast<size_t>(y * GenericSize + x);
                const bool inside = Covered(x, y, extentX, extentY);
                covered += inside ? 1 : 0;
                // A z of 0 becomes (0 + 1) / 2 = 0.5 with the default depth range. The projections
                // used here scale z and leave w at 1, so z stays 0 for them all.
                EXPECT_NEAR(inside ? 0.5 : 1.0, depths[i], 1e-6) << x << " " << y;
                if (!attribute)
                    continue;
                // Only the first three channels are compared, as the attributes checked this way
                // are vec3; the fourth is left open.
                for (size_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(inside ? value[c] : Background[c], texels[4 * i + c], 1e-5)
                        << x << " " << y << " channel " << c;
            }
        // Guards the check itself: with an extent too small to hold a pixel centre, the loop would
        // only ever compare the background and would pass without a quad.
        EXPECT_LT(0, covered);
    }

    // Build sets these anew for every case. Tests change m_Value to alter what the next run
    // receives, or set m_pHandOn to null so that the source hands on no data.
    std::shared_ptr<MatrixSource> m_pProjection;
    std::shared_ptr<BufferSource> m_pIndices;
    std::shared_ptr<TextureProbe2D> m_pDepthOut;
    std::unique_ptr<UlvoTest::RecordingInstrumenter> m_pPane;
};

TEST_F(GenericDeferredRendererGLTest, AnEmptyListWritesDepthOnly)
{
    Build();
    // The port names are sorted on both sides because their order is not part of what is checked.
    // The lambda works on a copy, so FixedPorts itself stays unchanged.
    EXPECT_EQ(UlvoTest::Sorted([] {
                  std::vector<std::string> names = FixedPorts;
                  names.push_back("Positions");
                  return names;
              }()),
              UlvoTest::Sorted(PortNames(*m_pFilter)));
    FeedPositions();
    Run();
    ExpectQuad(nullptr, {});

    GLint shaders = 0;
    glGetProgramiv(FilterProgram(), GL_ATTACHED_SHADERS, &shaders);
    EXPECT_EQ(1, shaders) << "no fragment stage";
    // The draw buffer belongs to the framebuffer that is bound, so the filter's own is bound for
    // the query and 0 is put back after it.
    glBindFramebuffer(GL_FRAMEBUFFER, FilterFrameBuffer());
    GLint drawBuffer = -1;
    glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(GL_NONE, drawBuffer);
    ASSERT_FALSE(m_pDepthOut->m_vSeen.empty());
    // The addresses are compared: the output hands on the very texture object that came in at
    // "Depth Target", not another one with equal content.
    EXPECT_EQ(&m_pDepth->m_Value, m_pDepthOut->m_vSeen.back().m_pData);
    EXPECT_TRUE(m_pDepthOut->m_vSeen.back().m_bValid);
}

// What a run hands on to the next filter, whatever the state was before it: the viewport at the depth
// target's size and the depth test on; framebuffer 0 bound and no program in use.
TEST_F(GenericDeferredRendererGLTest, ARunHandsOnTheViewportOfTheDepthTargetAndTheDepthTest)
{
    Build();
    FeedPositions();
    // Values that differ from those expected below in every respect, so the checks can only
    // succeed if the run itself sets the viewport and turns the depth test on.
    glViewport(1, 2, 3, 4);
    glDisable(GL_DEPTH_TEST);
    Run();
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ((std::array<GLint, 4>{0, 0, GenericSize, GenericSize}), viewport);
    EXPECT_EQ(GL_TRUE, glIsEnabled(GL_DEPTH_TEST));
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound);
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(0, bound);
}

TEST_F(GenericDeferredRendererGLTest, AddingNormalsAddsItsThreePortsAndWritesAttachmentZero)
{
    Build();
    const std::vector<std::string> before = PortNames(*m_pFilter);
    AddAttribute("Normals");
    // One entry is erased for each name that was there before, not all equal ones, so a name that
    // was added twice stays twice. What is left are the three new ports, with "Normals" once for
    // the input and once for the output.
    std::vector<std::string> added = PortNames(*m_pFilter);
    for (const std::string& name : before)
        added.erase(std::find(added.begin(), added.end(), name));
    EXPECT_EQ(UlvoTest::Sorted({"Normals", "Normals", "Normals-Target"}), UlvoTest::Sorted(added));
    // The flag selects the direction: false finds the input of that name, true the output.
    EXPECT_FALSE(FindPort(*m_pFilter, "Normals", false)->IsSourcePort());
    EXPECT_TRUE(FindPort(*m_pFilter, "Normals", true)->IsSourcePort());

    FeedPositions();
    // The three values are the same at all four vertices, so interpolation cannot change them, and
    // 0.25, 0.5 and 0.75 are exact in binary.
    const Attribute normals = Feed("Normals", {0.25f, 0.5f, 0.75f, 0.25f, 0.5f, 0.75f, 0.25f, 0.5f, 0.75f, 0.25f, 0.5f,
                                               0.75f});
    Run();
    ExpectQuad(&normals, {0.25, 0.5, 0.75});
    // With one attribute the first draw buffer must be a colour attachment, whereas the empty list
    // leaves it at GL_NONE.
    glBindFramebuffer(GL_FRAMEBUFFER, FilterFrameBuffer());
    GLint drawBuffer = -1;
    glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(GL_COLOR_ATTACHMENT0, drawBuffer);
    ASSERT_FALSE(normals.probe->m_vSeen.empty());
    EXPECT_EQ(&normals.target->m_Value, normals.probe->m_vSeen.back().m_pData);
    EXPECT_TRUE(normals.probe->m_vSeen.back().m_bValid);
    EXPECT_TRUE(SaveTexturePng(normals.target->m_Value.m_uiID, "GenericDeferredNormals"));
}

// One run with a modifier. An optional without a value leaves its port unconnected, which is what
// the cases about defaults rely on; the projection is always connected, since the filter does
// nothing without it.
struct PixelCase
{
    const char* name;
    int modifierIndex; // in the pane's list
    std::vector<float> normals;
    std::optional<Matrix44f> world;
    std::optional<Matrix44f> view;
    std::optional<float> deformation;
    Matrix44f projection;
    Vec3 expected; // computed on the CPU below
    double extent; // of the quad on screen
};

// n scaled per vertex by 1, 2, 3 and 4: only its direction is the same at every vertex.
std::vector<float> ScaledPerVertex(const Vec3& n)
{
    // For (0, 3, 4) the vertices get (0, 3, 4), (0, 6, 8), (0, 9, 12) and (0, 12, 16), with
    // lengths 5 to 20. The interpolated length thus varies over the quad, and only a normalised
    // result is the same at every texel.
    std::vector<float> floats;
    for (int k = 1; k <= 4; ++k)
        for (double c : n)
            floats.push_back(static_cast<float>(c * k));
    return floats;
}

std::vector<float> SameAtEveryVertex(const Vec3& n)
{
    // For modifiers that keep the length: equal vertices give one constant value over the whole
    // quad, so a single expected value serves for all its texels.
    std::vector<float> floats;
    for (int k = 0; k < 4; ++k)
        for (double c : n)
            floats.push_back(static_cast<float>(c));
    return floats;
}

// The world-space normal matrix of diag(2, 1, 0.5) is diag(0.5, 1, 2): (0, 3, 4) -> (0, 3, 8),
// made unit length; the view (z scaled by 0.25) must not enter it.
Vec3 UnitWorldNormal()
{
    // The normal matrix is the inverse transpose, hence 1 / 2, 1 / 1 and 1 / 0.5 on the diagonal.
    // The length of (0, 3, 8) is the root of 73, about 8.544, which gives about (0, 0.351, 0.936).
    // If the view entered, z would be four times as large before normalising.
    const Vec3 n = {0.5 * 0, 1.0 * 3, 2.0 * 4};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {n[0] / length, n[1] / length, n[2] / length};
}

// The second entry is the place in the pane's list of modifiers, so reordering that list means
// changing these numbers. In the last case the view diag(1, 1, 0.25) has the normal matrix diag(1,
// 1, 4), which takes (0, 3, 4) to (0, 3, 16); left unnormalised, it differs clearly from a unit
// vector.
const std::vector<PixelCase> PixelCases = {
    {"WorldNormalsComeOutUnitLength", 5, ScaledPerVertex({0, 3, 4}), Diagonal(2, 1, 0.5f), Diagonal(1, 1, 0.25f), {}, Matrix44f::Identity(), UnitWorldNormal(), 1},
    {"DeformationTwoDoubles", 7, SameAtEveryVertex({0.5, -1, 1.5}), {}, {}, 2.0f, Matrix44f::Identity(), {1, -2, 3}, 1},
    {"UnconnectedDeformationIsOne", 7, SameAtEveryVertex({0.5, -1, 1.5}), {}, {}, {}, Matrix44f::Identity(), {0.5, -1, 1.5}, 1},
    // Without world and view the model-view matrix is the identity while the projection still
    // places the quad (half the screen).
    {"UnconnectedWorldAndViewAreIdentities", 2, SameAtEveryVertex({0.5, -1, 1.5}), {}, {}, {}, Diagonal(0.5f, 0.5f, 0.5f), {0.5, -1, 1.5}, 0.5},
    {"ViewSpaceNormalsAreNotNormalised", 6, SameAtEveryVertex({0, 3, 4}), {}, Diagonal(1, 1, 0.25f), {}, Matrix44f::Identity(), {0, 3, 16}, 1},
};

TEST_F(GenericDeferredRendererGLTest, EachModifierWritesWhatTheCpuComputes)
{
    for (const PixelCase& c : PixelCases)
    {
        SCOPED_TRACE(c.name);
        Build(c.projection);
        AddAttribute("Normals");
        // Chosen before anything is connected to the attribute, because a pane change rebuilds the
        // program and with it the set of ports that Feed looks up.
        m_pPane->Choose("Attribute Modifier", c.modifierIndex);
        if (c.world)
            Source<MatrixSource>("Test.Source.Matrix44f", "World-Matrix")->m_Value = *c.world;
        if (c.view)
            Source<MatrixSource>("Test.Source.Matrix44f", "View-Matrix")->m_Value = *c.view;
        if (c.deformation)
            Source<FloatSource>("Test.Source.Float", "Deformation")->m_Value = *c.deformation;
        FeedPositions();
        const Attribute normals = Feed("Normals", c.normals);
        Run();
        // The same extent holds in both directions, since the projections used here scale x and y
        // alike.
        ExpectQuad(&normals, c.expected, c.extent, c.extent);
        EXPECT_TRUE(SaveTexturePng(normals.target->m_Value.m_uiID, std::string("GenericDeferred") + c.name));
        NextCase();
    }
}

TEST_F(GenericDeferredRendererGLTest, PaneChangesRebuildAtOnceAndDropThePortsNoLongerTaken)
{
    Build();
    AddAttribute("A");
    AddAttribute("B");
    const GLuint first = FilterProgram();

    // B as a float through the model-view matrix has no vertex stage line, so its buffer input is
    // unused and its port goes (the driver may find the surface written from it unused as well).
    NthRow(*m_pPane, "Attribute Type", 1).m_Choose(0);
    // The choice alone has replaced the program, with no run in between. The check also needs the
    // new program to have another name than the old one.
    EXPECT_FALSE(glIsProgram(first));
    // Entry 2 is "ModelView Matrix"; the type chosen before it, entry 0, is "float".
    NthRow(*m_pPane, "Attribute Modifier", 1).m_Choose(2);
    std::vector<std::string> names = PortNames(*m_pFilter);
    EXPECT_THROW(FindPort(*m_pFilter, "B", false), std::logic_error);
    // B's input is gone, so each B still counted is the output. The output and "B-Target" must
    // appear or vanish together, and either result is accepted, because it depends on the driver.
    EXPECT_EQ(CountOf(names, "B-Target"), CountOf(names, "B"));
    // A is not touched by changes to B: its input and output share the name, and its target is
    // there once.
    EXPECT_EQ(2, CountOf(names, "A"));
    EXPECT_EQ(1, CountOf(names, "A-Target"));

    // Back to no modifier: B's three ports again.
    NthRow(*m_pPane, "Attribute Modifier", 1).m_Choose(0);
    names = PortNames(*m_pFilter);
    EXPECT_EQ(2, CountOf(names, "B"));
    EXPECT_EQ(1, CountOf(names, "B-Target"));

    // A changed, then removed: A goes, B moves to attachment 0 and keeps its ports.
    NthRow(*m_pPane, "Attribute Type", 0).m_Choose(3);
    // Taken after A's type has changed, as that choice already built another program; the name in
    // first is out of date by now.
    const GLuint beforeRemoval = FilterProgram();
    m_pPane->Press("Remove Attribute A");
    EXPECT_FALSE(glIsProgram(beforeRemoval));
    names = PortNames(*m_pFilter);
    EXPECT_EQ(0, CountOf(names, "A"));
    EXPECT_EQ(0, CountOf(names, "A-Target"));
    EXPECT_EQ(2, CountOf(names, "B"));
    EXPECT_EQ(1, CountOf(names, "B-Target"));
    EXPECT_EQ((std::vector<std::string>{"New Attribute Name", "Add Attribute", "AttributeName", "Attribute Type",
                                        "Attribute Modifier", "Remove Attribute B"}),
              m_pPane->Labels());
    // The one refresh comes from the removal. The two added attributes and the type and modifier
    // choices before it asked for none.
    EXPECT_EQ(1, m_pPane->GetRefreshCount());

    // The text stays after "Add Attribute": a second press adds a second attribute of that name.
    AddAttribute("C");
    m_pPane->Press("Add Attribute");
    names = PortNames(*m_pFilter);
    // Names need not be unique: both attributes have a target port of the same name, and neither
    // replaces the other.
    EXPECT_EQ(2, CountOf(names, "C-Target"));
    EXPECT_EQ("C", m_pPane->Bound<std::string>("New Attribute Name"));
    UlvoTest::RecordingInstrumenter fresh;
    m_pFilter->Instrument(fresh);
    // The list now holds B and twice C, so a pane made from scratch shows three attributes. It
    // must agree with the pane that was changed step by step.
    EXPECT_EQ(3, CountOf(fresh.Labels(), "AttributeName"));
}

// Removing the first of two attributes: the second moves to index 0 with ports of its own name,
// not the removed one's ports and edges, and its data reaches its own target.
TEST_F(GenericDeferredRendererGLTest, RemovingAnAttributeNeverHandsItsPortsToTheNext)
{
    Build();
    AddAttribute("A");
    AddAttribute("B");
    FeedPositions();
    // A and B get different values, so B's data in the wrong target, or A's data reaching B, would
    // show in the comparison below.
    Feed("A", SameAtEveryVertex({1, 2, 3}));
    Feed("B", SameAtEveryVertex({4, 5, 6}));
    Run();
    m_pPane->Press("Remove Attribute A");
    const std::vector<std::string> names = PortNames(*m_pFilter);
    EXPECT_EQ(0, CountOf(names, "A"));
    EXPECT_EQ(0, CountOf(names, "A-Target"));
    EXPECT_EQ(2, CountOf(names, "B"));
    EXPECT_EQ(1, CountOf(names, "B-Target"));

    ClearDepth();
    // Supplied once more with a target cleared to the background, so what B wrote in the first
    // run, when it was the second attribute, cannot pass for the result of this one.
    const Attribute b = Feed("B", SameAtEveryVertex({4, 5, 6}));
    Run();
    ExpectQuad(&b, {4, 5, 6});
}

TEST_F(GenericDeferredRendererGLTest, ThePaneShowsItsLabelsAndOptionsExactly)
{
    Build();
    EXPECT_EQ((std::vector<std::string>{"New Attribute Name", "Add Attribute"}), m_pPane->Labels());
    AddAttribute("Normals");
    // The same recorder as before the press: the rows of a new attribute appear in the open pane
    // at once, after the two fixed widgets.
    EXPECT_EQ((std::vector<std::string>{"New Attribute Name", "Add Attribute", "AttributeName", "Attribute Type",
                                        "Attribute Modifier", "Remove Attribute Normals"}),
              m_pPane->Labels());
    EXPECT_EQ("AddString", m_pPane->Row("New Attribute Name").m_sKind);
    EXPECT_EQ("AddCallback", m_pPane->Row("Add Attribute").m_sKind);
    EXPECT_EQ("AddLabel", m_pPane->Row("AttributeName").m_sKind);
    EXPECT_EQ("Normals", m_pPane->Row("AttributeName").m_sText);
    EXPECT_EQ((std::vector<std::string>{"float", "vec2", "vec3", "vec4"}), m_pPane->Row("Attribute Type").m_Options);
    // A new attribute starts as entry 2, "vec3", and below with entry 0, "None", as its modifier.
    EXPECT_EQ(2, m_pPane->Row("Attribute Type").m_iSelected);
    EXPECT_EQ((std::vector<std::string>{"None", "World Matrix", "ModelView Matrix", "Projection Matrix",
                                        "ModelViewProjection Matrix", "Normal Matrix (Worldspace)",
                                        "Normal Matrix (Viewspace)", "Float Deformation"}),
              m_pPane->Row("Attribute Modifier").m_Options);
    EXPECT_EQ(0, m_pPane->Row("Attribute Modifier").m_iSelected);
    EXPECT_EQ("AddCallback", m_pPane->Row("Remove Attribute Normals").m_sKind);

    // A new pane shows the stored choices.
    m_pPane->Choose("Attribute Type", 3);
    m_pPane->Choose("Attribute Modifier", 2);
    UlvoTest::RecordingInstrumenter fresh;
    m_pFilter->Instrument(fresh);
    EXPECT_EQ(3, fresh.Row("Attribute Type").m_iSelected);
    EXPECT_EQ(2, fresh.Row("Attribute Modifier").m_iSelected);
    EXPECT_EQ(0, CountOf(fresh.Labels(), "Main Device")) << "no device or context entries";
}

TEST_F(GenericDeferredRendererGLTest, AtMostEightAttributes)
{
    Build();
    for (int i = 0; i < 8; ++i)
        AddAttribute("T" + std::to_string(i));
    // Everything is recorded with eight attributes in place, T0 to T7. The ninth must leave the
    // ports, the labels and the program as they are.
    const GLuint program = FilterProgram();
    const std::vector<std::string> ports = PortNames(*m_pFilter);
    const std::vector<std::string> labels = m_pPane->Labels();
    AddAttribute("Ninth");
    EXPECT_EQ(ports, PortNames(*m_pFilter));
    EXPECT_EQ(labels, m_pPane->Labels());
    EXPECT_TRUE(glIsProgram(program)) << "not rebuilt";

    // A stored list of nine loads its first eight.
    TiXmlDocument document;
    // The callback changes the saved document before it is loaded again. It looks for the last
    // stored attribute, T7, so that the added one comes ninth in the file.
    SaveAndLoad(document, [](TiXmlDocument& file) {
        TiXmlElement& data = SavedUserData(file, GenericType);
        TiXmlElement* last = nullptr;
        for (TiXmlElement* e = data.FirstChildElement("DeferredAttribute"); e; e = e->NextSiblingElement("DeferredAttribute"))
            last = e;
        ASSERT_NE(nullptr, last);
        // Renamed before it is inserted: InsertEndChild puts a copy into the document, so a later
        // change to this element would not reach the file.
        TiXmlElement ninth(*last);
        ninth.FirstChildElement("AttributeData")->FirstChildElement("strAttributeName")->SetAttribute("value", "Ninth");
        data.InsertEndChild(ninth);
    });
    m_pFilter = FilterOfType(GenericType);
    UlvoTest::RecordingInstrumenter pane;
    m_pFilter->Instrument(pane);
    EXPECT_EQ(8, CountOf(pane.Labels(), "AttributeName"));
    EXPECT_EQ(0, CountOf(pane.Labels(), "Remove Attribute Ninth"));
    // T7 is there and "Ninth" is not, so the surplus is cut from the end of the list and does not
    // push out an earlier attribute.
    EXPECT_EQ(1, CountOf(pane.Labels(), "Remove Attribute T7"));
}

TEST_F(GenericDeferredRendererGLTest, ThreeAttributesSurviveSaveAndLoadAndAReadTwiceKeepsThree)
{
    Build();
    AddAttribute("Normals");
    // The entry chosen in the pane is not the number stored: entry 5 is saved as 6 and entry 7 as
    // 8, while 0 stays 0. For the types, entries 0, 1 and 2 are saved as 5126, 35664 and 35665.
    m_pPane->Choose("Attribute Modifier", 5);
    AddAttribute("UV");
    NthRow(*m_pPane, "Attribute Type", 1).m_Choose(1);
    AddAttribute("Weight");
    NthRow(*m_pPane, "Attribute Type", 2).m_Choose(0);
    NthRow(*m_pPane, "Attribute Modifier", 2).m_Choose(7);

    Serialization::SaveInfo saveInfo;
    TiXmlDocument document;
    m_pBlueprint->Save(saveInfo, &document);
    const TiXmlElement& data = SavedUserData(document, GenericType);
    std::vector<std::string> stored;
    // Turns each child element into one line of text in document order; an attribute also gets its
    // keys and values. One comparison then covers the names, the values and the order in which the
    // filter stores them.
    for (const TiXmlElement* e = data.FirstChildElement(); e; e = e->NextSiblingElement())
    {
        std::string text = e->Value();
        if (text == "DeferredAttribute")
            for (const TiXmlElement* v = e->FirstChildElement("AttributeData")->FirstChildElement(); v;
                 v = v->NextSiblingElement())
                text += std::string(" ") + v->Value() + "=" + v->Attribute("value");
        stored.push_back(text);
    }
    EXPECT_EQ((std::vector<std::string>{
                  "MainDevicePtr", "MainContextPtr", "ShaderHelper", "hMatWorld", "hMatView", "hMatProjection",
                  "hIndicesIn", "hDeformation", "hTextureTargetDepthIn", "hTextureOutDepth",
                  "DeferredAttribute strAttributeName=Normals eAttributeType=35665 eAttributeInterpolation=0 "
                  "eAttributeModifier=6",
                  "DeferredAttribute strAttributeName=UV eAttributeType=35664 eAttributeInterpolation=0 "
                  "eAttributeModifier=0",
                  "DeferredAttribute strAttributeName=Weight eAttributeType=5126 eAttributeInterpolation=0 "
                  "eAttributeModifier=8"}),
              stored);

    // Loaded with a load record kept, so that the filter's element can be read a second time.
    m_pBlueprint = NewBlueprint();
    Serialization::SaveInfo loadInfo;
    m_pBlueprint->Load(loadInfo, &document);
    m_pFilter = FilterOfType(GenericType);
    // Collects each attribute's name and its two chosen entries in the order of the pane, and
    // passes over text fields and buttons. The lambda makes a new pane at every call, so it shows
    // the filter's list at that moment.
    auto labelsOfALoadedPane = [this] {
        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        std::vector<std::string> labels;
        for (const UlvoTest::InstrumentRow& row : pane.Rows())
            if (row.m_sKind == "AddLabel")
                labels.push_back(row.m_sText);
            else if (row.m_sKind == "AddOption")
                labels.push_back(row.m_sLabel + " " + std::to_string(row.m_iSelected));
        return labels;
    };
    const std::vector<std::string> expected = {"Normals", "Attribute Type 2", "Attribute Modifier 5",
                                               "UV", "Attribute Type 1", "Attribute Modifier 0",
                                               "Weight", "Attribute Type 0", "Attribute Modifier 7"};
    EXPECT_EQ(expected, labelsOfALoadedPane());
    // Reads the same element into a filter that already holds the three attributes. A read that
    // appended to the list would show six here, so reading has to replace what is there.
    Serialization::Serializer reader(false, &document, &SavedUserData(document, GenericType), &loadInfo);
    m_pFilter->Serialize(reader);
    EXPECT_EQ(expected, labelsOfALoadedPane());
}

// A stored type or modifier outside the tables: loading reports the generator's text for the
// filter, and the file is not changed by it.
TEST_F(GenericDeferredRendererGLTest, StoredValuesOutsideTheTablesAreReportedOnLoad)
{
    struct Case
    {
        const char* key;
        const char* value;
        const char* error;
    };
    // The stored values are altered, not the pane's entries. For the modifier, 9 is one more than
    // 8, the number saved for the last entry of the pane's list.
    for (const Case& c : {Case{"eAttributeType", "1", "Invalid Attribute Type"},
                          Case{"eAttributeModifier", "9", "Invalid Modifier."}})
    {
        SCOPED_TRACE(c.key);
        Build();
        AddAttribute("Normals");
        Serialization::SaveInfo saveInfo;
        TiXmlDocument document;
        m_pBlueprint->Save(saveInfo, &document);
        SavedUserData(document, GenericType)
            .FirstChildElement("DeferredAttribute")
            ->FirstChildElement("AttributeData")
            ->FirstChildElement(c.key)
            ->SetAttribute("value", c.value);
        // The whole document is printed before and after the load, so any element or value written
        // back into it would show as a difference.
        TiXmlPrinter before;
        document.Accept(&before);
        // Emptied just before the load, so the first error found afterwards is the one that the
        // load reported.
        m_Logger.m_Errors.clear();
        m_pPane.reset();
        Load(document);
        ASSERT_FALSE(m_Logger.m_Errors.empty());
        // The generator's text has to stand on a line of its own, after a line that ends in a
        // colon.
        EXPECT_NE(std::string::npos, m_Logger.m_Errors.front().find(std::string(":\n") + c.error + "\n"))
            << m_Logger.m_Errors.front();
        TiXmlPrinter after;
        document.Accept(&after);
        EXPECT_EQ(std::string(before.CStr()), std::string(after.CStr()));
        m_Logger.m_Errors.clear();
        NextCase();
    }
}

// Index buffers of 10, 22 and 24 bytes give 2, 5 and 6 indices: no triangle, the first one, both.
TEST_F(GenericDeferredRendererGLTest, TheIndexCountIsTheBufferSizeOverFourRoundedDown)
{
    struct Case
    {
        size_t bytes;
        GLuint primitives;
    };
    // 10 / 4 gives 2 indices, too few for a triangle. 22 / 4 gives 5, of which three make a
    // triangle and two are left over. 24 / 4 gives all 6.
    for (const Case& c : {Case{10, 0}, Case{22, 1}, Case{24, 2}})
    {
        SCOPED_TRACE(c.bytes);
        Build();
        // Takes the place of the full buffer that Build made. The indices are the same, only the
        // size in bytes differs.
        m_pIndices->m_Value.m_uiID = MakeIndexBuffer(QuadIndices, c.bytes);
        FeedPositions();
        // The query spans the run alone, so it counts just the triangles that the filter's own
        // draw call produced.
        const GLuint64 primitives = UlvoTest::QueryResultOf(GL_PRIMITIVES_GENERATED, [&] { Run(); });
        EXPECT_EQ(c.primitives, primitives);

        // The first triangle (0, 1, 2) covers the pixels right of the diagonal x = y.
        const std::vector<float> depths = ReadDepth2D(m_pDepth->m_Value.m_uiID);
        for (int y = 0; y < GenericSize; ++y)
            for (int x = 0; x < GenericSize; ++x)
            {
                const bool drawn = c.primitives == 2 || (c.primitives == 1 && x > y);
                // The shared edge of the two triangles passes through the centres of the pixels
                // with x = y. Whether one triangle alone covers them is a matter of the
                // rasteriser's edge rule, so they are left out for all three sizes.
                if (x != y)
                {
                    EXPECT_EQ(drawn ? 0.5f : 1.0f, depths[static_cast<size_t>(y * GenericSize + x)]) << x << " " << y;
                }
            }
        NextCase();
    }
}

TEST_F(GenericDeferredRendererGLTest, AnIndexBufferNamedZeroDrawsNothingAndStillHandsOnTheTargets)
{
    Build();
    AddAttribute("Normals");
    FeedPositions();
    const Attribute normals = Feed("Normals", SameAtEveryVertex({1, 2, 3}));
    // The source still hands on a buffer object; only its GL name is 0. That is what separates
    // this case from an input without data: nothing is drawn, yet the outputs are valid.
    m_pIndices->m_Value.m_uiID = 0;
    Run();
    EXPECT_EQ(std::vector<float>(GenericSize * GenericSize, 1.0f), ReadDepth2D(m_pDepth->m_Value.m_uiID));
    const std::vector<float> texels = ReadTexture2D(normals.target->m_Value.m_uiID);
    // i % 4 is the channel within the texel, so all four channels are compared with the
    // background. ASSERT stops at the first difference instead of reporting hundreds.
    for (size_t i = 0; i < texels.size(); ++i)
        ASSERT_EQ(Background[i % 4], texels[i]) << i;
    EXPECT_EQ(&m_pDepth->m_Value, m_pDepthOut->m_vSeen.back().m_pData);
    EXPECT_TRUE(m_pDepthOut->m_vSeen.back().m_bValid);
    EXPECT_EQ(&normals.target->m_Value, normals.probe->m_vSeen.back().m_pData);
    EXPECT_TRUE(normals.probe->m_vSeen.back().m_bValid);
    EXPECT_EQ(0, DrawingState::Now().frameBuffer);
}

TEST_F(GenericDeferredRendererGLTest, ARequiredInputWithoutDataDoesNothing)
{
    for (const char* input : {"Depth Target", "Index-Buffer", "Projection-Matrix"})
    {
        SCOPED_TRACE(input);
        Build();
        FeedPositions();
        // The source stays connected but hands on null, so the filter has the port and the edge
        // and finds no data behind them.
        if (std::string(input) == "Depth Target")
            m_pDepth->m_pHandOn = nullptr;
        else if (std::string(input) == "Index-Buffer")
            m_pIndices->m_pHandOn = nullptr;
        else
            m_pProjection->m_pHandOn = nullptr;
        // Recorded after all the set-up, which itself makes GL calls, so that a difference can
        // only come from the run.
        const DrawingState before = DrawingState::Now();
        Run();
        EXPECT_EQ(before, DrawingState::Now());
        EXPECT_EQ(std::vector<float>(GenericSize * GenericSize, 1.0f), ReadDepth2D(m_pDepth->m_Value.m_uiID));
        ASSERT_FALSE(m_pDepthOut->m_vSeen.empty());
        // The probe was reached but received no data. With an index buffer named 0, by contrast,
        // the depth target is still handed on.
        EXPECT_EQ(nullptr, m_pDepthOut->m_vSeen.back().m_pData);
        NextCase();
    }
}

// A world matrix on a vec3 does not compile: the pane's change throws the compiler's text, the
// filter has no program and draws nothing until a choice that compiles.
TEST_F(GenericDeferredRendererGLTest, AProgramThatFailsThrowsTheCompilersTextAndDrawsNothing)
{
    Build();
    AddAttribute("Normals");
    const std::vector<std::string> ports = PortNames(*m_pFilter);
    const GLuint program = FilterProgram();
    // Entry 1 is "World Matrix". The exception passes through the pane's callback to the caller,
    // so the test can read its text here.
    const std::string error =
        UlvoTest::ErrorText<std::runtime_error>([&] { m_pPane->Choose("Attribute Modifier", 1); });
    EXPECT_NE(std::string::npos, error.find("Failed to compile shader")) << error;
    EXPECT_NE(std::string::npos, error.find("error")) << error;
    // The old program is gone although no new one took its place. Keeping it would draw with a
    // modifier that the pane no longer shows.
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_EQ(ports, PortNames(*m_pFilter)) << "ports unchanged";

    FeedPositions();
    // This works only because the failed change left the attribute's ports in place, as checked
    // just before.
    const Attribute normals = Feed("Normals", SameAtEveryVertex({1, 2, 3}));
    Run();
    EXPECT_EQ(std::vector<float>(GenericSize * GenericSize, 1.0f), ReadDepth2D(m_pDepth->m_Value.m_uiID));

    // The same failure comes out of InitResources ("Reset").
    UlvoTest::RecordingInstrumenter reset;
    // The qualified name calls BaseFilter's own Instrument instead of the one the filter
    // overrides, and that is where the "Reset" button comes from.
    static_cast<Ulvo::OpenGL::BaseFilter&>(*m_pFilter).BaseFilter::Instrument(reset);
    EXPECT_NE(std::string::npos,
              UlvoTest::ErrorText<std::runtime_error>([&] { reset.Press("Reset"); }).find("Failed to compile shader"));

    m_pPane->Choose("Attribute Modifier", 5 /* world-space normal matrix */);
    Run();
    // The connections made while there was no program are still in use. With no world matrix the
    // normal is only normalised: the length of (1, 2, 3) is the root of 14, which gives about
    // (0.267, 0.535, 0.802).
    ExpectQuad(&normals, {1 / std::sqrt(14.0), 2 / std::sqrt(14.0), 3 / std::sqrt(14.0)});
}

TEST_F(GenericDeferredRendererGLTest, AnIncompleteFramebufferThrowsAndLeavesFramebufferZero)
{
    Build();
    AddAttribute("Normals");
    // All inputs are supplied first, so that the framebuffer is what the run fails on and not data
    // that is absent.
    FeedPositions();
    Feed("Normals", SameAtEveryVertex({1, 2, 3}));
    ExpectAnIncompleteFrameBufferThrows();
}

// Initialising the filter again (a blueprint initialised twice) replaces its framebuffer and
// program: none of the first remains, and the next run draws as before.
TEST_F(GenericDeferredRendererGLTest, ASecondInitialisationLeavesOneFramebufferAndOneProgram)
{
    Build();
    AddAttribute("Normals");
    FeedPositions();
    const Attribute normals = Feed("Normals", SameAtEveryVertex({1, 2, 3}));
    Run();
    m_pFilter->Initialize();
    // Both targets are cleared again, or the quad left by the first run would satisfy the check
    // even if the second drew nothing.
    ClearDepth();
    glClearTexImage(normals.target->m_Value.m_uiID, 0, GL_RGBA, GL_FLOAT, Background.data());
    Run();
    ExpectQuad(&normals, {1, 2, 3});
    // A framebuffer is an object once it has been bound: after the run.
    EXPECT_EQ(1u, Added(m_FrameBuffers, LivingNames(glIsFramebuffer)).size());
    // Counts only the programs that were not yet there when m_Programs was recorded. Two would
    // mean that the second initialisation left the first program behind.
    EXPECT_EQ(1u, Added(m_Programs, LivingNames(glIsProgram)).size());
}

TEST_F(GenericDeferredRendererGLTest, SurvivesABlueprintRoundTripAndLeavesNoGLObjects)
{
    Build();
    AddAttribute("Normals");
    m_pPane->Choose("Attribute Modifier", 7);
    // A negative factor turns (1, 2, 3) into (-2, -4, -6), which neither an unconnected
    // deformation nor a clamped target could give.
    Source<FloatSource>("Test.Source.Float", "Deformation")->m_Value = -2.0f;
    FeedPositions();
    Attribute normals = Feed("Normals", SameAtEveryVertex({1, 2, 3}));
    Run();
    ExpectQuad(&normals, {-2, -4, -6});

    // The sources' values are not stored: they are given again after the load.
    const GLuint depth = m_pDepth->m_Value.m_uiID;
    // Only the GL names are noted. The load makes new source objects, which are then pointed at
    // the same textures and buffers.
    const GLuint target = normals.target->m_Value.m_uiID;
    const GLuint indices = m_pIndices->m_Value.m_uiID;
    const GLuint positions = Neighbour<BufferSource>(*m_pFilter, "Positions")->m_Value.m_uiID;
    const GLuint buffer = normals.buffer->m_Value.m_uiID;
    // The pane's widgets belong to the filter from before the load, so it is given up before that
    // filter is replaced.
    m_pPane.reset();
    TiXmlDocument document;
    SaveAndLoad(document);
    m_pFilter = FilterOfType(GenericType);
    m_pDepth = Neighbour<TextureSource2D>(*m_pFilter, "Depth Target");
    m_pDepth->m_Value.m_uiID = depth;
    Neighbour<BufferSource>(*m_pFilter, "Index-Buffer")->m_Value.m_uiID = indices;
    Neighbour<BufferSource>(*m_pFilter, "Positions")->m_Value.m_uiID = positions;
    Neighbour<MatrixSource>(*m_pFilter, "Projection-Matrix")->m_Value = Matrix44f::Identity();
    // Another factor than before the load, so (0.5, 1, 1.5) can only come from the loaded filter's
    // own run.
    Neighbour<FloatSource>(*m_pFilter, "Deformation")->m_Value = 0.5f;
    // The name alone is ambiguous here: false asks for the neighbour at the input, and true,
    // further down, for the one at the output.
    normals.buffer = Neighbour<BufferSource>(*m_pFilter, "Normals", false);
    normals.buffer->m_Value.m_uiID = buffer;
    normals.target = Neighbour<TextureSource2D>(*m_pFilter, "Normals-Target");
    normals.target->m_Value.m_uiID = target;
    normals.probe = Neighbour<TextureProbe2D>(*m_pFilter, "Normals", true);
    ClearDepth();
    glClearTexImage(target, 0, GL_RGBA, GL_FLOAT, Background.data());
    Run();
    ExpectQuad(&normals, {0.5, 1, 1.5});

    // "Reset" deletes the framebuffer and the program and builds one program again; the filter's
    // end deletes both.
    const GLuint frameBuffer = FilterFrameBuffer();
    const GLuint program = FilterProgram();
    UlvoTest::RecordingInstrumenter reset;
    static_cast<Ulvo::OpenGL::BaseFilter&>(*m_pFilter).BaseFilter::Instrument(reset);
    reset.Press("Reset");
    EXPECT_FALSE(glIsFramebuffer(frameBuffer));
    EXPECT_FALSE(glIsProgram(program));
    ClearDepth();
    Run();
    ExpectQuad(&normals, {0.5, 1, 1.5});
    // Read again after a run: the reset deleted the old framebuffer, and these are the names that
    // have to be gone at the filter's end.
    const GLuint secondFrameBuffer = FilterFrameBuffer();
    const GLuint secondProgram = FilterProgram();
    // The test's own pointer is released as well as the blueprint. Either of them would keep the
    // filter alive, and with it the framebuffer and the program.
    m_pFilter.reset();
    m_pBlueprint = NewBlueprint();
    EXPECT_FALSE(glIsFramebuffer(secondFrameBuffer));
    EXPECT_FALSE(glIsProgram(secondProgram));
}
} // namespace

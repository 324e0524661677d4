// "OpenGL.Texture.MultiClear" on the real driver: the values it clears to, every target cleared
// however many there are and of whatever kind, the state it leaves, its failures, and its target
// ports through count changes, its pane and stored counts.
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/ErrorText.h"
#include "support/RecordingInstrumenter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::OpenGL::TextureObject2D;
using UlvoTest::RecordingInstrumenter;

// The complete message a failed framebuffer check is expected to throw. It is compared as a whole,
// so any change in its wording or spacing fails the test.
const char* const Incomplete = "OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )";

// What every target holds before a clear: values no clear gives.
const std::array<float, 4> Filling = {0.9f, 0.8f, 0.7f, 0.6f};
const float FillingDepth = 0.5f;
const std::uint8_t FillingStencil = 7;

// Tells which read-back and comparison a texture needs; DepthStencil stands for a texture with
// stencil bits, whose stencil values are checked besides the depth.
enum class Kind
{
    Colour,
    Depth,
    DepthStencil
};

// What level 0 of a texture holds, as the driver tells.
Kind KindOf(GLuint texture)
{
    GLint depthBits = 0;
    GLint stencilBits = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_DEPTH_SIZE, &depthBits);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_STENCIL_SIZE, &stencilBits);
    // The stencil bits are asked first, because a combined format reports depth bits as well and
    // would otherwise count as plain depth.
    return stencilBits > 0 ? Kind::DepthStencil : depthBits > 0 ? Kind::Depth
                                                                : Kind::Colour;
}

// The value a normalised format of that many bits stores for v, read back as a float: the float
// product rounded to the nearest step, ties to even.
float Normalised(float v, int bits)
{
    // For 8 bits there are 255 steps: 0.25 gives 63.75, rounds to 64 and reads back as 64 / 255.
    // An exact half goes to the even step, so 0.5 gives 127.5 and then 128. For 24 bits the
    // 16777215 steps still fit exactly into a float.
    const float steps = float(std::ldexp(1.0, bits) - 1.0);
    return std::nearbyint(v * steps) / steps;
}

// A texture of the format filled with the filling values.
GLuint FilledTexture(GLenum format, int size)
{
    const GLuint texture = MakeTexture2D(format, size, size);
    // glClearTexImage writes the texture directly, without a framebuffer, so the filling adds no
    // framebuffer that could be mistaken for the filter's. The combined formats need a packed
    // texel and so a case of their own.
    switch (format)
    {
    case GL_DEPTH24_STENCIL8:
    {
        // Depth sits in the upper 24 bits and stencil in the lower 8. 0.5 * 16777215 is 8388607.5,
        // cut to 8388607, and with stencil 7 the texel becomes 0x7FFFFF07. The cut can leave the
        // depth one step below the rounded value, which the tolerance in ExpectTargets covers.
        const std::uint32_t packed = (std::uint32_t(FillingDepth * 16777215.0f) << 8) | FillingStencil;
        glClearTexImage(texture, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, &packed);
        break;
    }
    case GL_DEPTH32F_STENCIL8:
    {
        // One texel of this type is 64 bits: the depth as a float, then a 32-bit word whose lowest
        // 8 bits are the stencil.
        const struct
        {
            float depth;
            std::uint32_t stencil;
        } packed{FillingDepth, FillingStencil};
        glClearTexImage(texture, 0, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, &packed);
        break;
    }
    default:
        if (KindOf(texture) == Kind::Depth)
            glClearTexImage(texture, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &FillingDepth);
        else
            glClearTexImage(texture, 0, GL_RGBA, GL_FLOAT, Filling.data());
    }
    return texture;
}

std::vector<std::uint8_t> ReadStencil(GLuint texture, int size)
{
    std::vector<std::uint8_t> stencil(size_t(size * size));
    // With the default alignment of 4, rows whose length is not a multiple of four would be padded
    // and no longer fit the tightly sized vector. The default is put back after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture, 0, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, GLsizei(stencil.size()), stencil.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return stencil;
}

// The state a clear depends on and must leave as it found it.
struct ClearState
{
    // One mask per draw buffer, since glColorMaski can set them apart from each other.
    std::vector<std::array<GLboolean, 4>> colourMasks;
    GLboolean depthMask = GL_TRUE;
    GLint stencilMask = 0;
    GLint stencilBackMask = 0;
    GLboolean scissorTest = GL_FALSE;
    std::array<GLint, 4> scissorBox = {};
    std::array<GLfloat, 4> clearColour = {};
    GLdouble clearDepth = 0.0;
    GLint clearStencil = 0;
    GLint frameBuffer = -1;

    static ClearState Now()
    {
        ClearState state;
        GLint drawBuffers = 0;
        glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
        state.colourMasks.resize(size_t(drawBuffers));
        // Asks every draw buffer the driver has, so a mask changed on a buffer the clear did not
        // use is noticed too.
        for (GLint i = 0; i < drawBuffers; ++i)
            glGetBooleani_v(GL_COLOR_WRITEMASK, GLuint(i), state.colourMasks[size_t(i)].data());
        glGetBooleanv(GL_DEPTH_WRITEMASK, &state.depthMask);
        // Front and back masks are separate state in GL; reading only one would miss a restore
        // that sets both to the same value.
        glGetIntegerv(GL_STENCIL_WRITEMASK, &state.stencilMask);
        glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &state.stencilBackMask);
        state.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, state.scissorBox.data());
        glGetFloatv(GL_COLOR_CLEAR_VALUE, state.clearColour.data());
        glGetDoublev(GL_DEPTH_CLEAR_VALUE, &state.clearDepth);
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &state.clearStencil);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &state.frameBuffer);
        return state;
    }
    // Compares floats exactly, which works because both sides are values read from the driver. A
    // new field has to be added here and in Now(), or it goes unchecked.
    bool operator==(const ClearState& o) const
    {
        return colourMasks == o.colourMasks && depthMask == o.depthMask && stencilMask == o.stencilMask &&
               stencilBackMask == o.stencilBackMask && scissorTest == o.scissorTest && scissorBox == o.scissorBox &&
               clearColour == o.clearColour && clearDepth == o.clearDepth && clearStencil == o.clearStencil &&
               frameBuffer == o.frameBuffer;
    }
};

// GoogleTest finds this by its name and argument type and uses it when an EXPECT_EQ of two states
// fails. Only the mask of draw buffer 0 is printed, so two states that differ in another buffer's
// mask look alike in the message.
void PrintTo(const ClearState& s, std::ostream* out)
{
    *out << "{colour mask 0: " << int(s.colourMasks[0][0]) << int(s.colourMasks[0][1]) << int(s.colourMasks[0][2])
         << int(s.colourMasks[0][3]) << ", depth mask " << int(s.depthMask) << ", stencil masks " << s.stencilMask
         << "/" << s.stencilBackMask << ", scissor " << int(s.scissorTest) << ", clear colour " << s.clearColour[0]
         << " " << s.clearColour[1] << " " << s.clearColour[2] << " " << s.clearColour[3] << ", depth " << s.clearDepth
         << ", stencil " << s.clearStencil << ", framebuffer " << s.frameBuffer << "}";
}

// One target: its format and size.
struct Target
{
    GLenum format;
    // The default lets a case name just the format; the mixed-size cases give the size as well.
    int size = 4;
};

// Sets up one clear filter between texture sources and probes. AddClear builds the chain, the test
// runs it, and ExpectTargets reads the source textures back, because the filter clears them in
// place. The framebuffers that existed at SetUp are remembered, so the filter's own can be told
// apart afterwards.
class MultiClearTargetsGLTest : public GLFilterPackGLTest
{
protected:
    void SetUp() override
    {
        // Has to come first: the line after it asks the driver for names, which needs the context
        // the base class provides.
        GLFilterPackGLTest::SetUp();
        m_FrameBuffers = LivingNames(glIsFramebuffer);
    }

    // The clear filter with a filled texture per target at "Target i" and a probe at each
    // "Clear Target i".
    std::shared_ptr<Filter> AddClear(const std::vector<Target>& targets)
    {
        std::shared_ptr<Filter> filter = Add("OpenGL.Texture.MultiClear");
        RecordingInstrumenter pane;
        filter->Instrument(pane);
        // Setting the count creates the "Target i" and "Clear Target i" ports, so it must happen
        // before anything is connected to them.
        pane.Set("Number of Targets", static_cast<unsigned int>(targets.size()));
        // Emptied so that index i means target i of this filter and not of an earlier case.
        m_vSources.clear();
        m_vProbes.clear();
        for (size_t i = 0; i < targets.size(); ++i)
        {
            m_vSources.push_back(Add<TextureSource2D>("Test.Source.Texture2D"));
            m_vSources.back()->m_Value.m_uiID = Keep(FilledTexture(targets[i].format, targets[i].size));
            Connect(*m_vSources.back(), "Out", *filter, "Target " + std::to_string(i));
            m_vProbes.push_back(Add<TextureProbe2D>("Test.Probe.Texture2D"));
            Connect(*filter, "Clear Target " + std::to_string(i), *m_vProbes.back(), "In");
        }
        return filter;
    }

    // Every target holds the clear values (colour, depth, stencil 0), else the filling.
    void ExpectTargets(const std::vector<Target>& targets, bool cleared, const std::array<float, 4>& colour,
                       float depth)
    {
        for (size_t i = 0; i < targets.size(); ++i)
        {
            SCOPED_TRACE("target " + std::to_string(i));
            const GLuint texture = m_vSources[i]->m_Value.m_uiID;
            const size_t texels = size_t(targets[i].size * targets[i].size);
            switch (targets[i].format)
            {
            case GL_RGBA8:
            {
                // The step is found exactly; its float may differ in the last bit.
                const std::vector<float> read = ReadTexture2D(texture);
                ASSERT_EQ(texels * 4, read.size());
                // t % 4 picks the channel, since the texels follow each other as red, green, blue,
                // alpha.
                for (size_t t = 0; t < read.size(); ++t)
                    ASSERT_NEAR(Normalised((cleared ? colour : Filling)[t % 4], 8), read[t], 1e-6) << "at " << t;
                break;
            }
            case GL_RGBA32F:
            {
                // A 32-bit float texture stores the clear value without rounding, so the whole
                // picture is compared exactly.
                std::vector<float> expected;
                for (size_t t = 0; t < texels; ++t)
                    expected.insert(expected.end(), (cleared ? colour : Filling).begin(),
                                    (cleared ? colour : Filling).end());
                EXPECT_EQ(expected, ReadTexture2D(texture));
                break;
            }
            default:
            {
                const float value = cleared ? depth : FillingDepth;
                // 0 marks a floating-point depth format, whose values come back exactly. For 16
                // and 24 bits the value is rounded to a step first, and a difference of about two
                // steps is allowed: 2 / 65536 for 16 bits.
                const int bits = targets[i].format == GL_DEPTH_COMPONENT16 ? 16
                                 : targets[i].format == GL_DEPTH_COMPONENT24 || targets[i].format == GL_DEPTH24_STENCIL8
                                     ? 24
                                     : 0;
                const std::vector<float> depths = ReadDepth2D(texture);
                for (float read : depths)
                {
                    if (bits == 0)
                        EXPECT_EQ(value, read);
                    else // the driver may round the last step either way
                        EXPECT_NEAR(Normalised(value, bits), read, 2.0 / std::ldexp(1.0, bits));
                }
                // The driver is asked and not the format list, so both combined formats take this
                // path. The stencil is 0 after a clear and otherwise still 7.
                if (KindOf(texture) == Kind::DepthStencil)
                {
                    EXPECT_EQ(std::vector<std::uint8_t>(texels, cleared ? 0 : FillingStencil),
                              ReadStencil(texture, targets[i].size));
                }
            }
            }
        }
    }

    // The filter's framebuffer (an object once the filter has bound it).
    GLuint FilterFrameBuffer() const
    {
        const std::set<GLuint> added = Added(m_FrameBuffers, LivingNames(glIsFramebuffer));
        // Exactly one new framebuffer is taken as the filter's; none, or more than one, gives 0.
        // Filters of earlier cases therefore have to be gone before this is called.
        return added.size() == 1 ? *added.begin() : 0;
    }
    // The draw buffers of the framebuffer, up to the last that is not GL_NONE.
    static std::vector<GLenum> DrawBuffersOf(GLuint frameBuffer)
    {
        // Draw buffers are state of a framebuffer and are read through the binding, so the
        // framebuffer is bound for the query and the former binding put back.
        GLint previous = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffer);
        GLint count = 0;
        glGetIntegerv(GL_MAX_DRAW_BUFFERS, &count);
        std::vector<GLenum> buffers;
        for (GLint i = 0; i < count; ++i)
        {
            GLint buffer = 0;
            glGetIntegerv(GL_DRAW_BUFFER0 + i, &buffer);
            buffers.push_back(GLenum(buffer));
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
        // Cuts the unused tail, so the result does not depend on how many draw buffers the driver
        // offers. A GL_NONE between two used buffers stays visible.
        while (!buffers.empty() && buffers.back() == GL_NONE)
            buffers.pop_back();
        return buffers;
    }
    // Whether nothing is attached to the framebuffer.
    static bool NothingAttached(GLuint frameBuffer)
    {
        GLint colourAttachments = 0;
        glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &colourAttachments);
        // Depth and stencil are asked separately, because a texture can remain at one of the two
        // points after the other was detached.
        std::vector<GLenum> attachments = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        for (GLint i = 0; i < colourAttachments; ++i)
            attachments.push_back(GL_COLOR_ATTACHMENT0 + GLenum(i));
        for (GLenum attachment : attachments)
        {
            // Starts at -1, so a query that fails and writes nothing counts as something attached
            // instead of passing unnoticed.
            GLint type = -1;
            // The named query leaves the current framebuffer binding untouched.
            glGetNamedFramebufferAttachmentParameteriv(frameBuffer, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                       &type);
            if (type != GL_NONE)
                return false;
        }
        return true;
    }

    std::set<GLuint> m_FrameBuffers;
    std::vector<std::shared_ptr<TextureSource2D>> m_vSources;
    std::vector<std::shared_ptr<TextureProbe2D>> m_vProbes;
};

TEST_F(MultiClearTargetsGLTest, TargetsTakeTheClearValuesOfThePortsOrTheDefaultsAndAreHandedOn)
{
    const struct
    {
        std::vector<Target> targets;
        // Without a value the port is left unconnected and the filter has to use its default; the
        // same goes for the depth.
        std::optional<Ulvo::Vector4f> colour;
        std::optional<float> depth;
    } cases[] = {
        {{{GL_RGBA32F}, {GL_DEPTH_COMPONENT32F}}, {}, {}},
        {{{GL_RGBA32F}, {GL_DEPTH_COMPONENT32F}}, Ulvo::Vector4f{{0.25f, 0.5f, 0.75f, 1.0f}}, 0.3f},
        {{{GL_RGBA8}, {GL_DEPTH_COMPONENT24}}, {}, {}},
        {{{GL_RGBA8}, {GL_DEPTH_COMPONENT24}}, Ulvo::Vector4f{{0.25f, 0.5f, 0.75f, 1.0f}}, 0.3f},
        {{{GL_DEPTH_COMPONENT16}, {GL_RGBA8}}, Ulvo::Vector4f{{0.1f, 0.2f, 0.3f, 0.4f}}, 0.7f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> filter = AddClear(c.targets);
        if (c.colour)
        {
            auto colour = Add<Vector4Source>("Test.Source.Vector4f");
            colour->m_Value = *c.colour;
            Connect(*colour, "Out", *filter, "ClearColor");
        }
        if (c.depth)
        {
            auto depth = Add<FloatSource>("Test.Source.Float");
            depth->m_Value = *c.depth;
            Connect(*depth, "Out", *filter, "ClearDepth");
        }
        Run();
        // The defaults are opaque black and depth 1, the far end of the depth range.
        const Ulvo::Vector4f colour = c.colour.value_or(Ulvo::Vector4f{{0.0f, 0.0f, 0.0f, 1.0f}});
        ExpectTargets(c.targets, true, {colour[0], colour[1], colour[2], colour[3]}, c.depth.value_or(1.0f));
        for (size_t i = 0; i < c.targets.size(); ++i)
        {
            // The address is compared: the filter hands on the very object it received, not a
            // copy, and it hands it on as valid.
            EXPECT_EQ(&m_vSources[i]->m_Value, m_vProbes[i]->m_vSeen.back().m_pData);
            EXPECT_TRUE(m_vProbes[i]->m_vSeen.back().m_bValid);
        }
    }
}

TEST_F(MultiClearTargetsGLTest, EveryTargetIsClearedHoweverManyAndInWhateverOrder)
{
    // Twelve targets: ten colours, with a depth target after the fourth and the eighth, so the
    // depth targets have numbers 4 and 9. A framebuffer has a single depth attachment, so one
    // clear cannot take both.
    std::vector<Target> tenAndTwo;
    for (int i = 0; i < 10; ++i)
    {
        tenAndTwo.push_back({GL_RGBA8});
        if (i == 3 || i == 7)
            tenAndTwo.push_back({GL_DEPTH_COMPONENT24});
    }
    const struct
    {
        std::vector<Target> targets;
        // Attachments count the colour targets and not all targets: in the second case target 3 is
        // the third colour and sits at GL_COLOR_ATTACHMENT2. The list is given only for cases in
        // which one clear can take all targets.
        std::vector<GLenum> drawBuffers; // of the last clear; empty: not checked
    } cases[] = {
        {{{GL_RGBA8}, {GL_DEPTH_COMPONENT24}}, {GL_COLOR_ATTACHMENT0}},
        {{{GL_RGBA8}, {GL_RGBA32F}, {GL_DEPTH_COMPONENT32F}, {GL_RGBA8}},
         {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2}},
        {tenAndTwo, {}},
        {std::vector<Target>(20, Target{GL_RGBA32F}), {}},
        // Colour targets that fill whole clears (a clear takes 8 or 16 on common drivers): no
        // clear is left over with nothing attached.
        {std::vector<Target>(16, Target{GL_RGBA8}), {}},
        {{{GL_DEPTH_COMPONENT16}, {GL_DEPTH_COMPONENT24}, {GL_DEPTH_COMPONENT32F}}, {}},
        {{{GL_DEPTH24_STENCIL8}}, {}},
        {{{GL_RGBA8}, {GL_DEPTH32F_STENCIL8}, {GL_DEPTH24_STENCIL8}, {GL_DEPTH_COMPONENT24}}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> filter = AddClear(c.targets);
        Run();
        ExpectTargets(c.targets, true, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
        const GLuint frameBuffer = FilterFrameBuffer();
        // The queries below need a real framebuffer, so the test stops when none or more than one
        // was found.
        ASSERT_NE(0u, frameBuffer);
        EXPECT_TRUE(NothingAttached(frameBuffer));
        if (!c.drawBuffers.empty())
        {
            EXPECT_EQ(c.drawBuffers, DrawBuffersOf(frameBuffer));
        }
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(0, bound);
        // The blueprint goes here and the local filter pointer at the end of the pass. If the
        // filter lived on, the next case would find two new framebuffers and FilterFrameBuffer
        // would give 0.
        m_pBlueprint.reset();
    }
}

TEST_F(MultiClearTargetsGLTest, MasksAndScissorLeftByEarlierFiltersNeitherStopTheClearNorChange)
{
    // Two colour targets, so that draw buffer 1 can carry a mask different from buffer 0, and a
    // combined target for the depth and stencil masks.
    const std::vector<Target> targets = {{GL_RGBA32F}, {GL_RGBA32F}, {GL_DEPTH24_STENCIL8}};
    std::shared_ptr<Filter> filter = AddClear(targets);
    glEnable(GL_SCISSOR_TEST);
    // If the scissor test stayed on during the clear, only one texel of each 4 x 4 target would
    // change.
    glScissor(0, 0, 1, 1);
    // glColorMask sets all draw buffers, so it has to come before the call for buffer 1, which it
    // would otherwise overwrite.
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    glColorMaski(1, GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    // Front and back get different masks, so a restore that writes one value to both is caught.
    glStencilMaskSeparate(GL_FRONT, 0x0F);
    glStencilMaskSeparate(GL_BACK, 0x30);
    // None of these clear values is one the filter is expected to write, so they must neither
    // reach the targets nor be altered by the run.
    glClearColor(0.125f, 0.25f, 0.375f, 0.5f);
    glClearDepth(0.25);
    glClearStencil(3);
    const ClearState before = ClearState::Now();

    Run();
    ExpectTargets(targets, true, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    EXPECT_EQ(before, ClearState::Now());

    // Puts the masks, the clear values and the scissor test back to GL's initial state for
    // whatever uses the context next.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
}

TEST_F(MultiClearTargetsGLTest, MixedSizesOrAnIncompleteFramebufferThrowWithNothingAttachedAndFramebufferZeroBound)
{
    // GL itself accepts attachments of different sizes, but rendering is then defined only in the
    // area common to all: 4 x 4 texels of the 8 x 8 target. The filter is expected to refuse such
    // a set with the same message as an incomplete framebuffer.
    const struct
    {
        std::vector<Target> targets;
        bool withoutTexture; // the first target hands on texture name 0
    } cases[] = {
        {{{GL_RGBA8, 8}, {GL_RGBA8, 4}}, false},
        {{{GL_RGBA8, 8}, {GL_DEPTH_COMPONENT24, 4}}, false},
        {{{GL_RGBA8, 4}}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> filter = AddClear(c.targets);
        if (c.withoutTexture)
            m_vSources[0]->m_Value.m_uiID = 0;
        // Two settings away from their defaults, so the comparison below notices if they are not
        // put back when the run ends in an exception.
        glDepthMask(GL_FALSE);
        glEnable(GL_SCISSOR_TEST);
        const ClearState before = ClearState::Now();
        EXPECT_EQ(Incomplete, UlvoTest::ErrorText<std::runtime_error>([this] { Run(); }));
        EXPECT_EQ(before, ClearState::Now());
        // With false, the colour and depth arguments are unused: each target must still hold its
        // filling, so the failure comes before any target is touched.
        if (!c.withoutTexture)
            ExpectTargets(c.targets, false, {}, 0.0f);
        const GLuint frameBuffer = FilterFrameBuffer();
        // 0 is accepted here, since no framebuffer can be found if the filter never bound one.
        if (frameBuffer != 0)
        {
            EXPECT_TRUE(NothingAttached(frameBuffer));
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        m_pBlueprint.reset();
    }
}

TEST_F(MultiClearTargetsGLTest, ACountChangeReplacesEveryTargetPortAndThePaneAllowsOneToTwenty)
{
    std::shared_ptr<Filter> filter = AddClear({{GL_RGBA8}, {GL_RGBA8}, {GL_RGBA8}});
    // The two value ports come first, then an input and output pair for each target.
    EXPECT_EQ((std::vector<std::string>{"ClearColor", "ClearDepth", "Target 0", "Clear Target 0", "Target 1",
                                        "Clear Target 1", "Target 2", "Clear Target 2"}),
              PortNames(*filter));
    RecordingInstrumenter pane;
    filter->Instrument(pane);
    EXPECT_EQ((std::vector<std::string>{"Number of Targets"}), pane.Labels());
    const UlvoTest::InstrumentRow& count = pane.Row("Number of Targets");
    EXPECT_EQ("AddRangedValue", count.m_sKind);
    EXPECT_EQ(1.0, count.m_dMinimum);
    EXPECT_EQ(20.0, count.m_dMaximum);
    EXPECT_EQ(1.0, count.m_dStep);

    PortLog log;
    // Joined after the first count was set, so the log holds just the change from three targets to
    // two.
    log.m_Memberships.Join(*filter, filter);
    pane.Set("Number of Targets", 2u);
    // Targets 0 and 1 exist under both counts and are still removed and added again. First all old
    // inputs go, then all old outputs, and the new ports come in pairs.
    EXPECT_EQ(
        (std::vector<std::string>{"removed Target 0", "removed Target 1", "removed Target 2", "removed Clear Target 0",
                                  "removed Clear Target 1", "removed Clear Target 2", "added Target 0",
                                  "added Clear Target 0", "added Target 1", "added Clear Target 1"}),
        log.m_vEntries);
    // The port numbers close up after the change: two value ports and two pairs make six, numbered
    // 0 to 5 without gaps.
    std::vector<unsigned int> ids;
    for (const auto& handle : filter->GetPortHandles())
        ids.push_back(handle.GetIndex());
    EXPECT_EQ((std::vector<unsigned int>{0, 1, 2, 3, 4, 5}), ids);
    // The connections go with the old ports, even for targets 0 and 1, whose names return, so a
    // count change means connecting again.
    for (const auto& source : m_vSources)
        EXPECT_TRUE(m_pBlueprint->GetEdgesOfPort(FindPort(*source, "Out")).empty());
    // Leaves while the filter and the log both still exist.
    log.m_Memberships.LeaveAll();
}

TEST_F(MultiClearTargetsGLTest, StoredCountsAboveThePaneAreLoweredAndAStoredZeroGivesNoTargets)
{
    // 21 is the first count above the pane's limit. 4000000000 fits into 32 bits only without a
    // sign, so it would turn negative if it were read as a signed number.
    for (const char* stored : {"4000000000", "21", "0"})
    {
        SCOPED_TRACE(std::string("stored ") + stored);
        m_pBlueprint = NewBlueprint();
        AddClear({{GL_RGBA8}});
        TiXmlDocument document;
        Serialization::SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
        EXPECT_EQ((std::vector<std::string>{"hInClearColor", "hInClearDepth", "sNumOfTargets", "DynamicPortsIn",
                                            "DynamicPortsOut"}),
                  SavedKeys(document, "OpenGL.Texture.MultiClear"));
        // The count is changed in the saved document because the pane's range starts at 1 and ends
        // at 20. The stored ports still describe one target, so the loaded filter has to follow
        // the count and not them.
        SavedUserData(document, "OpenGL.Texture.MultiClear")
            .FirstChildElement("sNumOfTargets")
            ->SetAttribute("value", stored);
        Load(document);
        std::shared_ptr<Filter> loaded = FilterOfType("OpenGL.Texture.MultiClear");
        const std::vector<std::string> ports = PortNames(*loaded);
        // The std::string makes this a comparison of text; two char pointers would compare
        // addresses.
        if (stored == std::string("0"))
        {
            EXPECT_EQ((std::vector<std::string>{"ClearColor", "ClearDepth"}), ports);
            // Running with no targets at all must not throw.
            Run();
        }
        else
        {
            // Lowered to 20 targets: 2 value ports and 20 pairs make 42, and the last target has
            // number 19.
            EXPECT_EQ(42u, ports.size());
            EXPECT_EQ("Clear Target 19", ports.back());
        }
    }
}
} // namespace

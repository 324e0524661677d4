// The text renderer on the real driver: the pixels of its text against glyphs stamped on the CPU
// from the font image, the runs that draw nothing, the state a run leaves (also a failed one), a
// core-profile context, a blueprint round trip and the lifetime of its GL objects.
#include "Plugins/Divededav/GLFilterPack/src/common/TextRendererFont.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/CpuSampling.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/DrawingFilterTestSupport.h"
#include "support/ErrorText.h"
#include "support/RecordingInstrumenter.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::Vector2f;
using Ulvo::Vector3f;

const char* const Type = "OpenGL.TextRenderer";
using Pixel = std::array<std::uint8_t, 4>;
constexpr Pixel Black = {0, 0, 0, 255};
constexpr Pixel White = {255, 255, 255, 255};

// An RGBA8 picture, row by row from the bottom.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w * h), Black) {}
    Pixel& At(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
    bool operator==(const Picture& other) const { return pixels == other.pixels; }

    // The glyph of the code with its cell's lower-left corner at pixel (left, bottom): each inked
    // font texel of the cell becomes one pixel of the colour.
    Picture& Stamp(char code, int left, int bottom, Pixel colour = White)
    {
        const std::vector<std::uint8_t>& font = DivededavGLFilterPack::TextFont::Image().Data;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x)
            {
                const size_t texel = static_cast<size_t>(y * 950 + (code - 32) * 10 + x);
                const int px = left + x;
                const int py = bottom + y;
                if (font[3 * texel] == 255 && px >= 0 && px < width && py >= 0 && py < height)
                    At(px, py) = colour;
            }
        return *this;
    }
};

// Top row first: '#' white, 'r' red, '.' black, '?' anything else.
void PrintTo(const Picture& picture, std::ostream* out)
{
    *out << "\n";
    for (int y = picture.height - 1; y >= 0; --y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            const Pixel p = picture.pixels[static_cast<size_t>(y * picture.width + x)];
            *out << (p == White ? '#' : p == Black               ? '.'
                                    : p == Pixel{255, 0, 0, 255} ? 'r'
                                                                 : '?');
        }
        *out << "\n";
    }
}

Picture ReadPicture(GLuint texture)
{
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    Picture picture(width, height);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(picture.pixels.size() * 4),
                      picture.pixels.data());
    return picture;
}

// What the run leaves that the filter touches.
struct RunState
{
    GLint frameBuffer = -1;
    GLint program = -1;
    GLint sampler = -1;
    GLboolean depthTest = GL_FALSE;
    GLboolean depthMask = GL_FALSE;
    std::array<GLint, 4> viewport = {};

    static RunState Now()
    {
        RunState state;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &state.frameBuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_SAMPLER_BINDING, &state.sampler);
        state.depthTest = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &state.depthMask);
        glGetIntegerv(GL_VIEWPORT, state.viewport.data());
        return state;
    }
    bool operator==(const RunState& o) const
    {
        return frameBuffer == o.frameBuffer && program == o.program && sampler == o.sampler &&
               depthTest == o.depthTest && depthMask == o.depthMask && viewport == o.viewport;
    }
};

void PrintTo(const RunState& s, std::ostream* out)
{
    *out << "{framebuffer " << s.frameBuffer << ", program " << s.program << ", sampler " << s.sampler
         << ", depth test " << int(s.depthTest) << ", depth mask " << int(s.depthMask) << ", viewport "
         << s.viewport[0] << " " << s.viewport[1] << " " << s.viewport[2] << " " << s.viewport[3] << "}";
}

// What a caller set before the run: depth test and writes off, an odd viewport.
RunState StateBeforeTheRun()
{
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glViewport(1, 2, 3, 4);
    return RunState::Now();
}

// After a run: framebuffer 0, no program or sampler, the viewport as found, depth test and writes on.
RunState StateAfterTheRun()
{
    RunState state;
    state.frameBuffer = 0;
    state.program = 0;
    state.sampler = 0;
    state.depthTest = GL_TRUE;
    state.depthMask = GL_TRUE;
    state.viewport = {1, 2, 3, 4};
    return state;
}

// The kinds of GL object the filter makes.
struct LiveObjects
{
    std::set<GLuint> textures, buffers, samplers, programs, frameBuffers;

    static LiveObjects Now()
    {
        return {LivingNames(glIsTexture), LivingNames(glIsBuffer), LivingNames(glIsSampler),
                LivingNames(glIsProgram), LivingNames(glIsFramebuffer)};
    }
    // Those of this set that the other lacks.
    LiveObjects Since(const LiveObjects& before) const
    {
        return {Added(before.textures, textures), Added(before.buffers, buffers), Added(before.samplers, samplers),
                Added(before.programs, programs), Added(before.frameBuffers, frameBuffers)};
    }
    bool operator==(const LiveObjects& o) const
    {
        return textures == o.textures && buffers == o.buffers && samplers == o.samplers && programs == o.programs &&
               frameBuffers == o.frameBuffers;
    }
    std::array<size_t, 5> Counts() const
    {
        return {textures.size(), buffers.size(), samplers.size(), programs.size(), frameBuffers.size()};
    }
    bool AnyAlive() const
    {
        for (GLuint name : textures)
            if (glIsTexture(name))
                return true;
        for (GLuint name : buffers)
            if (glIsBuffer(name))
                return true;
        for (GLuint name : samplers)
            if (glIsSampler(name))
                return true;
        for (GLuint name : programs)
            if (glIsProgram(name))
                return true;
        for (GLuint name : frameBuffers)
            if (glIsFramebuffer(name))
                return true;
        return false;
    }
};

// What a case draws: the text (null: "String" not connected), where and in which colour, on a
// target of the size.
struct Text
{
    const char* string;
    std::optional<Vector2f> position = {};
    std::optional<Vector3f> colour = {};
    int width = 64;
    int height = 32;
};

class TextRendererGLTest : public DrawingFilterGLTest
{
protected:
    // The filter with a black RGBA8 target and a probe at "Texture"; the text's sources.
    void Build(const Text& text)
    {
        m_pTarget = Add<TextureSource2D>("Test.Source.Texture2D");
        m_pTarget->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, text.width, text.height));
        ClearTarget();
        m_Before = LiveObjects::Now();
        m_pFilter = Add(Type);
        Connect(*m_pTarget, "Out", *m_pFilter, "Target Texture");
        m_pProbe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*m_pFilter, "Texture", *m_pProbe, "In");
        if (text.string != nullptr)
            Source<StringSource>("Test.Source.String", "String")->m_Value = text.string;
        if (text.position)
            Source<Vector2Source>("Test.Source.Vector2f", "Text Position")->m_Value = *text.position;
        if (text.colour)
            Source<Vector3Source>("Test.Source.Vector3f", "Color")->m_Value = *text.colour;
    }

    void ClearTarget()
    {
        glClearTexImage(m_pTarget->m_Value.m_uiID, 0, GL_RGBA, GL_UNSIGNED_BYTE, Black.data());
    }

    Picture Target() const { return ReadPicture(m_pTarget->m_Value.m_uiID); }

    // Whether the last run handed the target on, valid.
    bool TargetHandedOn() const
    {
        return !m_pProbe->m_vSeen.empty() && m_pProbe->m_vSeen.back().m_pData == &m_pTarget->m_Value &&
               m_pProbe->m_vSeen.back().m_bValid;
    }

    // Whether a framebuffer was made and bound since the test began.
    bool AFrameBufferWasBound() const { return !Added(m_FrameBuffers, LivingNames(glIsFramebuffer)).empty(); }

    GLint ColourAttachmentOfTheFilter() const
    {
        GLint name = -1;
        glGetNamedFramebufferAttachmentParameteriv(FilterFrameBuffer(), GL_COLOR_ATTACHMENT0,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        return name;
    }

    std::shared_ptr<TextureSource2D> m_pTarget;
    std::shared_ptr<TextureProbe2D> m_pProbe;
    LiveObjects m_Before;
};

// The cell of the first line at (0, 0) on 64 x 32 starts at pixel (32, 16); the font is drawn 1:1,
// so the bar's columns 4 and 5 and rows 4 to 15 are exactly the pixels lit.
TEST_F(TextRendererGLTest, ABarAtTheCentreLightsExactlyItsPixels)
{
    Build({"|"});
    Run();
    EXPECT_TRUE(SaveTexturePng(m_pTarget->m_Value.m_uiID, "TextRendererBar"));
    Picture expected(64, 32);
    for (int y = 20; y <= 31; ++y)
        for (int x = 36; x <= 37; ++x)
            expected.At(x, y) = White;
    EXPECT_EQ(expected, Target());
    EXPECT_TRUE(TargetHandedOn());
}

TEST_F(TextRendererGLTest, TextLandsWhereTheCellsOfItsLinesAre)
{
    const Pixel red = {255, 0, 0, 255};
    const struct
    {
        const char* name;
        Text text;
        std::vector<std::tuple<char, int, int, Pixel>> glyphs; // code, cell's left and bottom pixel, colour
    } cases[] = {
        // Lines from the left edge at half height: the second line a cell (20 pixels) lower.
        {"CarriageReturnAndLineFeed", {"a\r\nb", Vector2f{{-1, 0}}}, {{'a', 0, 16, White}, {'b', 0, -4, White}}},
        {"ThreeLineFeeds", {"a\n\n\nb", Vector2f{{-1, 0}}}, {{'a', 0, 16, White}, {'b', 0, -4, White}}},
        {"TabIsFourBlankCells", {"\ta", Vector2f{{-1, 0}}}, {{'a', 40, 16, White}}},
        {"FromTheLowerLeftCorner", {"Hi!g", Vector2f{{-1, -1}}}, {{'H', 0, 0, White}, {'i', 10, 0, White}, {'!', 20, 0, White}, {'g', 30, 0, White}}},
        {"RedInk", {"|", {}, Vector3f{{1, 0, 0}}}, {{'|', 32, 16, red}}},
        // Bytes that are no printable ASCII (UTF-8 "é", a control code, DEL) take their cell but
        // draw nothing.
        {"BytesOutsideTheFontDrawNothing", {"\xc3\xa9|\x01\x7f|", Vector2f{{-1, 0}}}, {{'|', 20, 16, White}, {'|', 50, 16, White}}},
        // The font's last codes, "}" and "~" (DEL after them is outside it).
        {"TheLastCodesOfTheFont", {"}~\x7f~", Vector2f{{-1, 0}}}, {{'}', 0, 16, White}, {'~', 10, 16, White}, {'~', 30, 16, White}}},
        // A cell is 10 x 20 pixels whatever the target: on half the width the same text covers
        // twice the fraction of it.
        {"HalfTheWidth", {"AB", Vector2f{{-1, -1}}, {}, 32, 32}, {{'A', 0, 0, White}, {'B', 10, 0, White}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Build(c.text);
        Run();
        Picture expected(c.text.width, c.text.height);
        for (const auto& [code, left, bottom, colour] : c.glyphs)
            expected.Stamp(code, left, bottom, colour);
        EXPECT_EQ(expected, Target());
        EXPECT_TRUE(TargetHandedOn());
        if (std::string(c.name) == "FromTheLowerLeftCorner")
        {
            EXPECT_TRUE(SaveTexturePng(m_pTarget->m_Value.m_uiID, "TextRendererLine"));
        }
        NextCase();
    }
}

// The font as a texture level: its grey bytes as floats in [0, 1].
CpuLevel FontLevel()
{
    const std::vector<std::uint8_t>& font = DivededavGLFilterPack::TextFont::Image().Data;
    CpuLevel level{DivededavGLFilterPack::TextFont::ImageWidth, DivededavGLFilterPack::TextFont::ImageHeight, {}};
    for (size_t texel = 0; texel < font.size() / 3; ++texel)
        for (size_t c = 0; c < 4; ++c)
            level.rgba.push_back(c < 3 ? static_cast<float>(font[3 * texel + c]) / 255.0f : 1.0f);
    return level;
}

// A line whose first cell starts between pixels: each pixel whose centre lies in a cell reads the
// font between four texels, linearly weighted (the cell is drawn 1:1, so the font is magnified at
// a level of detail of 0), and is inked where that value is at least one half. The origins'
// sub-pixel parts give weights whose sums over the four texels come within 0.05 of one half on
// both sides, so that another threshold, or the nearest texel instead of the four, changes pixels.
TEST_F(TextRendererGLTest, TextAtASubPixelOriginInksWhereTheLinearlySampledFontReachesOneHalf)
{
    const CpuLevel font = FontLevel();
    const std::string text = "%&@Wx";
    const Pixel red = {255, 0, 0, 255};
    const struct
    {
        float left, bottom; // the origin in target pixels
    } origins[] = {{3.75f, 5.6f}, {10.35f, 4.65f}};
    for (const auto& origin : origins)
    {
        SCOPED_TRACE(testing::Message() << "origin (" << origin.left << ", " << origin.bottom << ")");
        Build({text.c_str(), Vector2f{{origin.left / 32.0f - 1.0f, origin.bottom / 16.0f - 1.0f}},
               Vector3f{{1.0f, 0.0f, 0.0f}}});
        Run();
        Picture expected(64, 32);
        int inked = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
            {
                // The pixel centre in the line's cells, in target pixels (1:1 font texels).
                const float cellX = static_cast<float>(x) + 0.5f - origin.left;
                const float cellY = static_cast<float>(y) + 0.5f - origin.bottom;
                const int cell = static_cast<int>(std::floor(cellX / 10.0f));
                if (cellX <= 0.0f || cellY <= 0.0f || cellY >= 20.0f || cell >= static_cast<int>(text.size()))
                    continue;
                const float fontX = static_cast<float>((text[static_cast<size_t>(cell)] - 32) * 10) + cellX -
                                    static_cast<float>(cell * 10);
                const Texel value = SampleLevel(font, fontX / 950.0f, cellY / 20.0f, true, GL_REPEAT);
                if (value[0] >= 0.5f)
                {
                    expected.At(x, y) = red;
                    ++inked;
                }
            }
        EXPECT_GT(inked, 60);
        EXPECT_EQ(expected, Target());
        EXPECT_TRUE(
            SaveTexturePng(m_pTarget->m_Value.m_uiID, "TextRendererSubPixel" + std::to_string(&origin - origins)));
        EXPECT_TRUE(TargetHandedOn());
        NextCase();
    }
}

// Without "String" the target passes through untouched and no GL work is done; an empty string
// or one of line breaks only binds and releases the framebuffer and hands the target on.
TEST_F(TextRendererGLTest, WithoutTextOrWithEmptyTextTheTargetIsHandedOnUntouched)
{
    Build({nullptr});
    const RunState before = StateBeforeTheRun();
    Run();
    EXPECT_EQ(Picture(64, 32), Target());
    EXPECT_TRUE(TargetHandedOn());
    EXPECT_EQ(before, RunState::Now());
    EXPECT_FALSE(AFrameBufferWasBound());
    NextCase();

    for (const char* text : {"", "\n\r\n"})
    {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        Build({text});
        StateBeforeTheRun();
        Run();
        EXPECT_EQ(Picture(64, 32), Target());
        EXPECT_TRUE(TargetHandedOn());
        EXPECT_EQ(StateAfterTheRun(), RunState::Now());
        ASSERT_TRUE(AFrameBufferWasBound());
        EXPECT_EQ(0, ColourAttachmentOfTheFilter());
        NextCase();
    }
}

TEST_F(TextRendererGLTest, ATargetWithoutATextureIsNotReadAndNothingIsHandedOn)
{
    Build({"abc"});
    m_pTarget->m_pHandOn = nullptr;
    const RunState before = StateBeforeTheRun();
    Run();
    EXPECT_EQ(before, RunState::Now());
    ASSERT_EQ(1u, m_pProbe->m_vSeen.size());
    EXPECT_EQ(nullptr, m_pProbe->m_vSeen.back().m_pData);
    EXPECT_FALSE(AFrameBufferWasBound());
}

TEST_F(TextRendererGLTest, ARunLeavesFrameBufferZeroAndTheDepthTestAndWritesOn)
{
    Build({"Depth"});
    StateBeforeTheRun();
    Run();
    EXPECT_EQ(StateAfterTheRun(), RunState::Now());
    EXPECT_EQ(0, ColourAttachmentOfTheFilter());
}

// A depth texture cannot be a colour attachment: the framebuffer is incomplete. The run throws
// with the target detached and the state as it found it, the depth test and writes included.
TEST_F(TextRendererGLTest, AnIncompleteFrameBufferThrowsWithTheStateAsFound)
{
    Build({"x"});
    m_pTarget->m_Value.m_uiID = Keep(MakeTexture2D(GL_DEPTH_COMPONENT32F, 16, 16));
    const RunState before = StateBeforeTheRun();
    EXPECT_EQ("OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )",
              UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
    EXPECT_EQ(before, RunState::Now());
    EXPECT_EQ(0, ColourAttachmentOfTheFilter());
    EXPECT_TRUE(m_pProbe->m_vSeen.empty());
}

// The last context of the configuration is the one a new filter takes; a core-profile context
// binds its vertex array when it is made.
TEST_F(TextRendererGLTest, ACoreProfileContextGivesTheSamePixels)
{
    const Text text{"Core\n|", Vector2f{{-1, 0}}};
    Build(text);
    Run();
    const Picture compatibility = Target();
    NextCase();

    ASSERT_TRUE(AddCoreProfileContext(m_Core));
    Build(text);
    Run();
    EXPECT_EQ(compatibility, Target());
    EXPECT_EQ(Picture(64, 32).Stamp('C', 0, 16).Stamp('o', 10, 16).Stamp('r', 20, 16).Stamp('e', 30, 16).Stamp('|', 0, -4),
              Target());
}

TEST_F(TextRendererGLTest, SurvivesABlueprintRoundTripAndLeavesNoGLObjects)
{
    Build({"Saved", Vector2f{{-1, 0}}, Vector3f{{1, 1, 1}}});
    Run();
    const Picture picture = Target();
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "hStringIn", "hTextPosition",
                                        "hTextureTargetColor", "hTextColor", "hTextureOutColor"}),
              SavedKeys(document, Type));
    const GLuint target = m_pTarget->m_Value.m_uiID;
    m_pFilter = FilterOfType(Type);
    m_pTarget = Neighbour<TextureSource2D>(*m_pFilter, "Target Texture");
    m_pProbe = Neighbour<TextureProbe2D>(*m_pFilter, "Texture");
    m_pTarget->m_Value.m_uiID = target;
    Neighbour<StringSource>(*m_pFilter, "String")->m_Value = "Saved";
    Neighbour<Vector2Source>(*m_pFilter, "Text Position")->m_Value = Vector2f{{-1, 0}};
    Neighbour<Vector3Source>(*m_pFilter, "Color")->m_Value = Vector3f{{1, 1, 1}};
    ClearTarget();
    Run();
    EXPECT_EQ(picture, Target());
    EXPECT_TRUE(TargetHandedOn());
}

// The font texture, the sampler, the corner and glyph buffers, the program and the framebuffer:
// "Reset" deletes them all and makes one of each again, and none remains once the filter goes.
TEST_F(TextRendererGLTest, ResetAndDestructionDeleteEveryObjectTheFontTextureIncluded)
{
    Build({"Reset"});
    Run();
    const Picture picture = Target();
    const LiveObjects first = LiveObjects::Now().Since(m_Before);
    EXPECT_EQ((std::array<size_t, 5>{1, 2, 1, 1, 1}), first.Counts());

    UlvoTest::RecordingInstrumenter pane;
    m_pFilter->Instrument(pane);
    pane.Press("Reset");
    EXPECT_FALSE(first.AnyAlive());
    ClearTarget();
    Run();
    EXPECT_EQ(picture, Target());
    const LiveObjects second = LiveObjects::Now().Since(m_Before);
    EXPECT_EQ((std::array<size_t, 5>{1, 2, 1, 1, 1}), second.Counts());

    NextCase();
    EXPECT_FALSE(second.AnyAlive());
    EXPECT_EQ(m_Before, LiveObjects::Now());
}
} // namespace

// Tests of the frame-buffer configuration scoring that stands for the pixel-format choice.
#include "GLRenderDevice/Device/ContextGLX.h"

#include <gtest/gtest.h>

#include <vector>

using Ulvo::OpenGL::ContextDescription;
using Ulvo::OpenGL::ContextGLX;
using Ulvo::Platform::FrameBufferConfig;

namespace
{
FrameBufferConfig Config(int index, int colorBits, int depthBits, bool doubleBuffer, bool slow = false)
{
    FrameBufferConfig config;
    config.index = index;
    config.rgba = true;
    config.drawToWindow = true;
    config.colorBits = colorBits;
    config.depthBits = depthBits;
    config.doubleBuffer = doubleBuffer;
    config.slowCaveat = slow;
    return config;
}
} // namespace

TEST(FrameBufferConfigChoice, DriverConfigurationBeatsSoftwareEvenWithoutAccelerationRequested)
{
    const std::vector<FrameBufferConfig> configs = {Config(0, 32, 24, true, true), Config(1, 32, 24, true, false)};
    ContextDescription options;
    EXPECT_EQ(1, ContextGLX::ChooseFrameBufferConfig(configs, options));
    options.m_bIsHardwareAccelerated = false;
    EXPECT_EQ(1, ContextGLX::ChooseFrameBufferConfig(configs, options));
    EXPECT_EQ(16384 * 3 + 8192 + 4096 * 3 + 16 + 8 + 1,
              ContextGLX::ScoreFrameBufferConfig(configs[1], ContextDescription()));
}

TEST(FrameBufferConfigChoice, EqualScoresGoToTheEarlierConfiguration)
{
    const std::vector<FrameBufferConfig> same = {Config(0, 32, 24, true), Config(1, 32, 24, true)};
    EXPECT_EQ(0, ContextGLX::ChooseFrameBufferConfig(same, ContextDescription()));

    // Asking for 16 bits: 32 bits earn 16, 16 bits earn 8 + 8.
    ContextDescription sixteen;
    sixteen.m_iFrameBufferBits = 16;
    const std::vector<FrameBufferConfig> colours = {Config(0, 32, 24, true), Config(1, 16, 24, true)};
    EXPECT_EQ(ContextGLX::ScoreFrameBufferConfig(colours[0], sixteen),
              ContextGLX::ScoreFrameBufferConfig(colours[1], sixteen));
    EXPECT_EQ(0, ContextGLX::ChooseFrameBufferConfig(colours, sixteen));
    const std::vector<FrameBufferConfig> reversed = {Config(0, 16, 24, true), Config(1, 32, 24, true)};
    EXPECT_EQ(0, ContextGLX::ChooseFrameBufferConfig(reversed, sixteen));
}

TEST(FrameBufferConfigChoice, AnyDepthGivesEveryConfigurationThePresencePointsOnly)
{
    ContextDescription anyDepth;
    anyDepth.m_iDepthBufferBits = -1;
    const FrameBufferConfig noDepth = Config(0, 32, 0, true);
    const FrameBufferConfig depth = Config(1, 32, 16, true);
    const int base = 16384 * 3 + 8192 + 16 + 8 + 1;
    EXPECT_EQ(base + 4096, ContextGLX::ScoreFrameBufferConfig(noDepth, anyDepth));
    EXPECT_EQ(base + 4096, ContextGLX::ScoreFrameBufferConfig(depth, anyDepth));
}

TEST(FrameBufferConfigChoice, TermsFollowTheRequest)
{
    const ContextDescription defaults;
    FrameBufferConfig config = Config(0, 24, 32, false);
    config.stereo = true;
    config.drawToPixmap = true;
    // ICD twice plus the acceleration match, depth presence, depth 32; no double-buffer,
    // colour, depth-match or stereo points; one for drawing to pixmaps.
    EXPECT_EQ(16384 * 3 + 4096 + 8192 + 1, ContextGLX::ScoreFrameBufferConfig(config, defaults));
}

// With a depth asked for (24 bits by default), the presence points go only to a configuration
// that has both colour and depth bits.
TEST(FrameBufferConfigChoice, ADepthRequestGivesThePresencePointsOnlyWithColourAndDepth)
{
    // ICD twice plus the acceleration match, double buffer, stereo match.
    const int base = 16384 * 3 + 8192 + 1;
    const struct
    {
        int colorBits, depthBits, score;
    } cases[] = {
        {32, 24, base + 4096 + 4096 + 4096 + 16 + 8}, // presence, depth match, depth 24, colour 32 and match
        {32, 0, base + 16 + 8},
        {0, 24, base + 4096 + 4096},
        {0, 0, base},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.score, ContextGLX::ScoreFrameBufferConfig(Config(0, c.colorBits, c.depthBits, true),
                                                              ContextDescription()))
            << c.colorBits << " colour bits, " << c.depthBits << " depth bits";
}

TEST(FrameBufferConfigChoice, ColourIndexAndWindowlessConfigurationsAreSkipped)
{
    FrameBufferConfig colourIndex = Config(0, 32, 24, true);
    colourIndex.rgba = false;
    FrameBufferConfig windowless = Config(1, 32, 24, true);
    windowless.drawToWindow = false;
    EXPECT_EQ(-1, ContextGLX::ChooseFrameBufferConfig({colourIndex, windowless}, ContextDescription()));
    EXPECT_EQ(-1, ContextGLX::ChooseFrameBufferConfig({}, ContextDescription()));
}

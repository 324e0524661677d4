// The passes of the point-based render modes on 32 x 32 frames the test draws itself (and on wide
// and tall ones where the sides matter): the mesh binding and its failures, the motion textures,
// and the image between two frames, all against values computed on the CPU. Frame A is the first
// run's frame (the history), B the second's.
#include "Plugins/Divededav/StochasticShading/tests/support/StochasticShadingTestSupport.h"

#include "support/ErrorText.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace
{
using namespace StochasticShadingTest;

constexpr long PassTolerance = 2; // steps of 1/255
const std::array<float, 4> Background = {0.2f, 0.4f, 0.6f, 1.0f};
// A red quad in front of a green one, in normalised device coordinates (edges on pixel edges).
const Quad Red = {-0.5f, -0.5f, 0.25f, 0.5f, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f}};
const Quad Green = {-0.125f, -0.75f, 0.75f, 0.25f, 0.5f, {0.0f, 1.0f, 0.0f, 1.0f}};

// How far the scene moves from A to B in the moving cases: 0.25 in normalised device coordinates,
// 4 pixels, 0.125 of the image width.
constexpr float Move = 0.25f;

class StochasticShadingPassesGLTest : public StochasticShadingGLTest
{
protected:
    // Runs frame A, then frame B (moved by dx), in the mode, on frames of width x height pixels;
    // returns "Color Target" after B. The clear colour is one no pass may clear with.
    Pixels RenderBetween(Graph& graph, const std::vector<Quad>& quads, int mode, float dx, int width = Size,
                         int height = Size)
    {
        glClearColor(0.25f, 0.5f, 0.75f, 0.125f);
        PaneOf(*graph.filter)->Choose("Render Mode", mode);
        m_TexturesBefore = LivingNames(glIsTexture);
        graph.Feed(DrawFrame(quads, Background, Ulvo::Matrix44f::Identity(), GL_DEPTH_COMPONENT32F, width, height),
                   MakeTarget(width, height));
        Run();
        const Ulvo::Matrix44f moved = Translation(dx, 0.0f, 0.0f);
        m_B = DrawFrame(quads, Background, moved, GL_DEPTH_COMPONENT32F, width, height);
        graph.Feed(m_B, MakeTarget(width, height), moved);
        Run();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        return ReadTexture2D(graph.target->m_Value.m_uiID);
    }

    // The forward and the backward motion texture of the last RenderBetween, made in that order.
    std::pair<std::vector<float>, std::vector<float>> Motion() const
    {
        const std::vector<GLuint> motion = NewTexturesOfFormat(m_TexturesBefore, GL_RGB32F);
        if (motion.size() != 2)
            throw std::logic_error("no two motion textures");
        return {ReadRGB(motion[0]), ReadRGB(motion[1])};
    }

    std::set<GLuint> m_TexturesBefore;
    Frame m_B;
};

// The motion texture holds (x, 0, 0) where a quad of the scene, moved by dx, covers the pixel and
// (0, 0, 0) elsewhere.
::testing::AssertionResult MotionIs(const std::vector<float>& motion, const std::vector<Quad>& quads, float dx,
                                    float x)
{
    std::ostringstream differences;
    int count = 0;
    for (int py = 0; py < Size; ++py)
        for (int px = 0; px < Size; ++px)
        {
            bool covered = false;
            for (const Quad& quad : quads)
                covered = covered || quad.Covers(px, py, dx);
            const float expected[3] = {covered ? x : 0.0f, 0.0f, 0.0f};
            for (int c = 0; c < 3; ++c)
            {
                const float actual = motion[static_cast<size_t>(3 * (py * Size + px) + c)];
                if (!(std::fabs(actual - expected[c]) <= 1e-5f) && count++ < 6)
                    differences << " (" << px << ", " << py << ")[" << c << "] " << actual << " for " << expected[c];
            }
        }
    if (count == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " values differ:" << differences.str();
}

TEST_F(StochasticShadingPassesGLTest, EqualFramesGiveTheInputBackAndMotionWithoutDisplacement)
{
    for (int mode : {0, 1, 2, 3, 4})
    {
        SCOPED_TRACE(mode);
        m_pBlueprint = NewBlueprint();
        Graph graph = MakeGraph({Red, Green});
        const Pixels result = RenderBetween(graph, {Red, Green}, mode, 0.0f);
        EXPECT_TRUE(ImagesNear(ReadTexture2D(m_B.color), result, PassTolerance));
        if (mode == 4)
            continue; // the convex-hull mode draws no motion
        const auto motion = Motion();
        EXPECT_TRUE(MotionIs(motion.first, {}, 0.0f, 0.0f)) << "forward";
        EXPECT_TRUE(MotionIs(motion.second, {}, 0.0f, 0.0f)) << "backward";
    }
}

// Equal frames of a wide and of a tall image give the input back in every mode: each pass covers
// the whole target, not a square of it.
TEST_F(StochasticShadingPassesGLTest, EqualWideAndTallFramesGiveTheInputBackInEveryMode)
{
    for (const std::array<int, 2>& size : {std::array<int, 2>{48, Size}, {Size, 48}})
        for (int mode : {0, 1, 2, 3, 4})
        {
            SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]) + ", mode " +
                         std::to_string(mode));
            m_pBlueprint = NewBlueprint();
            Graph graph = MakeGraph({Red, Green});
            const Pixels result = RenderBetween(graph, {Red, Green}, mode, 0.0f, size[0], size[1]);
            EXPECT_TRUE(ImagesNear(ReadTexture2D(m_B.color), result, PassTolerance));
        }
}

// The mask of the last run marks every pixel of B that a point of A reaches and B shows: all but
// those that the quad covered in A and uncovers in B.
::testing::AssertionResult MaskIsAllButWhatTheQuadUncovers(const std::set<GLuint>& texturesBefore)
{
    const std::vector<GLuint> masks = NewTexturesOfFormat(texturesBefore, GL_R8);
    if (masks.size() != 1)
        return ::testing::AssertionFailure() << masks.size() << " masks";
    std::vector<float> mask(static_cast<size_t>(Size * Size));
    glGetTextureImage(masks[0], 0, GL_RED, GL_FLOAT, static_cast<GLsizei>(mask.size() * sizeof(float)), mask.data());
    int count = 0;
    std::ostringstream differences;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
        {
            const float expected = Red.Covers(x, y) && !Red.Covers(x, y, Move) ? 0.0f : 1.0f;
            if (mask[static_cast<size_t>(y * Size + x)] != expected && count++ < 6)
                differences << " (" << x << ", " << y << ") " << mask[static_cast<size_t>(y * Size + x)];
        }
    if (count == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " mask pixels differ:" << differences.str();
}

// A red quad moving 4 pixels to the right over the background. Sample i (time (i + 0.5) / 16) of a
// pixel shows the quad where the pixel, moved back by k_i = floor(0.5 + 4 t_i) pixels, lies in the
// quad of A; the background elsewhere. Both modes give that image: in mode 1 the pixels that A's
// points reach in B are masked, and B's points fill in only what the quad uncovers.
TEST_F(StochasticShadingPassesGLTest, AMovingQuadBlursAlongItsMotion)
{
    Pixels expected;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
        {
            int covered = 0;
            for (int i = 0; i < 16; ++i)
            {
                const int back = static_cast<int>(std::floor(0.5 + 4.0 * (i + 0.5) / 16.0));
                covered += x - back >= 0 && Red.Covers(x - back, y) ? 1 : 0;
            }
            for (int c = 0; c < 4; ++c)
                expected.push_back((static_cast<float>(covered) * Red.color[static_cast<size_t>(c)] +
                                    static_cast<float>(16 - covered) * Background[static_cast<size_t>(c)]) /
                                   16.0f);
        }

    for (int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        m_pBlueprint = NewBlueprint();
        Graph graph = MakeGraph({Red});
        const Pixels result = RenderBetween(graph, {Red}, mode, Move);
        EXPECT_TRUE(ImagesNear(expected, result, PassTolerance));
        const auto motion = Motion();
        EXPECT_TRUE(MotionIs(motion.first, {Red}, 0.0f, Move / 2.0f)) << "forward: where A shows the quad";
        EXPECT_TRUE(MotionIs(motion.second, {Red}, Move, -Move / 2.0f)) << "backward: where B shows it";
        EXPECT_TRUE(SaveTexturePng(graph.target->m_Value.m_uiID, "StochasticMovingQuadMode" + std::to_string(mode)));
        if (mode == 1)
        {
            EXPECT_TRUE(MaskIsAllButWhatTheQuadUncovers(m_TexturesBefore));
        }
    }
}

// The share of the time from A to B during which the red quad, moving by Move, covers the centre
// of pixel (x, y).
double ShareOfTimeCovered(int x, int y)
{
    if (!Red.Covers(x, y, 0.0f) && !Red.Covers(x, y, Move) && !Red.Covers(x, y, Move / 2.0f))
        return 0.0;
    const double cx = (x + 0.5) / Size * 2.0 - 1.0;
    const double from = std::max(0.0, (cx - Red.x1) / Move);
    const double to = std::min(1.0, (cx - Red.x0) / Move);
    return std::max(0.0, to - from);
}

// The moving red quad in the modes that gather or rasterise hulls: the image differs from both
// frames where the quad moves (the screenshots show its blurred edges), and lies between the
// background and the quad's colour everywhere. Where the blur lies is checked along the motion:
// pixels the quad never covers show the background, pixels it covers all the time its colour,
// and a pixel it sweeps holds the quad's colour in the share of the time the quad covers it
// (1/8, 3/8, 5/8 or 7/8 here), within the 1/8 that 16 samples in time and space may miss by.
TEST_F(StochasticShadingPassesGLTest, TheOtherModesBlurAMovingQuadByTheShareOfTimeItCoversEachPixel)
{
    for (int mode : {2, 3, 4})
    {
        SCOPED_TRACE(mode);
        m_pBlueprint = NewBlueprint();
        Graph graph = MakeGraph({Red});
        const Frame a = DrawFrame({Red}, Background);
        const Pixels result = RenderBetween(graph, {Red}, mode, Move);
        EXPECT_FALSE(ImagesNear(ReadTexture2D(m_B.color), result, PassTolerance)) << "B copied";
        EXPECT_FALSE(ImagesNear(ReadTexture2D(a.color), result, PassTolerance)) << "A";
        for (size_t i = 0; i < result.size(); ++i)
        {
            const size_t channel = i % 4;
            const float low = std::min(Red.color[channel], Background[channel]);
            const float high = std::max(Red.color[channel], Background[channel]);
            ASSERT_TRUE(result[i] >= low - PassTolerance / 255.0f && result[i] <= high + PassTolerance / 255.0f)
                << "pixel " << i / 4 << " channel " << channel << ": " << result[i];
        }
        int swept = 0, wrong = 0;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
            {
                const double share = ShareOfTimeCovered(x, y);
                const float* pixel = &result[static_cast<size_t>(4 * (y * Size + x))];
                // The red channel goes from the background's 0.2 to the quad's 1.
                const double shown = (pixel[0] - Background[0]) / (Red.color[0] - Background[0]);
                const double allowed = share == 0.0 || share == 1.0 ? PassTolerance / 255.0 / 0.8 : 0.125 + 1e-3;
                if (std::fabs(shown - share) > allowed && ++wrong <= 6)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows the quad " << shown << " of the time, "
                                  << "it covers it " << share;
                swept += share > 0.0 && share < 1.0;
            }
        EXPECT_EQ(0, wrong);
        EXPECT_EQ(4 * 16 * 2, swept) << "both edges of the quad, 4 pixels wide, 16 rows high";
        EXPECT_TRUE(SaveTexturePng(graph.target->m_Value.m_uiID, "StochasticMovingQuadMode" + std::to_string(mode)));
    }
}

// An "iRenderMode" of 9 from a blueprint runs the convex-hull mode: the same image as mode 4.
TEST_F(StochasticShadingPassesGLTest, AModeOutsideTheTableFromABlueprintRunsTheConvexHullMode)
{
    Graph chosen = MakeGraph({Red});
    const Pixels convexHull = RenderBetween(chosen, {Red}, 4, Move);
    m_pBlueprint = NewBlueprint();
    Graph loaded = SavedAndLoadedWithMode({Red}, "9");
    glClearColor(0.25f, 0.5f, 0.75f, 0.125f);
    loaded.Feed(DrawFrame({Red}, Background), MakeTarget());
    Run();
    const Ulvo::Matrix44f moved = Translation(Move, 0.0f, 0.0f);
    loaded.Feed(DrawFrame({Red}, Background, moved), MakeTarget(), moved);
    Run();
    EXPECT_TRUE(ImagesNear(convexHull, ReadTexture2D(loaded.target->m_Value.m_uiID), 0));
}

// A triangle with a corner behind the camera in either frame has no hull: in the convex-hull mode
// frame B's matrix puts the red quad's corner (x0, y0), which both its triangles share, behind the
// camera (w = 1 + 2.5 x is negative there), so that only the first primitive's background pass
// draws. Each pixel then shows the frame that shows the background there, where one does, and
// otherwise the mean of both frames over the samples' times.
TEST_F(StochasticShadingPassesGLTest, TheConvexHullModeLeavesOutTrianglesBehindTheCameraInFrameB)
{
    Ulvo::Matrix44f behind = Ulvo::Matrix44f::Identity();
    behind(3, 0) = 2.5f;
    ASSERT_GT(0.0f, 1.0f + 2.5f * Red.x0) << "the corner lies behind the camera";
    Graph graph = MakeGraph({Red});
    PaneOf(*graph.filter)->Choose("Render Mode", 4);
    const Frame a = DrawFrame({Red}, Background);
    graph.Feed(a, MakeTarget());
    Run();
    const Frame b = DrawFrame({Red}, Background, behind);
    graph.Feed(b, MakeTarget(), behind);
    Run();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

    const Pixels colorA = ReadTexture2D(a.color), colorB = ReadTexture2D(b.color);
    const std::vector<float> depthA = ReadDepth2D(a.depth), depthB = ReadDepth2D(b.depth);
    Pixels expected;
    int differing = 0;
    for (size_t p = 0; p < depthA.size(); ++p)
    {
        const bool backgroundA = depthA[p] >= 1.0f, backgroundB = depthB[p] >= 1.0f;
        differing += backgroundA != backgroundB;
        for (size_t c = 0; c < 4; ++c)
        {
            const float inA = colorA[4 * p + c], inB = colorB[4 * p + c];
            expected.push_back(backgroundA != backgroundB ? (backgroundA ? inA : inB) : (inA + inB) / 2.0f);
        }
    }
    EXPECT_LT(16, differing) << "frame B shows the quad elsewhere than frame A";
    EXPECT_TRUE(ImagesNear(expected, ReadTexture2D(graph.target->m_Value.m_uiID), PassTolerance));
}

// A 33 x 17 image in the compute mode: the dispatch covers every pixel (its work groups round up),
// every sub-pixel of the accumulation is counted once, and equal frames give the input back.
TEST_F(StochasticShadingPassesGLTest, TheComputeModeWritesEveryPixelOfAnImageOfAnyShape)
{
    const int width = 33;
    const int height = 17;
    Graph graph = MakeGraph({Red});
    PaneOf(*graph.filter)->Choose("Render Mode", 2);
    const Pixels input = Pattern(width, height, 5);
    const Frame frame = UploadFrame(input, GL_DEPTH_COMPONENT32F, width, height);
    graph.Feed(frame, MakeTarget(width, height));
    Run();
    const std::set<GLuint> before = LivingNames(glIsTexture);
    graph.Feed(frame, MakeTarget(width, height));
    Run();
    EXPECT_TRUE(ImagesNear(input, ReadTexture2D(graph.target->m_Value.m_uiID), PassTolerance));

    std::vector<GLuint> counters;
    for (GLuint name : LivingNames(glIsTexture))
    {
        GLint format = 0;
        glGetTextureLevelParameteriv(name, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        if (format == GL_R32UI)
            counters.push_back(name);
    }
    ASSERT_EQ(1u, counters.size());
    std::vector<GLuint> counts(static_cast<size_t>(16 * width * height));
    glGetTextureImage(counters[0], 0, GL_RED_INTEGER, GL_UNSIGNED_INT, static_cast<GLsizei>(counts.size() * 4),
                      counts.data());
    EXPECT_EQ(counts.size(), static_cast<size_t>(std::count(counts.begin(), counts.end(), 1u)));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// The multisample targets have min(8, the driver's colour and depth texture sample maxima)
// samples, and both sample-count uniforms read that count after a run of the convex-hull mode.
TEST_F(StochasticShadingPassesGLTest, TheMultisampleTargetsAndTheUniformsHaveTheDriversSampleCount)
{
    GLint colorSamples = 0;
    GLint depthSamples = 0;
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &colorSamples);
    glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &depthSamples);
    const GLint expected = std::min({8, colorSamples, depthSamples});
    std::cout << "multisample targets: " << expected << " samples" << std::endl;

    const std::set<GLuint> texturesBefore = LivingNames(glIsTexture);
    Graph graph = MakeGraph({Red});
    RenderBetween(graph, {Red}, 4, Move);
    const std::vector<GLuint> targets = MultisampleTextures(Added(texturesBefore, LivingNames(glIsTexture)));
    ASSERT_EQ(2u, targets.size());
    for (GLuint target : targets)
    {
        GLint samples = 0;
        glGetTextureLevelParameteriv(target, 0, GL_TEXTURE_SAMPLES, &samples);
        EXPECT_EQ(expected, samples);
    }

    GLfloat hullSamples = 0.0f;
    GLint combineSamples = 0;
    int found = 0;
    for (GLuint program : LivingNames(glIsProgram))
    {
        if (glGetUniformLocation(program, "fSamples") == 2)
        {
            glGetUniformfv(program, 2, &hullSamples);
            ++found;
        }
        if (glGetUniformLocation(program, "iSamples") == 0)
        {
            glGetUniformiv(program, 0, &combineSamples);
            ++found;
        }
    }
    EXPECT_EQ(2, found);
    EXPECT_EQ(static_cast<GLfloat>(expected), hullSamples);
    EXPECT_EQ(expected, combineSamples);
}

// The index count is the element buffer's size / 4, rounded down: the motion textures show the
// triangles drawn (the quad's first triangle holds the corners (x0, y0), (x1, y0), (x1, y1)).
TEST_F(StochasticShadingPassesGLTest, TheIndexCountIsTheBufferSizeOverFourRoundedDown)
{
    const auto inFirstTriangle = [](int x, int y) {
        const float cx = (static_cast<float>(x) + 0.5f) / Size * 2.0f - 1.0f;
        const float cy = (static_cast<float>(y) + 0.5f) / Size * 2.0f - 1.0f;
        return Red.Covers(x, y) && (cy - Red.y0) * (Red.x1 - Red.x0) < (cx - Red.x0) * (Red.y1 - Red.y0);
    };
    const struct
    {
        GLsizeiptr bytes;
        int triangles;
    } cases[] = {{24, 2}, {26, 2}, {23, 1}, {12, 1}, {11, 0}, {10, 0}, {0, 0}};
    const std::uint32_t indices[7] = {0, 1, 2, 0, 2, 3, 0};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        m_pBlueprint = NewBlueprint();
        Graph graph = MakeGraph({Red});
        const auto* first = reinterpret_cast<const std::uint8_t*>(indices);
        std::vector<std::uint8_t> bytes(first, first + c.bytes);
        graph.indices->m_Value.m_uiID = KeepBuffer(MakeBuffer(bytes.data(), bytes.size()));
        RenderBetween(graph, {Red}, 0, Move);
        const std::vector<float> forward = Motion().first;
        int expected = 0;
        int drawn = 0;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
            {
                expected += c.triangles == 2 ? Red.Covers(x, y) : c.triangles == 1 ? inFirstTriangle(x, y)
                                                                                   : 0;
                drawn += forward[static_cast<size_t>(3 * (y * Size + x))] != 0.0f ? 1 : 0;
            }
        EXPECT_EQ(expected, drawn);
    }
}

// "Positions" without a buffer name or with an empty buffer throws before anything is drawn: the
// target keeps what it held, and the state is as found.
TEST_F(StochasticShadingPassesGLTest, AMissingOrEmptyPositionBufferThrowsBeforeAnythingIsDrawn)
{
    const GLuint empty = KeepBuffer(MakeBuffer(nullptr, 0));
    const struct
    {
        GLuint positions;
        const char* text;
    } cases[] = {{0, "Positions: Invalid OpenGL Buffer (is zero)"}, {empty, "Position Buffer is empty"}};
    for (const auto& c : cases)
        for (int mode : {0, 1, 2, 3, 4})
        {
            SCOPED_TRACE(std::string(c.text) + ", mode " + std::to_string(mode));
            m_pBlueprint = NewBlueprint();
            Graph graph = MakeGraph({Red});
            PaneOf(*graph.filter)->Choose("Render Mode", mode);
            graph.Feed(DrawFrame({Red}, Background), MakeTarget());
            Run(); // copies: there is no history yet
            graph.positions->m_Value.m_uiID = c.positions;
            const GLuint target = MakeTarget();
            graph.Feed(DrawFrame({Red}, Background), target);
            const RunState before = RunState::Now();
            EXPECT_EQ(c.text, UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
            EXPECT_EQ(before, RunState::Now());
            EXPECT_TRUE(ImagesNear(Pattern(Size, Size, 99), ReadTexture2D(target), 0));
        }
}
} // namespace

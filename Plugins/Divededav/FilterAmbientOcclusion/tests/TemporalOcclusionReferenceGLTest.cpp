// Temporal screen-space ambient occlusion against the CPU, texel by texel, in a room with a box
// seen from above and aside (depths from 3 to 8, a turned camera, a lens wider than high): the
// occlusion of one frame from its samples, the running mean of the frames of a still camera, and
// the invalidation mask when the camera moves while the scene comes a few percent nearer.
#include "Plugins/Divededav/FilterAmbientOcclusion/tests/support/OcclusionWorkTextures.h"
#include "Plugins/Divededav/FilterAmbientOcclusion/tests/support/TemporalOcclusionReference.h"
#include "support/OcclusionGraphTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace TemporalOcclusionTest;
using UlvoTest::SceneTriangle;

constexpr const char* TemporalSSAO = "Ombrix.SSAO";
// Wider than high, so that a width taken for a height shows.
constexpr int RoomWidth = 40;
constexpr int RoomHeight = 30;
const Lens RoomLens = {0.5, 0.4, 1.0, 20.0};
const Camera RoomCamera = Camera::LookingAt({2.2, 2.4, 3.0}, {-0.8, 0.5, -1.4});
// 204, 153, 102 of 255.
const std::array<float, 4> RoomColour = {0.8f, 0.6f, 0.4f, 1.0f};

// A floor, a back wall and a left wall that fill the camera's view, and a box of 1 by 1 by 1
// standing on the floor; everything moved by offset.
std::vector<SceneTriangle> Room(const Vec3& offset = {0.0, 0.0, 0.0})
{
    std::vector<SceneTriangle> scene;
    const auto add = [&](const Vec3& corner, const Vec3& u, const Vec3& v, const Vec3& normal) {
        AddRectangle(scene, corner + offset, u, v, normal, RoomColour);
    };
    add({-3, 0, -3}, {9, 0, 0}, {0, 0, 9}, {0, 1, 0});
    add({-3, 0, -3}, {9, 0, 0}, {0, 6, 0}, {0, 0, 1});
    add({-3, 0, -3}, {0, 0, 9}, {0, 6, 0}, {1, 0, 0});
    add({-0.5, 1, -1.5}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    add({-0.5, 0, -0.5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    add({-0.5, 0, -1.5}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    add({0.5, 0, -1.5}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});
    add({-0.5, 0, -1.5}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    return scene;
}

// What a frame left: the occlusion texture's two channels and the colour's red channel, in steps
// of 1/255, per texel.
struct FrameBytes
{
    std::vector<int> factor;
    std::vector<int> frames;
    std::vector<int> red;
};

class TemporalOcclusionReferenceGLTest : public UlvoTest::OcclusionGraphTest
{
protected:
    TemporalOcclusionReferenceGLTest() : OcclusionGraphTest(L"FilterAmbientOcclusion") {}

    void SetUp() override
    {
        OcclusionGraphTest::SetUp();
        m_pTargets = std::make_unique<UlvoTest::SceneTargets>(RoomWidth, RoomHeight);
    }
    void TearDown() override
    {
        m_pTargets.reset();
        OcclusionGraphTest::TearDown();
    }

    // The filter with the room's targets, camera and lens on its inputs, the maximum distance and
    // sample count set in its pane.
    void Build(double maxDistance, int samples)
    {
        m_Parameters = {maxDistance, samples, 0.0f, 0.0f};
        m_TexturesBefore = UlvoTest::LiveTextures();
        m_pFilter = Add(TemporalSSAO);
        m_pView = MatrixInput("View-Matrix", RoomCamera.View());
        MatrixInput("Projection-Matrix", RoomLens.Projection());
        TextureInput("Color", m_pTargets->color);
        TextureInput("Depth", m_pTargets->depth);
        TextureInput("Normal", m_pTargets->normal);
        ProbeOutput("Color Out");
        SetInPane([&](UlvoTest::RecordingInstrumenter& pane) {
            pane.Set("Max occlusion distance", float(maxDistance));
            pane.Set("Max AO samples", samples);
        });
    }

    // Draws the scene seen by the camera and runs the graph; the images the passes read. The
    // seeds grow by a step for the next frame, as the filter's do.
    Images Frame(const std::vector<SceneTriangle>& scene, const Camera& camera)
    {
        m_pTargets->Draw(scene, RoomLens.Projection(), camera.View());
        m_pView->m_Value = camera.View();
        Run();
        m_LastFrame = m_Parameters;
        m_Parameters.firstSeed += 3.1415927f;
        m_Parameters.secondSeed += 2.7182817f;
        return {RoomWidth, RoomHeight, UlvoTest::ReadDepth2D(m_pTargets->depth),
                UlvoTest::ReadTexture2D(m_pTargets->normal)};
    }

    // The estimates of the frame that Frame returned the images of.
    std::vector<Estimate> Estimates(const Images& images, const Camera& camera) const
    {
        std::vector<Estimate> estimates;
        for (int j = 0; j < RoomHeight; ++j)
            for (int i = 0; i < RoomWidth; ++i)
                estimates.push_back(EstimateAt(images, RoomLens, camera, m_LastFrame, i, j));
        return estimates;
    }

    WorkTextures Work() const { return WorkTexturesOf(UlvoTest::Added(m_TexturesBefore, UlvoTest::LiveTextures())); }

    FrameBytes Bytes() const
    {
        const WorkTextures work = Work();
        EXPECT_EQ(2u, work.occlusion.size());
        FrameBytes bytes;
        const std::vector<std::uint8_t> occlusion = UlvoTest::ReadTextureBytes(work.occlusion.at(0));
        const std::vector<std::uint8_t> color = UlvoTest::ReadTextureBytes(m_pTargets->color);
        for (size_t k = 0; k < occlusion.size(); k += 4)
        {
            bytes.factor.push_back(occlusion[k]);
            bytes.frames.push_back(occlusion[k + 1]);
            bytes.red.push_back(color[k]);
        }
        return bytes;
    }

    // Every texel holds a factor within the span (tolerance in steps of 1/255 beside the 8-bit
    // rounding) and the frame count, and its colour is the room's colour times its factor.
    static void ExpectFrame(const FrameBytes& bytes, const std::vector<Span>& factors, double tolerance,
                            const std::vector<int>& frames)
    {
        int wrong = 0;
        for (size_t k = 0; k < factors.size(); ++k)
        {
            const int i = int(k) % RoomWidth, j = int(k) / RoomWidth;
            const int expectedFrames = int(std::lround(255.0 * frames[k] / 8.0));
            const double shown = 204.0 * bytes.factor[k] / 255.0;
            if ((!factors[k].Holds(bytes.factor[k] / 255.0, (tolerance + 0.5) / 255.0) ||
                 bytes.frames[k] != expectedFrames || std::fabs(bytes.red[k] - shown) > 1.0) &&
                ++wrong <= 8)
                ADD_FAILURE() << "texel " << i << ", " << j << ": factor " << bytes.factor[k] << "/255 for "
                              << 255.0 * factors[k].low << " .. " << 255.0 * factors[k].high << ", frames "
                              << bytes.frames[k] << "/255 for " << expectedFrames << ", red " << bytes.red[k]
                              << " for " << shown;
        }
        EXPECT_EQ(0, wrong);
    }

    std::unique_ptr<UlvoTest::SceneTargets> m_pTargets;
    std::shared_ptr<UlvoTest::MatrixSource> m_pView;
    Parameters m_Parameters; // of the next frame
    Parameters m_LastFrame;
    std::set<GLuint> m_TexturesBefore;
};

std::vector<Span> FactorsOf(const std::vector<Estimate>& estimates)
{
    std::vector<Span> factors;
    for (const Estimate& estimate : estimates)
        factors.push_back(estimate.surface ? estimate.factor : Span{1.0, 1.0});
    return factors;
}

// The first frame has no history: each texel holds its own samples' occlusion.
TEST_F(TemporalOcclusionReferenceGLTest, EveryTexelOfAFrameIsTheOcclusionOfItsSamplesOnTheCpu)
{
    Build(1.5, 20);
    const Images images = Frame(Room(), RoomCamera);
    const std::vector<Estimate> estimates = Estimates(images, RoomCamera);
    int darkened = 0;
    for (const Estimate& estimate : estimates)
    {
        ASSERT_TRUE(estimate.surface) << "the room fills the image";
        darkened += estimate.factor.high < 0.85 ? 1 : 0;
    }
    ExpectFrame(Bytes(), FactorsOf(estimates), 0.5, std::vector<int>(estimates.size(), 1));
    EXPECT_LT(150, darkened) << "the corners and the box's sides occlude";
    EXPECT_TRUE(UlvoTest::SaveTexturePng(m_pTargets->color, "TemporalOcclusionRoom"));
}

// A still camera: frame k blends its estimate into the history with the weight 1 / k, so that
// after k frames each texel holds the mean of k estimates, whose samples differ from frame to frame
// by the seeds. The history counts at most 8 frames: from the ninth frame on the weight stays 1 / 9.
// Each frame is checked against the CPU's step from the history the previous frame left (tight),
// and up to the ninth against the mean of the CPU's estimates (with the 8-bit roundings of the
// histories between).
TEST_F(TemporalOcclusionReferenceGLTest, FramesOfAStillCameraHoldTheRunningMeanOfTheirEstimates)
{
    Build(1.5, 20);
    const size_t texels = size_t(RoomWidth * RoomHeight);
    std::vector<Span> sums(texels);
    FrameBytes previous;
    int apartFromHalves = 0;
    for (int frame = 1; frame <= 10; ++frame)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const std::vector<Estimate> estimates = Estimates(Frame(Room(), RoomCamera), RoomCamera);
        std::vector<Span> steps, means;
        for (size_t k = 0; k < texels; ++k)
        {
            const Span e = estimates[k].factor;
            sums[k] = {sums[k].low + e.low, sums[k].high + e.high};
            means.push_back({sums[k].low / frame, sums[k].high / frame});
            const double history = frame == 1 ? 0.0 : previous.factor[k] / 255.0;
            const double weight = 1.0 / std::min(frame, 9);
            steps.push_back({history + (e.low - history) * weight, history + (e.high - history) * weight});
            // A weight of 1/2 from the second frame on would leave this texel elsewhere.
            const double half = history + (0.5 * (e.low + e.high) - history) * 0.5;
            apartFromHalves += frame > 2 && !steps.back().Holds(half, 3.0 / 255.0) ? 1 : 0;
        }
        const FrameBytes bytes = Bytes();
        const std::vector<int> counted(texels, std::min(frame, 8));
        ExpectFrame(bytes, steps, 0.5, counted);
        if (frame <= 9)
            ExpectFrame(bytes, means, 0.5 * frame, counted);
        previous = bytes;
    }
    EXPECT_LT(200, apartFromHalves) << "the frames' estimates differ enough to tell the weights apart";
}

// The camera moves and turns a little (the filter is told), and the scene comes about 0.07 nearer
// to it (which no matrix tells): the point of a texel lies at another distance than the depth the
// previous frame saw there, by one to two percent. The mask is 1 where that difference exceeds
// 0.01 L + 0.01 max (L the point's distance from the previous camera) and 0 elsewhere; the
// occlusion pass then starts afresh (one frame) where the mask is 1 and counts a second frame
// where it is 0. The scene puts many texels close to the tolerance on either side, so a tolerance
// of two thirds or of one and a half times its size would change the mask.
TEST_F(TemporalOcclusionReferenceGLTest, TheMaskInvalidatesWhereTheDepthMovedByMoreThanTheTolerance)
{
    const double maxDistance = 1.5;
    Build(maxDistance, 20);
    const std::vector<float> previousDepth = Frame(Room(), RoomCamera).depth;
    const Camera moved = Camera::LookingAt(RoomCamera.eye + Vec3{0.12, -0.08, 0.1}, {-0.75, 0.5, -1.46});
    const Images images = Frame(Room(0.07 * moved.back), moved);

    const WorkTextures work = Work();
    ASSERT_NE(0u, work.invalidation);
    const std::vector<float> mask = UlvoTest::ReadTexture2D(work.invalidation);
    const FrameBytes bytes = Bytes();
    int invalid = 0, valid = 0, justAbove = 0, justBelow = 0, wrong = 0;
    for (int j = 0; j < RoomHeight; ++j)
        for (int i = 0; i < RoomWidth; ++i)
        {
            const size_t k = size_t(j * RoomWidth + i);
            const MaskTexel expected = MaskAt(images, previousDepth, RoomLens, moved, RoomCamera, maxDistance, i, j);
            if (expected.either)
                continue;
            const int frames = expected.invalid ? 32 : 64;
            if ((mask[4 * k] != (expected.invalid ? 1.0f : 0.0f) || bytes.frames[k] != frames) && ++wrong <= 8)
                ADD_FAILURE() << "texel " << i << ", " << j << ": mask " << mask[4 * k] << ", frames "
                              << bytes.frames[k] << "/255, the difference " << expected.ratio
                              << " of the tolerance";
            invalid += expected.invalid ? 1 : 0;
            valid += expected.invalid ? 0 : 1;
            justAbove += expected.ratio > 1.0 && expected.ratio < 1.5 ? 1 : 0;
            justBelow += expected.ratio > 1.0 / 1.5 && expected.ratio < 1.0 ? 1 : 0;
        }
    EXPECT_EQ(0, wrong);
    EXPECT_LT(100, invalid);
    EXPECT_LT(100, valid);
    EXPECT_LT(30, justAbove) << "texels between the tolerance and one and a half times it";
    EXPECT_LT(30, justBelow) << "texels between two thirds of the tolerance and the tolerance";
}
} // namespace

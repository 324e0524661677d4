// Ambient occlusion by convolution against the CPU, texel by texel, on a scene without symmetry: a
// floor, a back wall and a right wall, a box off the middle and a ramp, seen from above and aside
// by a turned camera through a lens twice as wide as high, into a target 64 by 32. The CPU takes
// the depth, position and normal images the geometry pass drew and evaluates the method from its
// definition: each texel's frequency components of its depth, their mipmap chain as 2 x 2 means,
// the receiver lifted off the surface along its normal and projected by the camera's own basis,
// the cubic B-spline weights of the 4 x 4 texels around its place at the level of its blur
// width, and the step series at its depth. A picture turned upside down, mirrored or blurred at
// another level differs from it in many texels; and many texels side by side lie at different
// levels, so a level's grid taken from a neighbour's level shows.
#include "Plugins/Divededav/FilterOcclusionVariant/tests/support/ConvolutionTerms.h"
#include "support/OcclusionGraphTest.h"
#include "support/SceneGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ConvolutionReferenceTest
{
using namespace ConvolutionTest;
using namespace UlvoTest::SceneGeometry;
using UlvoTest::SceneTriangle;

constexpr const char* OffsetLabel = "Normal offset (meters)";
constexpr const char* DepthSigmaLabel = "Depth sigma (meters)";

// Wider than high, each side a power of two, so that every mipmap level is made of 2 x 2 means.
constexpr int Width = 64;
constexpr int Height = 32;
constexpr int Levels = 7; // 64 x 32 down to 1 x 1
const Lens SceneLens = {0.6, 0.3, 1.0, 20.0};
const Camera SceneCamera = Camera::LookingAt({2.0, 2.7, 3.6}, {-0.7, 0.6, -1.3});
const std::array<float, 4> SceneColour = {0.8f, 0.6f, 0.4f, 1.0f};

// The filter's values beside the component count, the normal offset and the depth sigma (its
// defaults).
constexpr double BlurSigma = 0.6; // meters at unit distance
constexpr double FarClip = 20.0;

// The floor, a back and a right wall, a box of 1.2 x 0.8 x 0.9 left of the middle and a ramp
// rising towards the right wall.
std::vector<SceneTriangle> Scene()
{
    std::vector<SceneTriangle> scene;
    AddRectangle(scene, {-6, 0, -3}, {0, 0, 10}, {10, 0, 0}, {0, 1, 0}, SceneColour);
    AddRectangle(scene, {-6, 0, -3}, {10, 0, 0}, {0, 6, 0}, {0, 0, 1}, SceneColour);
    AddRectangle(scene, {1.5, 0, -3}, {0, 6, 0}, {0, 0, 10}, {-1, 0, 0}, SceneColour);
    // The box: top, front, back, left and right.
    AddRectangle(scene, {-1.6, 0.8, -1.9}, {0, 0, 0.9}, {1.2, 0, 0}, {0, 1, 0}, SceneColour);
    AddRectangle(scene, {-1.6, 0, -1.0}, {1.2, 0, 0}, {0, 0.8, 0}, {0, 0, 1}, SceneColour);
    AddRectangle(scene, {-1.6, 0, -1.9}, {0, 0.8, 0}, {1.2, 0, 0}, {0, 0, -1}, SceneColour);
    AddRectangle(scene, {-1.6, 0, -1.9}, {0, 0, 0.9}, {0, 0.8, 0}, {-1, 0, 0}, SceneColour);
    AddRectangle(scene, {-0.4, 0, -1.9}, {0, 0.8, 0}, {0, 0, 0.9}, {1, 0, 0}, SceneColour);
    // The ramp from the floor at x = 0.3 up to a height of 1 at the right wall, 1.4 deep.
    AddRectangle(scene, {0.3, 0, -2.2}, {0, 0, 1.4}, {1.2, 1.0, 0}, {-1.0, 1.2, 0}, SceneColour);
    return scene;
}

// The components of every texel at one mipmap level: per texel, 2 per layer, (cos, sin) each.
struct Level
{
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<double> values; // (texel, component, cos / sin)

    const double* At(int i, int j) const
    {
        i = std::clamp(i, 0, width - 1);
        j = std::clamp(j, 0, height - 1);
        return &values[size_t(2 * components * (j * width + i))];
    }
};

// The level below: each texel the mean of the 2 x 2 (or 2 x 1) texels it covers.
Level Halved(const Level& level)
{
    Level next{std::max(1, level.width / 2), std::max(1, level.height / 2), level.components, {}};
    const int across = level.width / next.width, down = level.height / next.height;
    for (int j = 0; j < next.height; ++j)
        for (int i = 0; i < next.width; ++i)
            for (int v = 0; v < 2 * level.components; ++v)
            {
                double sum = 0.0;
                for (int dj = 0; dj < down; ++dj)
                    for (int di = 0; di < across; ++di)
                        sum += level.At(across * i + di, down * j + dj)[v];
                next.values.push_back(sum / (across * down));
            }
    return next;
}

// The cubic B-spline weights of the texels before, at, after and two after the fraction a.
std::array<double, 4> BSplineWeights(double a)
{
    return {(1 - a) * (1 - a) * (1 - a) / 6.0, (3 * a * a * a - 6 * a * a + 4) / 6.0,
            (-3 * a * a * a + 3 * a * a + 3 * a + 1) / 6.0, a * a * a / 6.0};
}

// The share of the neighbourhood of the place (0 to 1 across) at the level that lies nearer than
// d: the components filtered by the cubic B-spline over the 4 x 4 texels around it (indices
// clamped to the edge), through the step series 1/2 + 2 sum (sin(c d) C - cos(c d) S) / c.
double NearerShare(const Level& level, const std::array<double, 2>& place, double d, int count)
{
    const double x = place[0] * level.width - 0.5, y = place[1] * level.height - 0.5;
    const int i0 = int(std::floor(x)), j0 = int(std::floor(y));
    const std::array<double, 4> wx = BSplineWeights(x - i0), wy = BSplineWeights(y - j0);
    double share = 0.5;
    for (int k = 0; k < count; ++k)
    {
        double cosine = 0.0, sine = 0.0;
        for (int dj = 0; dj < 4; ++dj)
            for (int di = 0; di < 4; ++di)
            {
                const double* texel = level.At(i0 - 1 + di, j0 - 1 + dj);
                cosine += wx[size_t(di)] * wy[size_t(dj)] * texel[2 * k];
                sine += wx[size_t(di)] * wy[size_t(dj)] * texel[2 * k + 1];
            }
        const double c = Pi * (2 * k + 1);
        share += 2.0 * (std::sin(c * d) * cosine - std::cos(c * d) * sine) / c;
    }
    return share;
}

// The components of every texel's depth and their mipmap chain.
std::vector<Level> ComponentLevels(const Images& images, int components, double depthSigma)
{
    const double s = depthSigma / FarClip;
    std::vector<Level> levels(1, Level{Width, Height, components, {}});
    for (int j = 0; j < Height; ++j)
        for (int i = 0; i < Width; ++i)
        {
            const double z = std::clamp(SceneLens.Distance(images.DepthAt(i, j)) / FarClip, 0.0, 1.0);
            for (int k = 0; k < components; ++k)
                for (double value : Component(k, z, s))
                    levels[0].values.push_back(value);
        }
    while (int(levels.size()) < Levels)
        levels.push_back(Halved(levels.back()));
    return levels;
}

// The factor of every texel, 1 - the share of its receiver's neighbourhood in front of it.
std::vector<double> ReferenceFactors(const Images& images, const std::vector<float>& positions, int components,
                                     double normalOffset, double depthSigma)
{
    const double s = depthSigma / FarClip;
    const std::vector<Level> levels = ComponentLevels(images, components, depthSigma);

    // Components whose weight lies below the half float's resolution are left out.
    int count = 0;
    while (2 * count < components && count < 16 && std::exp(-0.5 * std::pow(Pi * (4 * count + 1) * s, 2)) >= 1.0 / 2048)
        ++count;
    const int usedComponents = 2 * count;
    // The blur's width in texels at unit distance: the blur sigma over the image's half width there.
    const double radius = BlurSigma / (SceneLens.right / SceneLens.nearDistance) * Width * 0.5;

    std::vector<double> factors;
    for (int j = 0; j < Height; ++j)
        for (int i = 0; i < Width; ++i)
        {
            const Vec3 normal = images.NormalAt(i, j);
            if (images.DepthAt(i, j) >= 1.0f || Dot(normal, normal) == 0.0)
            {
                factors.push_back(1.0);
                continue;
            }
            const float* p = &positions[size_t(4 * (j * Width + i))];
            const Vec3 receiver = Vec3{p[0], p[1], p[2]} + normalOffset * Normalized(normal);
            const Vec3 seen = SceneCamera.ToView(receiver);
            const double distance = -seen[2];
            if (distance <= 0.0)
            {
                factors.push_back(1.0);
                continue;
            }
            const std::array<double, 2> place = {
                0.5 + 0.5 * seen[0] * SceneLens.nearDistance / SceneLens.right / distance,
                0.5 + 0.5 * seen[1] * SceneLens.nearDistance / SceneLens.top / distance};
            const double d = std::clamp(distance / FarClip, 0.0, 1.0);
            const double lod = std::clamp(std::log2(std::max(radius / distance, 1.0)), 0.0, double(Levels - 1));
            const int level = int(lod);
            double share = NearerShare(levels[size_t(level)], place, d, usedComponents);
            if (level < Levels - 1 && lod > level)
                share += (NearerShare(levels[size_t(level + 1)], place, d, usedComponents) - share) * (lod - level);
            factors.push_back(std::clamp(1.0 - share, 0.0, 1.0));
        }
    return factors;
}

class CSSAOReferenceGLTest : public UlvoTest::OcclusionGraphTest
{
protected:
    CSSAOReferenceGLTest() : OcclusionGraphTest(L"FilterOcclusionVariant") {}
};

TEST_F(CSSAOReferenceGLTest, EveryTexelOfAnAsymmetricSceneIsTheConvolutionOcclusionOnTheCpu)
{
    UlvoTest::SceneTargets targets(Width, Height);
    const GLuint target = Keep(UlvoTest::MakeTexture2D(GL_RGBA8, Width, Height));
    m_pFilter = Add(CSSAO);
    TextureInput("Depth Buffer", targets.depth);
    TextureInput("Position Buffer", targets.position);
    TextureInput("Normal Buffer", targets.normal);
    TextureInput("SSAO Target", target);
    MatrixInput("View Matrix", SceneCamera.View());
    MatrixInput("Projection Matrix", SceneLens.Projection());
    ProbeOutput("SSAO");

    targets.Draw(Scene(), SceneLens.Projection(), SceneCamera.View());
    const Images images = {Width, Height, UlvoTest::ReadDepth2D(targets.depth),
                           UlvoTest::ReadTexture2D(targets.normal)};
    const std::vector<float> positions = UlvoTest::ReadTexture2D(targets.position);

    // Twelve components in one draw of the map; thirty-two in two, of which the occlusion uses
    // the twenty-two above the half float's resolution at a depth sigma of 0.6, and all of them,
    // up to the sixteenth layer, at 0.2.
    const struct
    {
        int components;
        double offset;
        double depthSigma;
    } settings[] = {{12, 0.5, 0.6}, {32, 1.0, 0.6}, {32, 1.0, 0.2}};
    for (const auto& setting : settings)
    {
        const int components = setting.components;
        const double offset = setting.offset;
        SCOPED_TRACE(std::to_string(components) + " components, normal offset " + std::to_string(offset) +
                     ", depth sigma " + std::to_string(setting.depthSigma));
        SetInPane([&](UlvoTest::RecordingInstrumenter& pane) {
            pane.Set(ComponentsLabel, components);
            pane.Set(OffsetLabel, float(offset));
            pane.Set(DepthSigmaLabel, float(setting.depthSigma));
        });
        Run();
        const std::vector<std::uint8_t> bytes = UlvoTest::ReadTextureBytes(target);
        const std::vector<double> expected = ReferenceFactors(images, positions, components, offset, setting.depthSigma);

        int wrong = 0, darkened = 0, mirrored = 0, upsideDown = 0;
        for (int j = 0; j < Height; ++j)
            for (int i = 0; i < Width; ++i)
            {
                const size_t k = size_t(j * Width + i);
                const double factor = bytes[4 * k] / 255.0;
                const bool grey = bytes[4 * k + 1] == bytes[4 * k] && bytes[4 * k + 2] == bytes[4 * k] &&
                                  bytes[4 * k + 3] == 255;
                if ((std::fabs(factor - expected[k]) > 1.5 / 255.0 || !grey) && ++wrong <= 8)
                    ADD_FAILURE() << "texel " << i << ", " << j << ": " << int(bytes[4 * k]) << "/255 for "
                                  << 255.0 * expected[k];
                darkened += expected[k] < 0.8 ? 1 : 0;
                mirrored += std::fabs(expected[k] - expected[size_t(j * Width + Width - 1 - i)]) > 0.05 ? 1 : 0;
                upsideDown += std::fabs(expected[k] - expected[size_t((Height - 1 - j) * Width + i)]) > 0.05 ? 1 : 0;
            }
        EXPECT_EQ(0, wrong);
        EXPECT_LT(200, darkened) << "the corners, the box and the ramp occlude";
        EXPECT_LT(400, mirrored) << "a mirrored picture differs in many texels";
        EXPECT_LT(400, upsideDown) << "an upside-down picture differs in many texels";
        if (components == 32 && setting.depthSigma == 0.6)
        {
            EXPECT_TRUE(UlvoTest::SaveTexturePng(target, "ConvolutionOcclusionScene"));
        }
    }
}
} // namespace ConvolutionReferenceTest

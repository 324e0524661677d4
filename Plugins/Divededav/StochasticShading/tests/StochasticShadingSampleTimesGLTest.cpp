// What each sample of the stochastic rasterizer shows at its time, in every render mode, against
// the CPU: a quad that moves while its colour and the background's change from frame A to frame B
// (so that a sample's weighting of the two colours shows), and two quads that swap places in depth
// during the frame (so that the surface nearer at the sample's time must win). Both the picture and
// each sample are compared: the sub-pixels of the accumulation, whose times the ordered-dither
// matrix of the shaders gives, and the samples of the multisample target.
//
// The CPU's picture: sample i of n at time t = (i + 0.5) / n, placed at the pixel's centre in the
// modes of 16 samples (0 to 3) and at the driver's sample position in the multisample mode (4),
// shows the nearest quad that covers that place at t, each quad moving linearly from its place and
// depth in A to those in B, or the background. Its colour mixes the surface's colours in A and B
// with weight t where both frames show that surface point; where only one frame shows it, that
// frame's colour. A pixel shows the mean of its samples.
#include "Plugins/Divededav/StochasticShading/tests/support/StochasticShadingTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace StochasticShadingTest;

using Color = std::array<float, 4>;
using UlvoTest::LevelParameter;

// Colours of multiples of 1/255, held exactly by the frames' RGBA8 textures.
constexpr Color Rgb(int r, int g, int b)
{
    return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, 1.0f};
}

// A scene over two frames: quads with their colours in A (seen through the identity), their
// colours in B (seen through viewB, which only moves, scales or mirrors), and the background's.
struct TwoFrames
{
    std::vector<Quad> quads;
    std::vector<Color> colorsB;
    Color backgroundA;
    Color backgroundB;
    Ulvo::Matrix44f viewB;

    std::vector<Quad> InB() const
    {
        std::vector<Quad> b = quads;
        for (size_t q = 0; q < b.size(); ++q)
            b[q].color = colorsB[q];
        return b;
    }
};

// A quad's place in a frame, in pixels, and its window depth.
struct Place
{
    double x0, y0, x1, y1, depth;

    static Place Of(const Quad& quad, const Ulvo::Matrix44f& view)
    {
        const auto pixels = [](double ndc) { return (ndc * 0.5 + 0.5) * Size; };
        const auto at = [&](float x, float y) {
            std::array<double, 3> p;
            for (int r = 0; r < 3; ++r)
                p[size_t(r)] = view(r, 0) * x + view(r, 1) * y + view(r, 2) * quad.z + view(r, 3);
            return p;
        };
        const std::array<double, 3> low = at(quad.x0, quad.y0), high = at(quad.x1, quad.y1);
        return {pixels(std::min(low[0], high[0])), pixels(std::min(low[1], high[1])), pixels(std::max(low[0], high[0])),
                pixels(std::max(low[1], high[1])), low[2] * 0.5 + 0.5};
    }
    static Place Between(const Place& a, const Place& b, double t)
    {
        const auto mix = [t](double u, double v) { return u + (v - u) * t; };
        return {mix(a.x0, b.x0), mix(a.y0, b.y0), mix(a.x1, b.x1), mix(a.y1, b.y1), mix(a.depth, b.depth)};
    }
    bool Covers(double x, double y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
    // How near the point lies to an edge, in pixels.
    double Margin(double x, double y) const
    {
        return std::min({std::fabs(x - x0), std::fabs(x - x1), std::fabs(y - y0), std::fabs(y - y1)});
    }
};

// The quad a frame shows at pixel (x, y), the nearest that covers its centre; -1 for the
// background.
int Shown(const std::vector<Place>& frame, int x, int y)
{
    int shown = -1;
    for (size_t q = 0; q < frame.size(); ++q)
        if (frame[q].Covers(x + 0.5, y + 0.5) && (shown < 0 || frame[q].depth < frame[size_t(shown)].depth))
            shown = int(q);
    return shown;
}

// One sample: its time and its place in the pixel (0 to 1 across).
struct Sample
{
    double t, x, y;
};

// The samples of the modes that place 16 at the pixel's centre.
std::vector<Sample> CentreSamples()
{
    std::vector<Sample> samples;
    for (int i = 0; i < 16; ++i)
        samples.push_back({(i + 0.5) / 16.0, 0.5, 0.5});
    return samples;
}

// The samples of the multisample targets: the driver's positions, sample k at (k + 0.5) / n.
std::vector<Sample> MultisampleSamples()
{
    GLint colorSamples = 0, depthSamples = 0;
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &colorSamples);
    glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &depthSamples);
    const int count = std::min({8, int(colorSamples), int(depthSamples)});
    const GLuint texture = MakeMultisampleTexture(GL_RGBA8, Size, Size, count);
    GLuint frameBuffer = 0;
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, texture, 0);
    std::vector<Sample> samples;
    for (int k = 0; k < count; ++k)
    {
        GLfloat position[2] = {};
        glGetMultisamplefv(GL_SAMPLE_POSITION, GLuint(k), position);
        samples.push_back({(k + 0.5) / count, position[0], position[1]});
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(bound));
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteTextures(1, &texture);
    return samples;
}

// What each sample of each pixel shows, as the header tells: pixel by pixel (row by row from the
// bottom), sample by sample in the order given. No sample may lie within 1e-3 pixels of a quad's
// edge, where the GPU's rounding could go either way.
std::vector<Color> SampleColors(const TwoFrames& scene, const std::vector<Sample>& samples)
{
    std::vector<Place> a, b;
    for (const Quad& quad : scene.quads)
    {
        a.push_back(Place::Of(quad, Ulvo::Matrix44f::Identity()));
        b.push_back(Place::Of(quad, scene.viewB));
    }
    std::vector<Color> colors;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            for (const Sample& sample : samples)
            {
                const double px = x + sample.x, py = y + sample.y;
                int nearest = -1;
                Place at{};
                for (size_t q = 0; q < a.size(); ++q)
                {
                    const Place now = Place::Between(a[q], b[q], sample.t);
                    EXPECT_GT(now.Margin(px, py), 1e-3) << "pixel " << x << ", " << y;
                    if (now.Covers(px, py) && (nearest < 0 || now.depth < at.depth))
                    {
                        nearest = int(q);
                        at = now;
                    }
                }
                Color colorA = scene.backgroundA, colorB = scene.backgroundB;
                bool inA = Shown(a, x, y) < 0, inB = Shown(b, x, y) < 0;
                if (nearest >= 0)
                {
                    // The same surface point in A and in B, by its place within the quad.
                    const size_t q = size_t(nearest);
                    const double u = (px - at.x0) / (at.x1 - at.x0), v = (py - at.y0) / (at.y1 - at.y0);
                    const auto pixelIn = [u, v](const Place& p) {
                        return std::array<int, 2>{int(std::floor(p.x0 + u * (p.x1 - p.x0))),
                                                  int(std::floor(p.y0 + v * (p.y1 - p.y0)))};
                    };
                    const std::array<int, 2> pa = pixelIn(a[q]), pb = pixelIn(b[q]);
                    inA = Shown(a, pa[0], pa[1]) == nearest;
                    inB = Shown(b, pb[0], pb[1]) == nearest;
                    colorA = scene.quads[q].color;
                    colorB = scene.colorsB[q];
                }
                Color color;
                for (size_t c = 0; c < 4; ++c)
                    color[c] = inA == inB ? colorA[c] + (colorB[c] - colorA[c]) * float(sample.t)
                               : inA      ? colorA[c]
                                          : colorB[c];
                colors.push_back(color);
            }
    return colors;
}

// The pixels' means of their samples' colours.
Pixels MeansOf(const std::vector<Color>& colors, size_t samples)
{
    Pixels means;
    for (size_t first = 0; first < colors.size(); first += samples)
        for (size_t c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (size_t k = first; k < first + samples; ++k)
                sum += colors[k][c];
            means.push_back(sum / float(samples));
        }
    return means;
}

Pixels Flattened(const std::vector<Color>& colors)
{
    Pixels flat;
    for (const Color& color : colors)
        flat.insert(flat.end(), color.begin(), color.end());
    return flat;
}

// The time index each sub-pixel (sx, sy) of a pixel's 4 by 4 in the accumulation holds, row sy = 0
// first: the ordered-dither matrix of the point and gather shaders.
constexpr int TimeOfSubPixel[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

// The samples of the 4w by 4h accumulation (level 0), pixel by pixel, in the order of their times.
std::vector<Color> AccumulatedSamples(GLuint accumulation)
{
    const Pixels texels = ReadTexture2D(accumulation);
    std::vector<Color> colors(size_t(Size * Size * 16));
    for (int y = 0; y < 4 * Size; ++y)
        for (int x = 0; x < 4 * Size; ++x)
        {
            const size_t pixel = size_t((y / 4) * Size + x / 4);
            const size_t index = size_t(TimeOfSubPixel[x % 4 + 4 * (y % 4)]);
            const float* texel = &texels[size_t(4 * (y * 4 * Size + x))];
            colors[16 * pixel + index] = {texel[0], texel[1], texel[2], texel[3]};
        }
    return colors;
}

// The samples of a w by h multisample colour texture, pixel by pixel, sample by sample: a pass of
// the test's own writes sample k of pixel (x, y) to texel (n x + k, y) of a float target.
std::vector<Color> MultisampledSamples(GLuint multisample, int samples)
{
    const GLuint program = Ulvo::OpenGL::BuildProgramFromMemory(
        {{GL_VERTEX_SHADER, "#version 430\n"
                            "void main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0, "
                            "0.0, 1.0); }\n"},
         {GL_FRAGMENT_SHADER, "#version 430\n"
                              "layout(binding = 0) uniform sampler2DMS Multisample;\n"
                              "layout(location = 0) uniform int iSamples;\n"
                              "layout(location = 0) out vec4 Color;\n"
                              "void main() { ivec2 at = ivec2(gl_FragCoord.xy);\n"
                              "  Color = texelFetch(Multisample, ivec2(at.x / iSamples, at.y), at.x % iSamples); }\n"}});
    const GLuint target = MakeTexture2D(GL_RGBA32F, samples * Size, Size);
    GLuint frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, samples * Size, Size);
    glUseProgram(program);
    glUniform1i(0, samples);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, multisample);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteProgram(program);
    const Pixels texels = ReadTexture2D(target);
    glDeleteTextures(1, &target);
    std::vector<Color> colors;
    for (size_t k = 0; k < texels.size(); k += 4)
        colors.push_back({texels[k], texels[k + 1], texels[k + 2], texels[k + 3]});
    return colors;
}

class StochasticShadingSampleTimesGLTest : public StochasticShadingGLTest
{
protected:
    // Runs frame A, then frame B, in the mode; "Color Target" after B. The samples the mode
    // accumulated are then those of the last run.
    Pixels RenderBetween(const TwoFrames& scene, int mode)
    {
        m_pBlueprint = NewBlueprint();
        Graph graph = MakeGraph(scene.quads);
        PaneOf(*graph.filter)->Choose("Render Mode", mode);
        m_TexturesBefore = LivingNames(glIsTexture);
        graph.Feed(DrawFrame(scene.quads, scene.backgroundA), MakeTarget());
        Run();
        graph.Feed(DrawFrame(scene.InB(), scene.backgroundB, scene.viewB), MakeTarget(), scene.viewB);
        Run();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        return ReadTexture2D(graph.target->m_Value.m_uiID);
    }

    // The samples of the last run, pixel by pixel in the order of their times: of the accumulation
    // (the filter's RGBA8 target four times the image's width) in modes 0 to 3, of the multisample
    // colour target in mode 4.
    std::vector<Color> Samples(int mode, int multisamples) const
    {
        const std::set<GLuint> made = Added(m_TexturesBefore, LivingNames(glIsTexture));
        for (GLuint texture : mode == 4 ? MultisampleTextures(made) : NewTexturesOfFormat(m_TexturesBefore, GL_RGBA8))
            if (LevelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT) == GL_RGBA8 &&
                LevelParameter(texture, GL_TEXTURE_WIDTH) == (mode == 4 ? Size : 4 * Size))
                return mode == 4 ? MultisampledSamples(texture, multisamples) : AccumulatedSamples(texture);
        ADD_FAILURE() << "no target of the samples";
        return {};
    }

    // Every mode's picture, and every sample of it, against the CPU's.
    void ExpectEveryMode(const TwoFrames& scene, const std::string& name)
    {
        const std::vector<Sample> centre = CentreSamples(), multisample = MultisampleSamples();
        const std::vector<Color> centreColors = SampleColors(scene, centre);
        const std::vector<Color> multisampleColors = SampleColors(scene, multisample);
        for (int mode : {0, 1, 2, 3, 4})
        {
            SCOPED_TRACE("mode " + std::to_string(mode));
            const std::vector<Color>& expected = mode == 4 ? multisampleColors : centreColors;
            const size_t count = mode == 4 ? multisample.size() : centre.size();
            const Pixels result = RenderBetween(scene, mode);
            EXPECT_TRUE(ImagesNear(MeansOf(expected, count), result, 2)) << "the picture";
            EXPECT_TRUE(ImagesNear(Flattened(expected), Flattened(Samples(mode, int(count))), 1,
                                   Size * int(count)))
                << "the samples (x: pixel x times " << count << " + the sample's time index)";
            if (mode == 0 || mode == 4)
            {
                const GLuint picture = Keep(MakeTexture2D(GL_RGBA8, Size, Size, result));
                EXPECT_TRUE(SaveTexturePng(picture, name + "Mode" + std::to_string(mode)));
            }
        }
    }

    std::set<GLuint> m_TexturesBefore;
};

// A quad moving 4 pixels to the right turns from crimson to teal while the background turns from
// slate to rust. A pixel its trailing edge leaves early shows the quad in its early samples, with
// little of B's teal in them, and then B's rust (A shows the quad there, so the background point
// comes from B alone); a pixel its leading edge reaches late shows A's slate first and then the
// quad, mostly teal. Samples weighted with the wrong time, or colours mixed the wrong way round,
// change both.
TEST_F(StochasticShadingSampleTimesGLTest, AColourThatChangesDuringTheFrameIsWeightedByEachSamplesTime)
{
    const TwoFrames scene = {{{-0.5f, -0.5f, 0.25f, 0.5f, 0.0f, Rgb(230, 20, 60)}},
                             {Rgb(20, 200, 170)},
                             Rgb(50, 100, 150),
                             Rgb(180, 90, 20),
                             Translation(0.25f, 0.0f, 0.0f)};
    ExpectEveryMode(scene, "StochasticChangingColour");
}

// Two quads overlap, in A a red one in front of a green one. B's view mirrors depth and stretches
// it (z to -3z, or to -z/3), so the two swap places: in the overlap the red quad is nearer until
// t = 1/4 (or 3/4) and the other one after. Each frame shows only the quad in front there, so these
// samples mix no colours: the early ones show A's red, the late ones the other quad's blue of B.
// Outside the overlap each quad mixes its colours in A and B. The mean of a pixel's samples would
// stay the same if every depth ran backwards in time (the sample times are symmetric); the
// samples themselves would not.
TEST_F(StochasticShadingSampleTimesGLTest, OfTwoSurfacesThatCrossInDepthTheNearerAtEachSampleTimeWins)
{
    const struct
    {
        const char* name;
        float scale;
    } crossings[] = {{"StochasticCrossingEarly", -3.0f}, {"StochasticCrossingLate", -1.0f / 3.0f}};
    for (const auto& crossing : crossings)
    {
        SCOPED_TRACE(crossing.name);
        const TwoFrames scene = {{{-0.5f, -0.5f, 0.25f, 0.5f, -0.2f, Rgb(240, 30, 40)},
                                  {-0.125f, -0.75f, 0.75f, 0.25f, 0.1f, Rgb(60, 220, 90)}},
                                 {Rgb(250, 160, 30), Rgb(10, 120, 230)},
                                 Rgb(50, 100, 150),
                                 Rgb(70, 60, 110),
                                 Scaling(1.0f, 1.0f, crossing.scale)};
        ExpectEveryMode(scene, crossing.name);
    }
}
} // namespace

// The five-view combination on the real driver: five solid views interleaved exactly as the
// documented sub-pixel pattern says, into 8-bit and half-float targets; its reciprocal size
// uniform and its work groups.
#include "Plugins/Divededav/GLFilterPack/tests/support/ScreenSpacePassTestSupport.h"

#include "GLRenderDevice/FilterKit/ComputeDispatch.h"

#include <cmath>
#include <set>

namespace
{
using namespace GLFilterPackTest;

constexpr int Width = 17;
constexpr int Height = 16;

// View k's colour: every channel different from every other view's.
float ViewChannel(int view, int channel)
{
    return static_cast<float>(40 * (view + 1) + 13 * channel) / 255.0f;
}

// The display's pattern: channel c of texel (x, y) shows view (3 x + c + y) mod 5.
int ViewOf(int x, int y, int channel)
{
    return (3 * x + channel + y) % 5;
}

using CombineToAutostereoscopicGLTest = ScreenSpacePassGLTest;

TEST_F(CombineToAutostereoscopicGLTest, FiveSolidViewsAreInterleavedSubPixelBySubPixel)
{
    const PassCase c = PassCaseOf("OpenGL.Texture.CombineToAutostereoscopic");
    const struct
    {
        GLenum format;
        const char* name;
        float tolerance;
    } targets[] = {{GL_RGBA8, "RGBA8", 0.0f}, {GL_RGBA16F, "RGBA16F", 5e-4f}};
    for (const auto& target : targets)
    {
        SCOPED_TRACE(target.name);
        m_pBlueprint = NewBlueprint();
        const PassGraph graph = Build(c);
        Feed(graph, c, Width, Height);
        graph.target->m_Value.m_uiID = Keep(MakeTexture2D(target.format, Width, Height));
        std::vector<std::vector<float>> views;
        for (int view = 0; view < 5; ++view)
        {
            std::vector<float> solid;
            for (int texel = 0; texel < Width * Height; ++texel)
                for (int channel = 0; channel < 4; ++channel)
                    solid.push_back(ViewChannel(view, channel));
            graph.inputs[static_cast<size_t>(view)]->m_Value.m_uiID =
                Keep(MakeTexture2D(GL_RGBA8, Width, Height, solid));
            // The colours as the driver stores them.
            views.push_back(ReadTexture2D(graph.inputs[static_cast<size_t>(view)]->m_Value.m_uiID));
        }
        Run();
        ASSERT_TRUE(HandedOnTheTarget(graph));
        SaveTexturePng(graph.target->m_Value.m_uiID, std::string("Autostereoscopic") + target.name);

        const std::vector<float> texels = ReadTexture2D(graph.target->m_Value.m_uiID);
        int wrong = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                for (int channel = 0; channel < 4; ++channel)
                {
                    const size_t at = static_cast<size_t>((y * Width + x) * 4 + channel);
                    const float expected = channel == 3 ? 1.0f : views[size_t(ViewOf(x, y, channel))][at];
                    if (std::fabs(texels[at] - expected) > target.tolerance && ++wrong <= 5)
                        ADD_FAILURE() << "texel (" << x << ", " << y << ") channel " << channel << ": " << texels[at]
                                      << ", expected " << expected;
                }
        EXPECT_EQ(0, wrong);
    }
}

TEST_F(CombineToAutostereoscopicGLTest, TheUniformHoldsTheReciprocalSizeAndTheGroupsCoverTheTarget)
{
    const PassCase c = PassCaseOf("OpenGL.Texture.CombineToAutostereoscopic");
    const std::set<GLuint> before = LivingNames(glIsProgram);
    const PassGraph graph = Build(c);
    const std::set<GLuint> programs = Added(before, LivingNames(glIsProgram));
    ASSERT_EQ(1u, programs.size());
    Feed(graph, c, Width, Height);

    const GLuint64 invocations = ComputeInvocationsOf([this] { Run(); });
    EXPECT_EQ(GLuint64{2 * 1 * 16 * 16}, invocations);

    GLfloat inverse[2] = {};
    glGetUniformfv(*programs.begin(), glGetUniformLocation(*programs.begin(), "vInvImgSize"), inverse);
    EXPECT_FLOAT_EQ(1.0f / 17.0f, inverse[0]);
    EXPECT_FLOAT_EQ(1.0f / 16.0f, inverse[1]);

    // Images of another size in the next run: the uniform and the groups follow them.
    Feed(graph, c, 40, 9);
    EXPECT_EQ(GLuint64{3 * 1 * 16 * 16}, ComputeInvocationsOf([this] { Run(); }));
    glGetUniformfv(*programs.begin(), glGetUniformLocation(*programs.begin(), "vInvImgSize"), inverse);
    EXPECT_FLOAT_EQ(1.0f / 40.0f, inverse[0]);
    EXPECT_FLOAT_EQ(1.0f / 9.0f, inverse[1]);

    // A full-HD display's image: 120 by 68 groups.
    EXPECT_EQ(120u, Ulvo::OpenGL::TileCount(1920));
    EXPECT_EQ(68u, Ulvo::OpenGL::TileCount(1080));
}
} // namespace

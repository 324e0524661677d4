// The depth reconstruction filters on the real driver: the frustum values they take from the
// projection matrix, what they make of a depth texture showing a known plane (against the plane
// computed on the CPU), their dispatch, and the drawing state the normal pass leaves.
#include "Plugins/Divededav/GLFilterPack/tests/support/ScreenSpacePassTestSupport.h"

#include <cmath>
#include <set>

namespace
{
using namespace GLFilterPackTest;

constexpr int DepthSize = 32;
constexpr double DepthNear = 1.0;
constexpr double DepthFar = 20.0;

// A plane seen through a 90 degree perspective from Near to Far: its unit normal, facing the
// camera, and the view-space point it passes through.
const Vec3d PlaneNormal = Normalized({0.2, -0.3, 0.9});
const Vec3d PlanePoint = {0.0, 0.0, -4.0};

// What the camera sees of the plane through the centre of texel (i, j).
struct PlaneTexel
{
    Vec3d position; // view space
    double distance; // in front of the camera, -position.z
    double depth; // window space, 0 at Near and 1 at Far
};

// A target of width by height texels, seen through a frustum 90 degrees high and as wide as the
// target's aspect makes it.
struct TargetSize
{
    int width;
    int height;
    double Aspect() const { return double(width) / double(height); }
};

PlaneTexel PlaneAt(int i, int j, const TargetSize& size = {DepthSize, DepthSize})
{
    // A pixel's ray leaves the eye along (ndc.x * aspect, ndc.y, -1).
    const Vec3d ray = {((i + 0.5) / size.width * 2.0 - 1.0) * size.Aspect(), (j + 0.5) / size.height * 2.0 - 1.0,
                       -1.0};
    const double t = Dot(PlaneNormal, PlanePoint) / Dot(PlaneNormal, ray);
    PlaneTexel texel;
    texel.position = {ray[0] * t, ray[1] * t, ray[2] * t};
    texel.distance = t;
    const double zNdc = (DepthFar + DepthNear) / (DepthFar - DepthNear) - 2.0 * DepthFar * DepthNear / ((DepthFar - DepthNear) * t);
    texel.depth = zNdc * 0.5 + 0.5;
    return texel;
}

class DepthReconstructionGLTest : public ScreenSpacePassGLTest
{
protected:
    // The case's graph with the plane's depths in a DEPTH_COMPONENT32F texture, a perspective
    // from Near to Far and an RGBA32F target, all of the size; the viewport covers the target, as a
    // drawing filter before leaves it.
    PassGraph BuildOnThePlane(const PassCase& c, const TargetSize& size = {DepthSize, DepthSize})
    {
        const PassGraph graph = Build(c);
        Feed(graph, c, size.width, size.height);
        std::vector<float> depths;
        for (int j = 0; j < size.height; ++j)
            for (int i = 0; i < size.width; ++i)
                depths.push_back(static_cast<float>(PlaneAt(i, j, size).depth));
        glTextureSubImage2D(graph.inputs[0]->m_Value.m_uiID, 0, 0, 0, size.width, size.height, GL_DEPTH_COMPONENT,
                            GL_FLOAT, depths.data());
        const float n = static_cast<float>(DepthNear);
        const float aspect = static_cast<float>(size.Aspect());
        graph.matrix->m_Value = Frustum(-aspect * n, aspect * n, -n, n, n, static_cast<float>(DepthFar));
        glViewport(0, 0, size.width, size.height);
        return graph;
    }
};

TEST_F(DepthReconstructionGLTest, TheFrustumValuesReachUniformLocationsZeroToTwo)
{
    const float n = 0.5f;
    const float f = 50.0f;
    const struct
    {
        const char* name;
        Ulvo::Matrix44f matrix;
        float x, y;
    } matrices[] = {
        {"90 degrees at aspect 1", Perspective90(n, f), -1.0f, 1.0f},
        // m8 = 0.3 and m9 = -0.2: the off-centre terms are not read.
        {"off-centre", Frustum(-0.7f * n, 1.3f * n, -1.2f * n, 0.8f * n, n, f), -1.0f, 1.0f},
        {"twice as wide as high", Frustum(-2.0f * n, 2.0f * n, -n, n, n, f), -2.0f, 1.0f},
    };
    for (const char* type : {"OpenGL.Texture.DepthToViewSpacePosition", "OpenGL.Texture.LinearizeDepth",
                             "OpenGL.Texture.DepthToNormal"})
        for (const auto& m : matrices)
        {
            SCOPED_TRACE(std::string(type) + ", " + m.name);
            m_pBlueprint = NewBlueprint();
            const std::set<GLuint> before = LivingNames(glIsProgram);
            const PassCase c = PassCaseOf(type);
            const PassGraph graph = Build(c);
            const std::set<GLuint> programs = Added(before, LivingNames(glIsProgram));
            ASSERT_EQ(1u, programs.size());
            Feed(graph, c);
            graph.matrix->m_Value = m.matrix;
            Run();
            ASSERT_TRUE(HandedOnTheTarget(graph));

            GLfloat slopes[2] = {};
            GLfloat near = 0.0f;
            GLfloat far = 0.0f;
            glGetUniformfv(*programs.begin(), 0, slopes);
            glGetUniformfv(*programs.begin(), 1, &near);
            glGetUniformfv(*programs.begin(), 2, &far);
            EXPECT_NEAR(m.x, slopes[0], 1e-6f);
            EXPECT_NEAR(m.y, slopes[1], 1e-6f);
            EXPECT_NEAR(n, near, 1e-6f);
            EXPECT_NEAR(f, far, 1e-4f);
        }
}

// On a square, a wide and a tall target, so that a size taken from the wrong side shows.
TEST_F(DepthReconstructionGLTest, APlanesDepthsGiveItsPositionsDistancesAndNormal)
{
    const struct
    {
        const char* type;
        double tolerance;
        std::function<std::array<double, 4>(const PlaneTexel&)> expected;
    } cases[] = {
        // Depth in float resolves the distance to about 6e-8 L^2 (L up to 9 here); the shader's own
        // arithmetic adds a few float steps.
        {"OpenGL.Texture.DepthToViewSpacePosition", 2e-4,
         [](const PlaneTexel& texel) {
             const Vec3d p = texel.position;
             return std::array<double, 4>{p[0], p[1], p[2], 1.0};
         }},
        {"OpenGL.Texture.LinearizeDepth", 2e-4,
         [](const PlaneTexel& texel) {
             return std::array<double, 4>{texel.distance, std::sqrt(Dot(texel.position, texel.position)),
                                          (texel.distance - DepthNear) / (DepthFar - DepthNear), 1.0};
         }},
        // The normal comes from differences of neighbouring positions, each off by the above.
        {"OpenGL.Texture.DepthToNormal", 2e-3,
         [](const PlaneTexel&) {
             return std::array<double, 4>{PlaneNormal[0] * 0.5 + 0.5, PlaneNormal[1] * 0.5 + 0.5,
                                          PlaneNormal[2] * 0.5 + 0.5, 1.0};
         }},
    };
    const TargetSize sizes[] = {{DepthSize, DepthSize}, {DepthSize, DepthSize / 2}, {DepthSize / 2, DepthSize}};
    for (const auto& c : cases)
        for (const TargetSize& size : sizes)
        {
            SCOPED_TRACE(std::string(c.type) + " on " + std::to_string(size.width) + " by " + std::to_string(size.height));
            m_pBlueprint = NewBlueprint();
            const PassGraph graph = BuildOnThePlane(PassCaseOf(c.type), size);
            Run();
            ASSERT_TRUE(HandedOnTheTarget(graph));
            const std::vector<float> texels = ReadTexture2D(graph.target->m_Value.m_uiID);
            int wrong = 0;
            for (int j = 0; j < size.height; ++j)
                for (int i = 0; i < size.width; ++i)
                {
                    const std::array<double, 4> expected = c.expected(PlaneAt(i, j, size));
                    for (size_t channel = 0; channel < 4; ++channel)
                    {
                        const float actual = texels[static_cast<size_t>((j * size.width + i) * 4) + channel];
                        if (std::fabs(actual - expected[channel]) > c.tolerance && ++wrong <= 5)
                            ADD_FAILURE() << "texel (" << i << ", " << j << ") channel " << channel << ": " << actual
                                          << ", expected " << expected[channel];
                    }
                }
            EXPECT_EQ(0, wrong);
        }
}

TEST_F(DepthReconstructionGLTest, TheComputePassesCoverTheTargetInSixteenBySixteenTiles)
{
    for (const char* type : {"OpenGL.Texture.DepthToViewSpacePosition", "OpenGL.Texture.LinearizeDepth"})
    {
        SCOPED_TRACE(type);
        m_pBlueprint = NewBlueprint();
        const PassCase c = PassCaseOf(type);
        const PassGraph graph = Build(c);
        Feed(graph, c, 100, 37);
        const GLuint64 invocations = ComputeInvocationsOf([this] { Run(); });
        EXPECT_EQ(GLuint64{7 * 3 * 16 * 16}, invocations);
        EXPECT_TRUE(HandedOnTheTarget(graph));
    }
}

TEST_F(DepthReconstructionGLTest, TheNormalPassDrawsIntoAttachmentZeroAndLeavesDepthTestingOn)
{
    const PassCase c = PassCaseOf("OpenGL.Texture.DepthToNormal");
    const std::set<GLuint> before = LivingNames(glIsFramebuffer);
    const PassGraph graph = Build(c);
    Feed(graph, c);
    glDisable(GL_DEPTH_TEST);
    Run();
    ASSERT_TRUE(HandedOnTheTarget(graph));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound);

    const std::set<GLuint> frameBuffers = Added(before, LivingNames(glIsFramebuffer));
    ASSERT_EQ(1u, frameBuffers.size());
    const GLuint frameBuffer = *frameBuffers.begin();
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    GLint first = -1;
    GLint second = -1;
    glGetIntegerv(GL_DRAW_BUFFER0, &first);
    glGetIntegerv(GL_DRAW_BUFFER1, &second);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(GL_COLOR_ATTACHMENT0, first) << "the target, last in the list";
    EXPECT_EQ(GL_NONE, second);
    GLint attached = 0;
    glGetNamedFramebufferAttachmentParameteriv(frameBuffer, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                               &attached);
    EXPECT_EQ(static_cast<GLint>(graph.target->m_Value.m_uiID), attached);
}
} // namespace

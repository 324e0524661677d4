// Screen-space ambient occlusion on the real driver: a flat surface keeps its colour and a crease
// darkens, bypass, the uniforms and sampler, stored sample counts, an unrenderable colour
// texture; the compute variant's ports and output; blueprint round trips and GL objects.
#include "Plugins/Divededav/GLFilterPack/tests/support/GBufferTestSupport.h"
#include "support/ErrorText.h"
#include "support/RecordingInstrumenter.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;

constexpr const char* SSAO = "OpenGL.SSAO";
constexpr const char* SSAO01 = "OpenGL.SSAO_01";
constexpr int Size = 32;

// A 90 degree valley along y: z = |x|, each wall's normal facing the other wall and the camera.
GBufferTexel Crease(int i, int j)
{
    GBufferTexel t = FacingPlane(i, j, Size);
    const double x = t.position[0];
    t.position[2] = std::fabs(x);
    const double n = 1.0 / std::sqrt(2.0);
    t.normal = x < 0 ? Vec3d{n, 0.0, n} : Vec3d{-n, 0.0, n};
    return t;
}

// A G-buffer that gives every term of the kernels work: the crease in the lower half; in the upper
// half a plane facing the camera whose right half stands 1.5 nearer (beside the left half on the
// screen, but farther than the maximum distance the test sets); and the top rows without geometry,
// whose positions lie 0.5 in front of the plane below them, so that counting them would occlude.
GBufferTexel Relief(int i, int j)
{
    if (j < Size / 2)
        return Crease(i, j);
    GBufferTexel t = FacingPlane(i, j, Size);
    if (t.position[0] > 0.0)
        t.position[2] = 1.5;
    if (j >= Size - 4)
    {
        t.position[2] += 0.5;
        t.position[3] = 0.0;
    }
    return t;
}

// What a shader's occlusion sum can be on the CPU: a sample that lands within 1e-3 texels of a
// texel border, or whose distance lies within 1e-4 of the maximum, may go either way in float.
struct Span
{
    double low = 0.0;
    double high = 0.0;
};

// How much Q occludes P with unit normal n: max(dot(n, normalize(Q - P)), 0) when Q holds
// geometry and lies at a distance above 1e-6 and below the maximum; the span of both answers where
// the distance is too close to the maximum to tell.
Span OcclusionBy(const GBufferTexel& q, const Vec4d& p, const Vec3d& n, double maxDistance)
{
    if (q.position[3] == 0.0)
        return {};
    const Vec3d d = {q.position[0] - p[0], q.position[1] - p[1], q.position[2] - p[2]};
    const double distance = std::sqrt(Dot(d, d));
    if (distance <= 1e-6 || distance > maxDistance + 1e-4)
        return {};
    const double value = std::max(Dot(n, d) / distance, 0.0);
    return distance < maxDistance - 1e-4 ? Span{value, value} : Span{0.0, value};
}

// The texels that nearest sampling with edge clamping may read at coordinate u.
std::vector<int> NearestTexels(double u, int size)
{
    const double t = u * size;
    const int k = int(std::floor(t));
    std::set<int> texels = {k};
    if (t - k < 1e-3)
        texels.insert(k - 1);
    if (t - k > 1.0 - 1e-3)
        texels.insert(k + 1);
    std::set<int> clamped;
    for (int texel : texels)
        clamped.insert(std::min(std::max(texel, 0), size - 1));
    return std::vector<int>(clamped.begin(), clamped.end());
}

// The factor "SSAO.frag" gives texel (i, j), computed here with the same spiral of samples:
// sample s at the golden angle s * 2.39996323, screen radius (s + 1) / n of the pixel's radius
// clamp(0.5 dMax / (depth tan(fov / 2)) * 0.5 height, 1, 32) texels, depth the view depth of the
// texel under a view translating by (0, 0, -5); 1 minus the mean occlusion.
Span SSAOFactor(const GBuffer& buffer, int i, int j, double maxDistance, int samples, double tanHalfFov)
{
    const GBufferTexel& t = buffer.At(i, j);
    const double normalLength = std::sqrt(Dot(t.normal, t.normal));
    if (t.position[3] == 0.0 || normalLength == 0.0)
        return {1.0, 1.0};
    const Vec3d n = {t.normal[0] / normalLength, t.normal[1] / normalLength, t.normal[2] / normalLength};
    const double size = buffer.size;
    const double depth = std::max(5.0 - t.position[2], 1e-3);
    const double radius = std::min(std::max(0.5 * maxDistance / (depth * tanHalfFov) * 0.5 * size, 1.0), 32.0);
    Span sum;
    for (int s = 0; s < samples; ++s)
    {
        const double angle = double(float(s) * 2.39996323f);
        const double r = radius * (s + 1) / samples;
        const double u = (i + 0.5) / size + r * std::cos(angle) / size;
        const double v = (j + 0.5) / size + r * std::sin(angle) / size;
        double low = 2.0, high = -1.0;
        for (int y : NearestTexels(v, buffer.size))
            for (int x : NearestTexels(u, buffer.size))
            {
                const Span one = OcclusionBy(buffer.At(x, y), t.position, n, maxDistance);
                low = std::min(low, one.low);
                high = std::max(high, one.high);
            }
        sum.low += low;
        sum.high += high;
    }
    return {1.0 - sum.high / samples, 1.0 - sum.low / samples};
}

// The factor "SSAO_01.comp" gives texel (i, j): the eight neighbours two texels away (none outside
// the buffer), 1 minus the mean occlusion, without a distance limit.
double SSAO01Factor(const GBuffer& buffer, int i, int j)
{
    const GBufferTexel& t = buffer.At(i, j);
    const double normalLength = std::sqrt(Dot(t.normal, t.normal));
    if (t.position[3] == 0.0 || normalLength == 0.0)
        return 1.0;
    const Vec3d n = {t.normal[0] / normalLength, t.normal[1] / normalLength, t.normal[2] / normalLength};
    double occlusion = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            const int qi = i + 2 * x, qj = j + 2 * y;
            if ((x == 0 && y == 0) || qi < 0 || qj < 0 || qi >= buffer.size || qj >= buffer.size)
                continue;
            occlusion += OcclusionBy(buffer.At(qi, qj), t.position, n, 1e30).low;
        }
    return 1.0 - occlusion / 8.0;
}

class AmbientOcclusionGLTest : public GLFilterPackGLTest
{
protected:
    template <typename S>
    std::shared_ptr<S> Source(const std::string& type, const std::string& input)
    {
        std::shared_ptr<S> source = Add<S>(type);
        Connect(*source, "Out", *m_pFilter, input);
        return source;
    }

    // "OpenGL.SSAO" on a G-buffer of the layout, seen through a view translating by (0, 0, -5);
    // "Color" is the G-buffer's colour texture, or a texture of its own when given.
    void Build(const GBufferLayout& layout, GLuint color = 0)
    {
        m_Before = {LivingNames(glIsProgram), LivingNames(glIsBuffer), LivingNames(glIsSampler)};
        m_pFilter = Add(SSAO);
        m_Made = {LivingNames(glIsProgram), LivingNames(glIsBuffer), LivingNames(glIsSampler)};
        m_GBuffer = MakeGBuffer(Size, layout);
        for (GLuint texture : {m_GBuffer.position, m_GBuffer.normal, m_GBuffer.color})
            Keep(texture);
        m_pView = Source<MatrixSource>("Test.Source.Matrix44f", "View Matrix");
        m_pView->m_Value = Translation(0.0f, 0.0f, -5.0f);
        // Connected (the input is required) but without a value: the 45 degree default applies.
        m_pFov = Source<FloatSource>("Test.Source.Float", "Field of View");
        m_pFov->m_pHandOn = nullptr;
        m_pColor = Source<TextureSource2D>("Test.Source.Texture2D", "Color");
        m_pColor->m_Value.m_uiID = color ? color : m_GBuffer.color;
        Source<TextureSource2D>("Test.Source.Texture2D", "Normal")->m_Value.m_uiID = m_GBuffer.normal;
        Source<TextureSource2D>("Test.Source.Texture2D", "WorldSpace")->m_Value.m_uiID = m_GBuffer.position;
        m_pProbe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*m_pFilter, "Color Out", *m_pProbe, "In");
    }

    // The colour after the run divided by the G-buffer's colour, per texel (red channel).
    std::vector<double> Factors() const
    {
        const std::vector<float> after = ReadTexture2D(m_GBuffer.color);
        std::vector<double> factors;
        for (int k = 0; k < Size * Size; ++k)
            factors.push_back(after[size_t(4 * k)] / m_GBuffer.texels[size_t(k)].color[0]);
        return factors;
    }

    // The colour texture holds the G-buffer's colours, within tolerance, in every column for which
    // the predicate holds.
    void ExpectColourKept(const std::function<bool(int)>& column) const
    {
        const std::vector<float> after = ReadTexture2D(m_GBuffer.color);
        int wrong = 0;
        for (int j = 0; j < Size; ++j)
            for (int i = 0; i < Size; ++i)
                for (size_t c = 0; c < 4 && column(i); ++c)
                    if (std::fabs(after[size_t(4 * (j * Size + i)) + c] - m_GBuffer.At(i, j).color[c]) > 2.0 / 255.0 &&
                        ++wrong < 5)
                        ADD_FAILURE() << "texel " << i << ", " << j << " channel " << c << ": "
                                      << after[size_t(4 * (j * Size + i)) + c] << " instead of "
                                      << m_GBuffer.At(i, j).color[c];
        EXPECT_EQ(0, wrong);
    }

    // Whether the last run handed the very "Color" object on, valid.
    bool HandedOn() const
    {
        return !m_pProbe->m_vSeen.empty() && m_pProbe->m_vSeen.back().m_pData == &m_pColor->m_Value &&
               m_pProbe->m_vSeen.back().m_bValid;
    }

    static float UniformOfProgramInUse(GLint location)
    {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        float value = 0.0f;
        glGetUniformfv(GLuint(program), location, &value);
        return value;
    }

    std::shared_ptr<Filter> m_pFilter;
    GBuffer m_GBuffer;
    std::shared_ptr<MatrixSource> m_pView;
    std::shared_ptr<FloatSource> m_pFov;
    std::shared_ptr<TextureSource2D> m_pColor;
    std::shared_ptr<TextureProbe2D> m_pProbe;
    std::vector<std::set<GLuint>> m_Before; // programs, buffers, samplers before the filter was made
    std::vector<std::set<GLuint>> m_Made; // and after
};

TEST_F(AmbientOcclusionGLTest, AFacingPlaneKeepsItsColourAndACreaseDarkens)
{
    Build([](int i, int j) { return FacingPlane(i, j, Size); });
    Run();
    Run();
    ExpectColourKept([](int) { return true; });
    EXPECT_TRUE(HandedOn());

    m_pBlueprint = NewBlueprint();
    Build(Crease);
    Run();
    EXPECT_TRUE(HandedOn());
    const std::vector<double> factors = Factors();
    for (int j = 0; j < Size; ++j)
        for (int i : {Size / 2 - 1, Size / 2})
            EXPECT_LT(factors[size_t(j * Size + i)], 0.9) << "texel " << i << ", " << j;
    // Far from the crease much less occludes.
    for (int j = 0; j < Size; ++j)
        EXPECT_GT(factors[size_t(j * Size)], factors[size_t(j * Size + Size / 2)] + 0.1) << "row " << j;
    EXPECT_TRUE(SaveTexturePng(m_GBuffer.color, "AmbientOcclusionCrease"));
}

// Every texel's colour is the G-buffer's colour times the factor computed here with the same
// samples, within the RGBA8 rounding (1.5 / 255) of the product.
TEST_F(AmbientOcclusionGLTest, TheOcclusionOfEveryTexelIsTheKernelsOnTheCPU)
{
    Build(Relief);
    const double maxDistance = 1.0;
    const int samples = 16;
    UlvoTest::RecordingInstrumenter pane;
    m_pFilter->Instrument(pane);
    pane.Set("Max occlusion distance", float(maxDistance));
    pane.Set("Number of samples", samples);
    Run();
    const double tanHalfFov = double(float(std::tan(double(float(M_PI / 8.0)))));
    const std::vector<float> after = ReadTexture2D(m_GBuffer.color);
    int darkened = 0, wrong = 0;
    for (int j = 0; j < Size; ++j)
        for (int i = 0; i < Size; ++i)
        {
            const Span factor = SSAOFactor(m_GBuffer, i, j, maxDistance, samples, tanHalfFov);
            const double colour = m_GBuffer.At(i, j).color[0];
            const double red = after[size_t(4 * (j * Size + i))];
            if (red < factor.low * colour - 1.5 / 255.0 || red > factor.high * colour + 1.5 / 255.0)
                if (++wrong <= 5)
                    ADD_FAILURE() << "texel " << i << ", " << j << ": " << red / colour << " instead of "
                                  << factor.low << " .. " << factor.high;
            darkened += factor.high < 0.9;
        }
    EXPECT_EQ(0, wrong);
    EXPECT_LT(40, darkened);
}

TEST_F(AmbientOcclusionGLTest, BypassLeavesTheTextureAndStillHandsItOn)
{
    Build(Crease);
    UlvoTest::RecordingInstrumenter pane;
    m_pFilter->Instrument(pane);
    pane.Set("Bypass", true);
    Run();
    Run();
    ExpectColourKept([](int) { return true; });
    EXPECT_TRUE(HandedOn());
}

TEST_F(AmbientOcclusionGLTest, UniformsViewportAndSamplerFollowTheInputs)
{
    // "Color" smaller than the G-buffer: the viewport follows it.
    Build(Crease, Keep(MakeTexture2D(GL_RGBA8, 24, 20)));
    Run();
    EXPECT_FLOAT_EQ(float(std::tan(0.39269909262657166)), UniformOfProgramInUse(2));
    EXPECT_NEAR(0.41421357f, UniformOfProgramInUse(2), 1e-7f);
    EXPECT_EQ(3.5f, UniformOfProgramInUse(0));
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    GLint samples = 0;
    glGetUniformiv(GLuint(program), 1, &samples);
    EXPECT_EQ(64, samples);
    float view[16] = {};
    glGetUniformfv(GLuint(program), 3, view);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(m_pView->m_Value[k], view[k]) << k;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::vector<GLint>{0, 0, 24, 20}), std::vector<GLint>(viewport, viewport + 4));

    m_pFov->m_Value = 90.0f;
    m_pFov->m_pHandOn = &m_pFov->m_Value;
    Run();
    EXPECT_NEAR(1.0f, UniformOfProgramInUse(2), 1e-6f);

    const std::set<GLuint> samplers = Added(m_Before[2], m_Made[2]);
    ASSERT_EQ(1u, samplers.size());
    const GLuint sampler = *samplers.begin();
    const struct
    {
        GLenum parameter;
        GLint value;
    } parameters[] = {{GL_TEXTURE_MIN_FILTER, GL_NEAREST},
                      {GL_TEXTURE_MAG_FILTER, GL_NEAREST},
                      {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                      {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}};
    for (const auto& p : parameters)
    {
        GLint value = 0;
        glGetSamplerParameteriv(sampler, p.parameter, &value);
        EXPECT_EQ(p.value, value) << p.parameter;
    }
}

TEST_F(AmbientOcclusionGLTest, ThePaneAndStoredSampleCountsStayWithinOneToSixtyFour)
{
    Build(Crease);
    UlvoTest::RecordingInstrumenter pane;
    m_pFilter->Instrument(pane);
    EXPECT_EQ((std::vector<std::string>{"Main Device", "Main Context", "Reset", "", "Bypass", "Max occlusion distance",
                                        "Number of samples"}),
              pane.Labels());
    bool info = false;
    for (const UlvoTest::InstrumentRow& row : pane.Rows())
        info = info || (row.m_sKind == "AddInfoText" && row.m_sText == "This is an implementation of SSAO.");
    EXPECT_TRUE(info);
    const UlvoTest::InstrumentRow& samples = pane.Row("Number of samples");
    EXPECT_EQ(1.0, samples.m_dMinimum);
    EXPECT_EQ(64.0, samples.m_dMaximum);
    EXPECT_EQ(1.0, samples.m_dStep);
    pane.Set("Max occlusion distance", 2.0f);

    const struct
    {
        const char* stored;
        int loaded;
    } counts[] = {{"1000000000", 64}, {"65", 64}, {"17", 17}, {"0", 1}, {"-5", 1}};
    for (const auto& count : counts)
    {
        SCOPED_TRACE(count.stored);
        TiXmlDocument document;
        SaveAndLoad(document, [&](TiXmlDocument& file) {
            TiXmlElement* element = SavedUserData(file, SSAO).FirstChildElement("iNumSamples");
            ASSERT_NE(nullptr, element);
            element->SetAttribute("value", count.stored);
        });
        m_pFilter = FilterOfType(SSAO);
        UlvoTest::RecordingInstrumenter loaded;
        m_pFilter->Instrument(loaded);
        EXPECT_EQ(count.loaded, loaded.Bound<int>("Number of samples"));
        EXPECT_EQ(2.0f, loaded.Bound<float>("Max occlusion distance"));
    }
}

TEST_F(AmbientOcclusionGLTest, AColourTextureThatCannotBeRenderedToThrowsAndLeavesNothingBound)
{
    const struct
    {
        const char* name;
        GLenum format; // 0: a texture without an image
    } textures[] = {{"depth format", GL_DEPTH_COMPONENT32F}, {"no image", 0}};
    for (const auto& texture : textures)
    {
        SCOPED_TRACE(texture.name);
        m_pBlueprint = NewBlueprint();
        GLuint color = 0;
        if (texture.format)
            color = MakeTexture2D(texture.format, Size, Size);
        else
        {
            glGenTextures(1, &color);
            glBindTexture(GL_TEXTURE_2D, color);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        Build(Crease, Keep(color));
        EXPECT_EQ("OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )",
                  UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
        GLint frameBuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
        EXPECT_EQ(0, frameBuffer);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        for (GLuint name : LivingNames(glIsFramebuffer))
        {
            GLint attached = -1;
            glGetNamedFramebufferAttachmentParameteriv(name, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                       &attached);
            EXPECT_EQ(0, attached);
        }
        EXPECT_TRUE(m_pProbe->m_vSeen.empty() || m_pProbe->m_vSeen.back().m_pData == nullptr);
    }
}

TEST_F(AmbientOcclusionGLTest, SurvivesASaveLoadAndRunAndLeavesNoGLObjectsAfterResetAndItsEnd)
{
    Build(Crease);
    const std::set<GLuint> frameBuffersBefore = LivingNames(glIsFramebuffer);
    Run();
    const std::vector<double> expected = Factors();
    const std::set<GLuint> frameBuffers = Added(frameBuffersBefore, LivingNames(glIsFramebuffer));
    // A second G-buffer colour, for the run after loading.
    const GBuffer again = MakeGBuffer(Size, Crease);
    Keep(again.color);
    Keep(again.position);
    Keep(again.normal);

    TiXmlDocument document;
    m_pFilter.reset();
    m_pView.reset();
    m_pFov.reset();
    m_pColor.reset();
    m_pProbe.reset();
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "hFOVIn", "hViewMatIn", "hColorIn",
                                        "hPositionIn", "hNormalIn", "hColorOut", "bBypass", "fDMax", "iNumSamples"}),
              SavedKeys(document, SSAO));
    m_pFilter = FilterOfType(SSAO);
    Neighbour<MatrixSource>(*m_pFilter, "View Matrix")->m_Value = Translation(0.0f, 0.0f, -5.0f);
    Neighbour<FloatSource>(*m_pFilter, "Field of View")->m_pHandOn = nullptr;
    m_pColor = Neighbour<TextureSource2D>(*m_pFilter, "Color");
    m_pColor->m_Value.m_uiID = again.color;
    Neighbour<TextureSource2D>(*m_pFilter, "Normal")->m_Value.m_uiID = again.normal;
    Neighbour<TextureSource2D>(*m_pFilter, "WorldSpace")->m_Value.m_uiID = again.position;
    Run();
    const std::vector<float> after = ReadTexture2D(again.color);
    for (int k = 0; k < Size * Size; ++k)
        EXPECT_NEAR(expected[size_t(k)] * again.texels[size_t(k)].color[0], after[size_t(4 * k)], 2.0 / 255.0) << k;

    UlvoTest::RecordingInstrumenter pane;
    m_pFilter->Instrument(pane);
    const std::vector<std::set<GLuint>> made = {LivingNames(glIsProgram), LivingNames(glIsBuffer),
                                                LivingNames(glIsSampler), LivingNames(glIsFramebuffer)};
    GLint inUse = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    pane.Press("Reset");
    // The run leaves its program in use, so deleting it only flags it until another is used.
    GLint flagged = GL_FALSE;
    glGetProgramiv(GLuint(inUse), GL_DELETE_STATUS, &flagged);
    EXPECT_EQ(GL_TRUE, flagged);
    glUseProgram(0);
    // "Reset" makes the objects anew (the driver may hand out the same names): none more.
    EXPECT_EQ(Added(m_Before[0], made[0]).size(), Added(m_Before[0], LivingNames(glIsProgram)).size());
    EXPECT_EQ(Added(m_Before[1], made[1]).size(), Added(m_Before[1], LivingNames(glIsBuffer)).size());
    EXPECT_EQ(Added(m_Before[2], made[2]).size(), Added(m_Before[2], LivingNames(glIsSampler)).size());
    m_pFilter.reset();
    m_pColor.reset();
    m_pBlueprint = NewBlueprint();
    EXPECT_EQ(m_Before[0], LivingNames(glIsProgram));
    EXPECT_EQ(m_Before[1], LivingNames(glIsBuffer));
    EXPECT_EQ(m_Before[2], LivingNames(glIsSampler));
    for (GLuint name : frameBuffers)
        EXPECT_FALSE(glIsFramebuffer(name));
}

TEST_F(AmbientOcclusionGLTest, TheComputeVariantsOcclusionOfEveryTexelIsTheKernelsOnTheCPU)
{
    m_GBuffer = MakeGBuffer(Size, Relief);
    for (GLuint texture : {m_GBuffer.position, m_GBuffer.normal, m_GBuffer.color})
        Keep(texture);
    m_pFilter = Add(SSAO01);
    Source<TextureSource2D>("Test.Source.Texture2D", "Normal")->m_Value.m_uiID = m_GBuffer.normal;
    Source<TextureSource2D>("Test.Source.Texture2D", "WorldSpace")->m_Value.m_uiID = m_GBuffer.position;
    const GLuint target = Keep(MakeTexture2D(GL_RGBA32F, Size, Size));
    Source<TextureSource2D>("Test.Source.Texture2D", "Target Texture")->m_Value.m_uiID = target;
    Run();
    const std::vector<float> factors = ReadTexture2D(target);
    int darkened = 0;
    for (int j = 0; j < Size; ++j)
        for (int i = 0; i < Size; ++i)
        {
            const double expected = SSAO01Factor(m_GBuffer, i, j);
            ASSERT_NEAR(expected, factors[size_t(4 * (j * Size + i))], 1e-5) << "texel " << i << ", " << j;
            ASSERT_EQ(1.0f, factors[size_t(4 * (j * Size + i)) + 3]) << "texel " << i << ", " << j;
            darkened += expected < 0.9;
        }
    EXPECT_LT(50, darkened);
}

TEST_F(AmbientOcclusionGLTest, TheComputeVariantTakesItsShadersPortsAndHandsOnItsTarget)
{
    const std::vector<std::set<GLuint>> before = {LivingNames(glIsProgram), LivingNames(glIsSampler)};
    m_pFilter = Add(SSAO01);
    // "Target Texture" and "Ambient Occlusion", then the samplers "SSAO_01.comp" annotates, in its order.
    EXPECT_EQ((std::vector<std::string>{"Target Texture", "Ambient Occlusion", "WorldSpace", "Normal"}),
              PortNames(*m_pFilter));
    for (const auto& layout : std::vector<GBufferLayout>{[](int i, int j) { return FacingPlane(i, j, Size); }, Crease})
    {
        m_GBuffer = MakeGBuffer(Size, layout);
        for (GLuint texture : {m_GBuffer.position, m_GBuffer.normal, m_GBuffer.color})
            Keep(texture);
        m_pBlueprint = NewBlueprint();
        m_pFilter = Add(SSAO01);
        Source<TextureSource2D>("Test.Source.Texture2D", "Normal")->m_Value.m_uiID = m_GBuffer.normal;
        Source<TextureSource2D>("Test.Source.Texture2D", "WorldSpace")->m_Value.m_uiID = m_GBuffer.position;
        auto target = Source<TextureSource2D>("Test.Source.Texture2D", "Target Texture");
        target->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA16F, Size, Size));
        m_pProbe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*m_pFilter, "Ambient Occlusion", *m_pProbe, "In");
        Run();
        Run();
        ASSERT_EQ(2u, m_pProbe->m_vSeen.size());
        EXPECT_EQ(&target->m_Value, m_pProbe->m_vSeen[1].m_pData);
        EXPECT_TRUE(m_pProbe->m_vSeen[1].m_bValid);
        const std::vector<float> factors = ReadTexture2D(target->m_Value.m_uiID);
        for (int j = 0; j < Size; ++j)
        {
            const bool flat = m_GBuffer.At(0, j).normal[0] == 0.0;
            EXPECT_EQ(1.0f, factors[size_t(4 * (j * Size))]) << "row " << j;
            if (flat)
                EXPECT_EQ(1.0f, factors[size_t(4 * (j * Size + Size / 2))]) << "row " << j;
            else
                EXPECT_LT(factors[size_t(4 * (j * Size + Size / 2))], 0.9f) << "row " << j;
        }

        TiXmlDocument document;
        m_pFilter.reset();
        m_pProbe.reset();
        target.reset();
        SaveAndLoad(document);
        EXPECT_EQ((std::vector<std::string>{"ShaderHelper", "hTargetTexture", "hTextureOut"}),
                  SavedKeys(document, SSAO01));
        m_pFilter = FilterOfType(SSAO01);
        Neighbour<TextureSource2D>(*m_pFilter, "Target Texture")->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, Size, Size));
        Neighbour<TextureSource2D>(*m_pFilter, "Normal")->m_Value.m_uiID = m_GBuffer.normal;
        Neighbour<TextureSource2D>(*m_pFilter, "WorldSpace")->m_Value.m_uiID = m_GBuffer.position;
        Run();
        const GLuint loadedTarget = Neighbour<TextureSource2D>(*m_pFilter, "Target Texture")->m_Value.m_uiID;
        const std::vector<float> again = ReadTexture2D(loadedTarget);
        for (size_t k = 0; k < again.size(); ++k)
            ASSERT_NEAR(factors[k], again[k], 2.0 / 255.0) << k;
    }
    UlvoTest::RecordingInstrumenter pane;
    m_pFilter->Instrument(pane);
    EXPECT_EQ((std::vector<std::string>{"Main Device", "Main Context", "Reset"}), pane.Labels());
    pane.Press("Reset");
    EXPECT_EQ(1u, Added(before[0], LivingNames(glIsProgram)).size());
    m_pFilter.reset();
    m_pBlueprint = NewBlueprint();
    EXPECT_EQ(before[0], LivingNames(glIsProgram));
    EXPECT_EQ(before[1], LivingNames(glIsSampler));
}
} // namespace

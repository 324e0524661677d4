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
    std::vector<std::set<GLuint>> m_Made;   // and after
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

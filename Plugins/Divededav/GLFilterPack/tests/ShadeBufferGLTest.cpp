// Buffer shading on the real driver: the lit pixels of a synthetic G-buffer against the CPU, on
// byte and float targets; the shininess and camera uniforms; when the light is set; the work
// groups; blueprint round trip and GL objects.
#include "GLRenderDevice/FilterKit/ComputeDispatch.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GBufferTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;

// Each test builds a small graph in which test sources feed the filter's inputs and a probe
// receives its "Shaded" output, runs it and reads the target texture back. Expected values are
// recomputed on the CPU from the same G-buffer texels and the light source's current value. Build
// has to come first, because the other helpers use the filter, sources and target it stores in the
// fixture. Changes to the light, to further inputs or to what a source delivers go between Build
// and Run. Tests that loop over cases take a new blueprint before each Build.
constexpr const char* ShadeBuffer = "OpenGL.ShadeBuffer";
constexpr int Size = 32;

// The value of a point or spot light at the texel, computed here: L and d towards the light's
// position, f = 1 / (a.x + a.y d + a.z d^2) (1 when that sum is not positive), 0 for a spot light
// outside its cone of full angle m_fSpotCutoff around m_vSpotDirection; then f times the
// directional Lambert plus Phong value along L. Texels within 1e-4 of the cone's edge, which
// float may put on either side, are reported as undecided.
Vec4d PointOrSpot(const GBufferTexel& t, const Ulvo::GFX::LightSource& light, double shininess, bool& undecided)
{
    const Vec3d toLight = {light.m_vPosition[0] - t.position[0], light.m_vPosition[1] - t.position[1],
                           light.m_vPosition[2] - t.position[2]};
    const double d = std::sqrt(Dot(toLight, toLight));
    const Vec3d l = Normalized(toLight);
    // With attenuation (0, 0, 0) the sum is 0 and f becomes 1, which the "point, no attenuation"
    // case relies on. With (1, 0.1, 0) at d = 2 the sum is 1.2 and f about 0.83.
    const double sum = light.m_vAttenuation[0] + light.m_vAttenuation[1] * d + light.m_vAttenuation[2] * d * d;
    double f = sum > 0.0 ? 1.0 / sum : 1.0;
    undecided = false;
    if (light.m_iLightType == Ulvo::GFX::LightSource::SpotLight)
    {
        const Vec3d axis = Normalized({light.m_vSpotDirection[0], light.m_vSpotDirection[1], light.m_vSpotDirection[2]});
        // l points from the texel to the light while the axis points away from the light, hence
        // the minus sign. For a texel straight below a light with direction (0, 0, -2), l is (0,
        // 0, 1), the axis (0, 0, -1) and the cosine 1.
        const double cosine = -Dot(l, axis);
        // The cutoff is the full angle in degrees, so it is halved: 60 gives cos 30°, about 0.866,
        // and texels with a smaller cosine lie outside the cone.
        const double edge = std::cos(light.m_fSpotCutoff * M_PI / 180.0 / 2.0);
        undecided = std::fabs(cosine - edge) < 1e-4;
        if (cosine < edge)
            f = 0.0;
    }
    // The eye (0, 0, 5) is where Build's view matrix puts the camera. A test that changes the view
    // or adds a world matrix cannot compare with this value.
    Vec4d shaded = LambertPhong(t, l, {light.m_vColor[0], light.m_vColor[1], light.m_vColor[2]}, {0, 0, 5}, shininess);
    // Only the first three channels are attenuated; the fourth stays as LambertPhong returned it,
    // also outside the cone.
    for (size_t c = 0; c < 3; ++c)
        shaded[c] *= f;
    return shaded;
}

class ShadeBufferGLTest : public GLFilterPackGLTest
{
protected:
    // The filter fed with a G-buffer of the layout, a view translating by (0, 0, -5), a
    // directional light and a target of the format; a probe at "Shaded".
    void Build(GLenum targetFormat, int width = Size, int height = Size)
    {
        // The program's name is found by comparing the live programs before and after the filter
        // is added, so nothing else may create a program in between. The filter must create
        // exactly one program when it is added, not at its first run.
        const std::set<GLuint> before = LivePrograms();
        m_pFilter = Add(ShadeBuffer);
        const std::vector<GLuint> made = NewNames(before, LivePrograms());
        ASSERT_EQ(1u, made.size());
        m_uiProgram = made[0];

        // The G-buffer is Size x Size whatever the target's width and height are.
        m_GBuffer = MakeGBuffer(Size, [](int i, int j) { return FacingPlane(i, j, Size); });
        for (GLuint texture : {m_GBuffer.position, m_GBuffer.normal, m_GBuffer.color})
            Keep(texture);
        const char* surfaces[] = {"Position", "Normal", "Color"};
        const GLuint textures[] = {m_GBuffer.position, m_GBuffer.normal, m_GBuffer.color};
        for (int k = 0; k < 3; ++k)
            Source<TextureSource2D>("Test.Source.Texture2D", surfaces[k])->m_Value.m_uiID = textures[k];
        m_pView = Source<MatrixSource>("Test.Source.Matrix44f", "View Matrix");
        m_pView->m_Value = Translation(0.0f, 0.0f, -5.0f);
        m_pLight = Source<LightSourceSource>("Test.Source.LightSource", "Light Source");
        m_pLight->m_Value.m_iLightType = Ulvo::GFX::LightSource::DirectionalLight;
        // For a directional light the position holds the direction towards the light; ExpectShaded
        // passes these same three numbers to LambertPhong as L.
        m_pLight->m_Value.m_vPosition = {{0.3f, -0.4f, 1.0f, 0.0f}};
        m_pLight->m_Value.m_vColor = {{0.9f, 0.8f, 0.7f, 1.0f}};
        m_pTarget = Source<TextureSource2D>("Test.Source.Texture2D", "TargetTexture");
        m_pTarget->m_Value.m_uiID = Keep(MakeTexture2D(targetFormat, width, height));
        m_pProbe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*m_pFilter, "Shaded", *m_pProbe, "In");
    }

    // Adds a source of the given type and connects its "Out" to the named input of m_pFilter,
    // which must therefore exist already. Tests also call it after Build to connect inputs that
    // Build leaves open, such as "Shininess".
    template <typename S>
    std::shared_ptr<S> Source(const std::string& type, const std::string& input)
    {
        std::shared_ptr<S> source = Add<S>(type);
        Connect(*source, "Out", *m_pFilter, input);
        return source;
    }

    // Every target texel against the CPU's value of the light as it is now (clamped to [0, 1] on
    // a byte target), within tolerance.
    void ExpectShaded(bool clamped, double tolerance = 2.0 / 255.0)
    {
        const Ulvo::GFX::LightSource& light = m_pLight->m_Value;
        const std::vector<float> texels = ReadTexture2D(m_pTarget->m_Value.m_uiID);
        int wrong = 0;
        for (int j = 0; j < Size; ++j)
            for (int i = 0; i < Size; ++i)
            {
                // The eye and the shininess are fixed at Build's camera and at 90, the value the
                // filter uses while "Shininess" is unconnected. The light's position is taken as a
                // direction, so this check suits directional lights only.
                Vec4d expected = LambertPhong(m_GBuffer.At(i, j),
                                              {light.m_vPosition[0], light.m_vPosition[1], light.m_vPosition[2]},
                                              {light.m_vColor[0], light.m_vColor[1], light.m_vColor[2]}, {0, 0, 5}, 90.0);
                for (size_t c = 0; c < 4; ++c)
                {
                    // A normalised byte texture can only store values from 0 to 1, so a sum of
                    // diffuse and highlight above 1 reads back as 1.
                    if (clamped)
                        expected[c] = std::min(1.0, std::max(0.0, expected[c]));
                    const double got = texels[size_t(4 * (j * Size + i)) + c];
                    // The count rises only for a channel out of tolerance, since && stops before
                    // ++wrong otherwise. The first four are printed, and all are counted for the
                    // final check.
                    if (std::fabs(got - expected[c]) > tolerance && ++wrong < 5)
                        ADD_FAILURE() << "texel " << i << ", " << j << " channel " << c << ": " << got << " instead of "
                                      << expected[c];
                }
            }
        EXPECT_EQ(0, wrong);
    }

    std::shared_ptr<Filter> m_pFilter;
    GLuint m_uiProgram = 0;
    // Serves both sides of the comparison: its textures feed the filter, and At gives the CPU the
    // same texel values.
    GBuffer m_GBuffer;
    std::shared_ptr<MatrixSource> m_pView;
    std::shared_ptr<LightSourceSource> m_pLight;
    std::shared_ptr<TextureSource2D> m_pTarget;
    std::shared_ptr<TextureProbe2D> m_pProbe;
};

TEST_F(ShadeBufferGLTest, EachPixelIsTheLambertPlusPhongValueOnByteAndFloatTargets)
{
    const struct
    {
        GLenum format;
        bool clamped;
    } targets[] = {{GL_RGBA8, true}, {GL_RGBA16F, false}};
    for (const auto& target : targets)
    {
        SCOPED_TRACE(target.format);
        m_pBlueprint = NewBlueprint();
        Build(target.format);
        Run();
        // Bytes are allowed two steps of 1/255. Half floats just above 1 are about 0.001 apart, so
        // 2e-3 leaves about two steps there.
        ExpectShaded(target.clamped, target.clamped ? 2.0 / 255.0 : 2e-3);
        ASSERT_EQ(1u, m_pProbe->m_vSeen.size());
        // The probe must see the address of the source's own value: the filter hands on the target
        // it received, not a copy.
        EXPECT_EQ(&m_pTarget->m_Value, m_pProbe->m_vSeen[0].m_pData);
        EXPECT_TRUE(m_pProbe->m_vSeen[0].m_bValid);

        float shininess = 0.0f;
        glGetUniformfv(m_uiProgram, 0, &shininess);
        EXPECT_EQ(90.0f, shininess);
        float camera[3] = {};
        glGetUniformfv(m_uiProgram, glGetUniformLocation(m_uiProgram, "CameraPosition"), camera);
        EXPECT_FLOAT_EQ(0.0f, camera[0]);
        EXPECT_FLOAT_EQ(0.0f, camera[1]);
        // The camera is the origin of view space taken back through the view matrix: a translation
        // by (0, 0, -5) puts it at (0, 0, 5).
        EXPECT_FLOAT_EQ(5.0f, camera[2]);
    }
    const std::string picture = "ShadeBuffer";
    // m_pTarget comes from the last Build, so the picture shows the float target.
    EXPECT_TRUE(SaveTexturePng(m_pTarget->m_Value.m_uiID, picture));
}

// Point and spot lights on a float target against the CPU: each texel's attenuation by its own
// distance, and the spot light's cone, outside which the texels stay black.
TEST_F(ShadeBufferGLTest, PointAndSpotLightsAttenuateByDistanceAndTheSpotsConeCutsOff)
{
    using Ulvo::GFX::LightSource;
    // The cutoff and direction of the point lights play no part in the expected value. The spot
    // direction has length 2 on purpose of the comparison: PointOrSpot normalises it, so the
    // shader must not depend on a unit vector.
    const struct
    {
        const char* what;
        std::int32_t type;
        Ulvo::VectorT<float, 4> position;
        Ulvo::VectorT<float, 3> attenuation;
        float cutoff;
        Ulvo::VectorT<float, 3> direction;
    } cases[] = {
        {"point", LightSource::PointLight, {{0.5f, -0.5f, 2.0f, 1.0f}}, {{0.5f, 0.2f, 0.1f}}, 1.0f, {{0, 0, 0}}},
        {"point, no attenuation", LightSource::PointLight, {{-1.0f, 0.5f, 1.5f, 1.0f}}, {{0, 0, 0}}, 1.0f, {{0, 0, 0}}},
        {"spot", LightSource::SpotLight, {{0.25f, 0.0f, 3.0f, 1.0f}}, {{1.0f, 0.1f, 0.0f}}, 60.0f, {{0, 0, -2}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_pBlueprint = NewBlueprint();
        // Full floats allow the tolerance of 1e-4 used below, which half floats could not keep
        // near 1.
        Build(GL_RGBA32F);
        LightSource& light = m_pLight->m_Value;
        light.m_iLightType = c.type;
        light.m_vPosition = c.position;
        light.m_vAttenuation = c.attenuation;
        light.m_fSpotCutoff = c.cutoff;
        light.m_vSpotDirection = c.direction;
        Run();
        const std::vector<float> texels = ReadTexture2D(m_pTarget->m_Value.m_uiID);
        int wrong = 0, lit = 0, dark = 0;
        for (int j = 0; j < Size; ++j)
            for (int i = 0; i < Size; ++i)
            {
                bool undecided = false;
                const Vec4d expected = PointOrSpot(m_GBuffer.At(i, j), light, 90.0, undecided);
                if (undecided)
                    continue;
                for (size_t k = 0; k < 4; ++k)
                {
                    const double got = texels[size_t(4 * (j * Size + i)) + k];
                    if (std::fabs(got - expected[k]) > 1e-4 && ++wrong < 5)
                        ADD_FAILURE() << "texel " << i << ", " << j << " channel " << k << ": " << got
                                      << " instead of " << expected[k];
                }
                // The conditional selects which counter to raise, judged by the red channel.
                // Undecided texels were skipped and count as neither.
                ++(expected[0] > 0.0 ? lit : dark);
            }
        EXPECT_EQ(0, wrong);
        // Guards against a comparison that passes on an all-black picture: more than 100 of the
        // 1024 texels must be lit. The spot light must also leave more than 100 dark, so that its
        // cone really cuts through the plane.
        EXPECT_LT(100, lit);
        if (c.type == LightSource::SpotLight)
        {
            EXPECT_LT(100, dark);
        }
    }
}

TEST_F(ShadeBufferGLTest, AConnectedShininessAndWorldMatrixAreRead)
{
    Build(GL_RGBA16F);
    auto shininess = Source<FloatSource>("Test.Source.Float", "Shininess");
    shininess->m_Value = 12.0f;
    auto world = Source<MatrixSource>("Test.Source.Matrix44f", "World Matrix");
    world->m_Value = Translation(1.0f, 2.0f, 3.0f);
    Run();
    float value = 0.0f;
    glGetUniformfv(m_uiProgram, 0, &value);
    EXPECT_EQ(12.0f, value);
    float camera[3] = {};
    glGetUniformfv(m_uiProgram, glGetUniformLocation(m_uiProgram, "CameraPosition"), camera);
    // World and view translations add up to (1, 2, 3) + (0, 0, -5) = (1, 2, -2), and the camera is
    // at the negative of that, (-1, -2, 2).
    EXPECT_FLOAT_EQ(-1.0f, camera[0]);
    EXPECT_FLOAT_EQ(-2.0f, camera[1]);
    EXPECT_FLOAT_EQ(2.0f, camera[2]);
}

TEST_F(ShadeBufferGLTest, TheLightIsSetWhenItArrivesValidAndInTheFirstRunAfterReset)
{
    Build(GL_RGBA16F);
    Run();
    const std::vector<float> first = ReadTexture2D(m_pTarget->m_Value.m_uiID);

    m_pLight->m_Value.m_vColor = {{0.2f, 0.5f, 1.0f, 1.0f}};
    // An invalid light still arrives with its new colour, but the filter must go on using the one
    // it set in the first run, so the next picture equals the first exactly.
    m_pLight->m_bValid = false;
    Run();
    EXPECT_EQ(first, ReadTexture2D(m_pTarget->m_Value.m_uiID));

    UlvoTest::RecordingInstrumenter pane;
    m_pFilter->Instrument(pane);
    const std::set<GLuint> before = LivePrograms();
    // Uniform values belong to the program, and Reset deletes the program. The next run must
    // therefore set the light again although it is still marked invalid, and the picture takes on
    // the colour ignored before.
    pane.Press("Reset");
    m_uiProgram = 0;
    for (GLuint program : LivePrograms())
        if (!before.count(program) || program == *before.rbegin())
            m_uiProgram = program;
    Run();
    ExpectShaded(false, 2e-3);

    m_pLight->m_Value.m_vColor = {{1.0f, 1.0f, 1.0f, 1.0f}};
    m_pLight->m_bValid = true;
    Run();
    ExpectShaded(false, 2e-3);
}

TEST_F(ShadeBufferGLTest, WorkGroupsCoverTheTargetCompletely)
{
    EXPECT_EQ(120u, Ulvo::OpenGL::TileCount(1920));
    // 1080 / 16 is 67.5, so a partly filled tile counts as a whole one: 68.
    EXPECT_EQ(68u, Ulvo::OpenGL::TileCount(1080));

    Build(GL_RGBA16F, 17, 16);
    const float sentinel[4] = {-7.0f, -7.0f, -7.0f, -7.0f};
    glClearTexImage(m_pTarget->m_Value.m_uiID, 0, GL_RGBA, GL_FLOAT, sentinel);
    // 17 texels need two tiles of 16 across and 16 need one down, so two groups of 16 x 16 give
    // 512 invocations. Rounding down would leave the last column unwritten.
    EXPECT_EQ(2u * 16u * 16u, ComputeInvocationsOf([this] { Run(); }));
    // Half floats hold -7 exactly, so a texel the shader never wrote still compares equal to the
    // sentinel.
    for (float value : ReadTexture2D(m_pTarget->m_Value.m_uiID))
        ASSERT_NE(-7.0f, value);
}

TEST_F(ShadeBufferGLTest, ARequiredInputWithoutDataRunsNothingAndHandsNothingOn)
{
    for (const char* input : {"View Matrix", "Light Source", "TargetTexture", "Color"})
    {
        SCOPED_TRACE(input);
        m_pBlueprint = NewBlueprint();
        Build(GL_RGBA16F);
        if (std::string(input) == "View Matrix")
            m_pView->m_pHandOn = nullptr;
        else if (std::string(input) == "Light Source")
            m_pLight->m_pHandOn = nullptr;
        else if (std::string(input) == "TargetTexture")
            m_pTarget->m_pHandOn = nullptr;
        else
            Neighbour<TextureSource2D>(*m_pFilter, input)->m_pHandOn = nullptr;
        EXPECT_EQ(0u, ComputeInvocationsOf([this] { Run(); }));
        // The probe still runs once, but receives a null pointer instead of the target.
        ASSERT_EQ(1u, m_pProbe->m_vSeen.size());
        EXPECT_EQ(nullptr, m_pProbe->m_vSeen[0].m_pData);
    }
}

TEST_F(ShadeBufferGLTest, SurvivesASaveLoadAndRunAndLeavesNoProgramAfterResetAndItsEnd)
{
    const std::set<GLuint> before = LivePrograms();
    Build(GL_RGBA8);
    // The texture outlives the graph, so its name is kept here and given to the reloaded source;
    // the light is copied for the same reason before its source is released.
    const GLuint target = m_pTarget->m_Value.m_uiID;
    const std::vector<std::string> ports = PortNames(*m_pFilter);
    EXPECT_EQ((std::vector<std::string>{"World Matrix", "View Matrix", "Light Source", "TargetTexture", "Shininess",
                                        "Shaded", "Position", "Normal", "Color"}),
              ports);
    const Ulvo::GFX::LightSource light = m_pLight->m_Value;
    TiXmlDocument document;
    // The fixture's pointers would keep the old filter and sources alive beyond the save and load,
    // and the old filter's program with them.
    m_pFilter.reset();
    m_pView.reset();
    m_pLight.reset();
    m_pTarget.reset();
    m_pProbe.reset();
    SaveAndLoad(document);
    std::vector<std::string> keys = SavedKeys(document, ShadeBuffer);
    EXPECT_EQ((std::vector<std::string>{"hMatWorldIn", "hMatViewMatrixIn", "hTargetTexture", "hInLight", "hTextureOut",
                                        "hShininess"}),
              std::vector<std::string>(keys.end() - 6, keys.end()));
    m_pFilter = FilterOfType(ShadeBuffer);
    EXPECT_EQ(ports, PortNames(*m_pFilter));
    m_pView = Neighbour<MatrixSource>(*m_pFilter, "View Matrix");
    m_pView->m_Value = Translation(0.0f, 0.0f, -5.0f);
    m_pLight = Neighbour<LightSourceSource>(*m_pFilter, "Light Source");
    m_pLight->m_Value = light;
    m_pTarget = Neighbour<TextureSource2D>(*m_pFilter, "TargetTexture");
    m_pTarget->m_Value.m_uiID = target;
    const char* surfaces[] = {"Position", "Normal", "Color"};
    const GLuint textures[] = {m_GBuffer.position, m_GBuffer.normal, m_GBuffer.color};
    for (int k = 0; k < 3; ++k)
        Neighbour<TextureSource2D>(*m_pFilter, surfaces[k])->m_Value.m_uiID = textures[k];
    Run();
    ExpectShaded(true);

    UlvoTest::RecordingInstrumenter pane;
    m_pFilter->Instrument(pane);
    // Taken before Reset, so the difference from the names at the start is what the reloaded
    // filter created, and none of those may still be a program afterwards.
    const std::set<GLuint> made = LivePrograms();
    pane.Press("Reset");
    for (GLuint program : NewNames(before, made))
        EXPECT_FALSE(glIsProgram(program));
    m_pFilter.reset();
    m_pView.reset();
    m_pLight.reset();
    m_pTarget.reset();
    // Both the fixture's pointers and the blueprint hold the graph, so both must go before the
    // live programs can match those from before Build.
    m_pBlueprint = NewBlueprint();
    EXPECT_EQ(before, LivePrograms());
}
} // namespace

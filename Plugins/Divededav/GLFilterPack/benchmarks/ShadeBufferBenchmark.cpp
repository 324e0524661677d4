// A graph run of "OpenGL.ShadeBuffer" on a 256 by 256 G-buffer against a bare dispatch of the same
// program with the same bindings (target: a paired median ratio of at most 1.15). Each iteration
// ends with glFinish; both targets are compared texel by texel before anything is timed. Needs
// an X display:
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/GLFilterPack_ShadeBufferBenchmark
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/FilterKit/SimpleShadingUniforms.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GBufferTestSupport.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
using namespace GLFilterPackTest;

// BareDispatch divides this by 16 in integer arithmetic: 256 / 16 = 16 work groups along x and y.
// A size that is not a multiple of 16 would be rounded down there.
constexpr int Size = 256;

// Both sides in one test fixture that is driven by hand: the constructor and destructor call SetUp
// and TearDown themselves. Graph and bare dispatch read the same G-buffer textures and light but
// write separate targets, so that main can compare them.
class Workloads : public GLFilterPackGLTest
{
public:
    Workloads()
    {
        SetUp();
        m_GBuffer = MakeGBuffer(Size, [](int i, int j) { return FacingPlane(i, j, Size); });
        for (GLuint texture : {m_GBuffer.position, m_GBuffer.normal, m_GBuffer.color})
            Keep(texture);
        auto shade = Add("OpenGL.ShadeBuffer");
        const char* surfaces[] = {"Position", "Normal", "Color"};
        const GLuint textures[] = {m_GBuffer.position, m_GBuffer.normal, m_GBuffer.color};
        for (int k = 0; k < 3; ++k)
        {
            auto source = Add<TextureSource2D>("Test.Source.Texture2D");
            source->m_Value.m_uiID = textures[k];
            Connect(*source, "Out", *shade, surfaces[k]);
        }
        auto view = Add<MatrixSource>("Test.Source.Matrix44f");
        // Moves the world by -5 along z, which puts the camera at (0, 0, 5). BareDispatch writes
        // that position directly, so the two must be changed together.
        view->m_Value = Translation(0.0f, 0.0f, -5.0f);
        Connect(*view, "Out", *shade, "View Matrix");
        auto light = Add<LightSourceSource>("Test.Source.LightSource");
        m_Light.m_iLightType = Ulvo::GFX::LightSource::DirectionalLight;
        m_Light.m_vPosition = {{0.3f, -0.4f, 1.0f, 0.0f}};
        m_Light.m_vColor = {{0.9f, 0.8f, 0.7f, 1.0f}};
        light->m_Value = m_Light;
        Connect(*light, "Out", *shade, "Light Source");
        auto target = Add<TextureSource2D>("Test.Source.Texture2D");
        // The name is kept in m_Target as well, since main reads the graph's result back through
        // it.
        target->m_Value.m_uiID = m_Target = Keep(MakeTexture2D(GL_RGBA8, Size, Size));
        Connect(*target, "Out", *shade, "TargetTexture");
        if (!m_pBlueprint->Validate(&m_Logger))
            throw std::runtime_error("the benchmark graph does not validate");

        m_BareTarget = Keep(MakeTexture2D(GL_RGBA8, Size, Size));
        m_Program.Reset(Ulvo::OpenGL::BuildProgramFromFiles(
            {{GL_COMPUTE_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/ShadeBuffer/ShadeBuffer.comp")}}));
        // Position, Normal and Color get units 0, 1 and 2, the order in which BareDispatch binds
        // the textures. Uniform values stay with the program, so these and the light are set once,
        // outside the timed work.
        for (int k = 0; k < 3; ++k)
            glProgramUniform1i(m_Program, glGetUniformLocation(m_Program, surfaces[k]), k);
        Ulvo::OpenGL::SetLightUniforms(m_Program, m_Light);
        m_CameraLocation = glGetUniformLocation(m_Program, "CameraPosition");
    }
    ~Workloads()
    {
        // Drops this reference to the graph while the fixture is still set up.
        m_pBlueprint.reset();
        TearDown();
    }
    void TestBody() override {}

    void RunGraph() { m_Executer.ExecuteBlueprint(m_pBlueprint); }

    // What the filter does each run: camera and shininess, the three textures on units 0 to 2
    // without sampler objects, the target on image unit 3, one dispatch, the barrier.
    void BareDispatch()
    {
        const float camera[3] = {0.0f, 0.0f, 5.0f};
        glProgramUniform3fv(m_Program, m_CameraLocation, 1, camera);
        // The shininess goes to the literal location 0, so this line depends on the program's
        // uniform layout; the camera's location is looked up by name.
        glProgramUniform1f(m_Program, 0, 90.0f);
        glUseProgram(m_Program);
        const GLuint textures[] = {m_GBuffer.position, m_GBuffer.normal, m_GBuffer.color};
        for (GLuint unit = 0; unit < 3; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, textures[unit]);
        }
        // A null array unbinds the samplers of units 0 to 2. A sampler object left bound there
        // would override the textures' own sampling parameters.
        glBindSamplers(0, 3, nullptr);
        glActiveTexture(GL_TEXTURE3);
        // Level 0 for writing only; the format matches the GL_RGBA8 storage of m_BareTarget.
        glBindImageTexture(3, m_BareTarget, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA8);
        glDispatchCompute(Size / 16, Size / 16, 1);
        glUseProgram(0);
        glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
    }

    GLuint m_Target = 0;
    GLuint m_BareTarget = 0;

private:
    GBuffer m_GBuffer;
    Ulvo::GFX::LightSource m_Light;
    Ulvo::OpenGL::OwnedProgram m_Program;
    GLint m_CameraLocation = -1;
    DefaultScopeExecuter m_Executer;
};

// Lets the captureless lambdas in main reach its local Workloads; set before the first timed run
// and cleared after the last.
Workloads* g_pWorkloads = nullptr;
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    Workloads workloads;
    g_pWorkloads = &workloads;

    workloads.RunGraph();
    workloads.BareDispatch();
    glFinish();
    const std::vector<float> ours = ReadTexture2D(workloads.m_Target);
    const std::vector<float> bare = ReadTexture2D(workloads.m_BareTarget);
    double sumOurs = 0.0, sumBare = 0.0;
    // The sums are only printed. The decision below compares the vectors exactly, so a single
    // differing channel stops the benchmark with exit code 1.
    for (size_t k = 0; k < ours.size(); ++k)
    {
        sumOurs += ours[k];
        sumBare += bare[k];
    }
    std::printf("ShadeBuffer: filter %zu values, sum %.4f; bare dispatch %zu values, sum %.4f\n", ours.size(), sumOurs,
                bare.size(), sumBare);
    if (ours != bare)
    {
        std::printf("The outputs differ: nothing timed.\n");
        return 1;
    }

    UlvoTest::RunPairedBenchmarks(
        "ShadeBufferFilter", [] { g_pWorkloads->RunGraph(); }, "ShadeBufferBare", [] { g_pWorkloads->BareDispatch(); },
        "PairedShadeBuffer", 1.15, [] { glFinish(); });
    benchmark::Shutdown();
    g_pWorkloads = nullptr;
    return 0;
}

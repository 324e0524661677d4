// A graph run of "OpenGL.Render.Deferred" drawing a textured grid of 10,000 triangles into 64 x 64
// targets (depth, position, normal, colour) against a bare glDrawRangeElements with the same
// program, buffers, texture and sampler state into a framebuffer of the same targets, each
// iteration ending with glFinish on both sides (target: a ratio of at most 1.2). Both sides'
// targets are compared texel by texel before anything is timed; the paired median ratio is what
// the target applies to. Needs an X display:
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/GLFilterPack_DeferredRendererBenchmark
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/DeferredRendererTestSupport.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace
{
using namespace GLFilterPackTest;

constexpr int Size = 64;
constexpr int Columns = 100; // quads along x
constexpr int Rows = 50; // quads along y: 2 x 100 x 50 = 10,000 triangles

class Workloads : public DeferredRendererGLTest
{
public:
    Workloads()
    {
        SetUp();
        const std::set<GLuint> before = LivingNames(glIsProgram);
        BuildMesh(Deferred);
        const std::set<GLuint> programs = Added(before, LivingNames(glIsProgram));
        if (programs.size() != 1)
            throw std::runtime_error("the pass made no program");
        m_uiProgram = *programs.begin();
        MakeGrid();
        AddTargets(Deferred, Size);
        if (!m_pBlueprint->Validate(&m_Logger))
            throw std::runtime_error("the benchmark graph does not validate");

        const GLenum formats[4] = {GL_DEPTH_COMPONENT32F, GL_RGBA32F, GL_RGBA32F, GL_RGBA8};
        for (size_t i = 0; i < 4; ++i)
            m_BareTargets[i] = Keep(MakeTexture2D(formats[i], Size, Size));
        m_BareFrameBuffer = Ulvo::OpenGL::OwnedFrameBuffer::Make();
        m_BareSampler.Reset(Ulvo::OpenGL::CreateDefaultSamplerState());
    }
    ~Workloads()
    {
        m_pFilter.reset();
        TearDown();
    }
    void TestBody() override {}

    void RunGraph() { m_Executer.ExecuteBlueprint(m_pBlueprint); }

    // The pass's draw written by hand: the uniforms are those the pass last wrote into the program.
    void BareDraw()
    {
        static const GLenum drawBuffers[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
        glViewport(0, 0, Size, Size);
        glBindFramebuffer(GL_FRAMEBUFFER, m_BareFrameBuffer);
        for (GLenum i = 0; i < 3; ++i)
            glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, m_BareTargets[i + 1], 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, m_BareTargets[0], 0);
        glDrawBuffers(3, drawBuffers);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(m_uiProgram);
        const GLint components[3] = {3, 3, 2};
        for (GLuint attribute = 0; attribute < 3; ++attribute)
        {
            glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[attribute]->m_Value.m_uiID);
            glVertexAttribPointer(attribute, components[attribute], GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(attribute);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Buffers[3]->m_Value.m_uiID);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_pDiffuse->m_uiID);
        glBindSampler(0, m_BareSampler);
        const SimpleMaterialGroup& group = m_pGroups->m_Value[0];
        glDrawRangeElements(GL_TRIANGLES, group.m_uiMinIndex, group.m_uiMaxIndex,
                            static_cast<GLsizei>(group.m_uiIndexCount), GL_UNSIGNED_INT, nullptr);
        for (GLuint attribute : {2u, 1u, 0u})
            glDisableVertexAttribArray(attribute);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        for (GLenum i = 0; i < 3; ++i)
            glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, 0, 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Both sides' targets cleared alike: depth 1, the surfaces to a background.
    void ClearBoth()
    {
        ClearTargets();
        const float far = 1.0f;
        const float background[4] = {0.25f, 0.5f, 0.75f, 0.5f};
        glClearTexImage(m_BareTargets[0], 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
        for (size_t i = 1; i < 4; ++i)
            glClearTexImage(m_BareTargets[i], 0, GL_RGBA, GL_FLOAT, background);
    }

    // Every texel of both sides' targets is the same; prints what each produced.
    bool DrawnAlike() const
    {
        const std::array<GLuint, 4> ours = {m_pDepth->m_Value.m_uiID, m_Surfaces[0]->m_Value.m_uiID,
                                            m_Surfaces[1]->m_Value.m_uiID, m_Surfaces[2]->m_Value.m_uiID};
        const char* names[4] = {"depth", "position", "normal", "colour"};
        bool same = true;
        for (size_t i = 0; i < 4; ++i)
        {
            const std::vector<float> filter = i == 0 ? ReadDepth2D(ours[i]) : ReadTexture2D(ours[i]);
            const std::vector<float> bare = i == 0 ? ReadDepth2D(m_BareTargets[i]) : ReadTexture2D(m_BareTargets[i]);
            int covered = 0;
            for (size_t k = 0; k < filter.size(); k += (i == 0 ? 1 : 4))
                covered += i == 0 ? filter[k] < 1.0f : filter[k] != 0.25f;
            std::printf("%s: filter %zu values, %d texels drawn, centre %g; bare %zu values, centre %g%s\n", names[i],
                        filter.size(), covered, double(filter[filter.size() / 2]), bare.size(),
                        double(bare[bare.size() / 2]), filter == bare ? "" : "  DIFFERENT");
            same = same && filter == bare;
        }
        std::printf("%d x %d targets, %d triangles\n", Size, Size, 2 * Columns * Rows);
        return same;
    }

private:
    // A grid over the whole view at z = -2 (x and y from -2 to 2), texture coordinates 0 to 1.
    void MakeGrid()
    {
        std::vector<float> positions;
        std::vector<float> normals;
        std::vector<float> uvs;
        std::vector<GLuint> indices;
        for (int j = 0; j <= Rows; ++j)
            for (int i = 0; i <= Columns; ++i)
            {
                const float u = static_cast<float>(i) / Columns;
                const float v = static_cast<float>(j) / Rows;
                positions.insert(positions.end(), {u * 4.0f - 2.0f, v * 4.0f - 2.0f, -2.0f});
                normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
                uvs.insert(uvs.end(), {u, v});
            }
        for (int j = 0; j < Rows; ++j)
            for (int i = 0; i < Columns; ++i)
            {
                const GLuint corner = static_cast<GLuint>(j * (Columns + 1) + i);
                const GLuint above = corner + Columns + 1;
                indices.insert(indices.end(), {corner, corner + 1, above + 1, corner, above + 1, above});
            }
        ReplaceMesh(positions, normals, uvs, indices);
    }

    GLuint m_uiProgram = 0;
    Ulvo::OpenGL::OwnedFrameBuffer m_BareFrameBuffer;
    Ulvo::OpenGL::OwnedSampler m_BareSampler;
    std::array<GLuint, 4> m_BareTargets{};
    DefaultScopeExecuter m_Executer;
};

Workloads* g_pWorkloads = nullptr;
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    Workloads workloads;
    g_pWorkloads = &workloads;

    workloads.ClearBoth();
    workloads.RunGraph();
    workloads.BareDraw();
    glFinish();
    if (!workloads.DrawnAlike())
    {
        std::printf("The targets differ: nothing timed.\n");
        return 1;
    }

    UlvoTest::RunPairedBenchmarks(
        "DeferredRendererFilter", [] { g_pWorkloads->RunGraph(); }, "BareDrawRangeElements",
        [] { g_pWorkloads->BareDraw(); }, "PairedDeferredRenderer", 1.2, [] { glFinish(); });
    benchmark::Shutdown();
    g_pWorkloads = nullptr;
    return 0;
}

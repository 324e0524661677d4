// A graph run of "OpenGL.TextRenderer" writing ten lines of 100 characters into a 256 x 256
// GL_RGBA8 target against bare instanced draws of the same lines with the filter's own program,
// font texture, sampler, buffers and framebuffer (attach, uniforms, one buffer mapping and one
// draw per line, detach), each iteration ending with glFinish on both sides (target: a ratio of
// at most 1.3). Both sides' pictures are compared texel by texel before anything is timed. Each
// side is timed alone and both in turn within one benchmark, whose median ratio of paired runs is
// what the target applies to. Needs an X display:
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/GLFilterPack_TextRendererBenchmark
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;

constexpr int Size = 256;
constexpr int Lines = 10;
constexpr int Characters = 100;
// The first line's cell starts at the top-left corner.
constexpr float Left = -1.0f;
constexpr float Top = 1.0f - 40.0f / Size;

// Ten lines of 100 printable characters, each line starting one character later.
std::vector<std::string> TextLines()
{
    std::vector<std::string> lines;
    for (int line = 0; line < Lines; ++line)
    {
        std::string text;
        for (int c = 0; c < Characters; ++c)
            text += static_cast<char>(33 + (line + c) % 94);
        lines.push_back(text);
    }
    return lines;
}

GLuint Only(const std::set<GLuint>& names, const char* what)
{
    if (names.size() != 1)
        throw std::runtime_error(std::string("the filter did not make one ") + what);
    return *names.begin();
}

class Workloads : public GLFilterPackGLTest
{
public:
    Workloads()
    {
        SetUp();
        const std::set<GLuint> programs = LivingNames(glIsProgram);
        const std::set<GLuint> buffers = LivingNames(glIsBuffer);
        const std::set<GLuint> textures = LivingNames(glIsTexture);
        const std::set<GLuint> samplers = LivingNames(glIsSampler);
        std::shared_ptr<Filter> filter = Add("OpenGL.TextRenderer");
        m_Program = Only(Added(programs, LivingNames(glIsProgram)), "program");
        m_Font = Only(Added(textures, LivingNames(glIsTexture)), "texture");
        m_Sampler = Only(Added(samplers, LivingNames(glIsSampler)), "sampler");
        for (GLuint buffer : Added(buffers, LivingNames(glIsBuffer)))
        {
            GLint bytes = 0;
            glGetNamedBufferParameteriv(buffer, GL_BUFFER_SIZE, &bytes);
            (bytes == 48 ? m_QuadBuffer : m_GlyphBuffer) = buffer;
        }
        if (m_QuadBuffer == 0 || m_GlyphBuffer == 0)
            throw std::runtime_error("the filter did not make its two buffers");

        auto text = Add<StringSource>("Test.Source.String");
        for (const std::string& line : m_Lines)
            text->m_Value += line + "\n";
        Connect(*text, "Out", *filter, "String");
        auto position = Add<Vector2Source>("Test.Source.Vector2f");
        position->m_Value = Ulvo::Vector2f{{Left, Top}};
        Connect(*position, "Out", *filter, "Text Position");
        auto target = Add<TextureSource2D>("Test.Source.Texture2D");
        m_FilterTarget = target->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, Size, Size));
        Connect(*target, "Out", *filter, "Target Texture");
        m_BareTarget = Keep(MakeTexture2D(GL_RGBA8, Size, Size));
        if (!m_pBlueprint->Validate(&m_Logger))
            throw std::runtime_error("the benchmark graph does not validate");
        const std::set<GLuint> frameBuffers = LivingNames(glIsFramebuffer);
        RunGraph(); // the filter's framebuffer exists once bound
        m_FrameBuffer = Only(Added(frameBuffers, LivingNames(glIsFramebuffer)), "framebuffer");
    }
    ~Workloads() { TearDown(); }
    void TestBody() override {}

    void RunGraph() { m_Executer.ExecuteBlueprint(m_pBlueprint); }

    void BareDraw()
    {
        glViewport(0, 0, Size, Size);
        glBindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_BareTarget, 0);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &drawBuffer);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        const float cell[2] = {20.0f / Size, 40.0f / Size};
        const float white[3] = {1, 1, 1};
        glProgramUniform2fv(m_Program, 1, 1, cell);
        glProgramUniform1f(m_Program, 0, 1.0f / 95.0f);
        glProgramUniform3fv(m_Program, 3, 1, white);
        glUseProgram(m_Program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_Font);
        glBindSampler(0, m_Sampler);
        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, m_QuadBuffer);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        float origin[2] = {Left, Top};
        for (const std::string& line : m_Lines)
        {
            glBindBuffer(GL_ARRAY_BUFFER, m_GlyphBuffer);
            auto* entries = static_cast<std::int32_t*>(
                glMapBufferRange(GL_ARRAY_BUFFER, 0, 4096, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
            for (size_t c = 0; c < line.size(); ++c)
                entries[c] = line[c] - 32;
            glUnmapBuffer(GL_ARRAY_BUFFER);
            glEnableVertexAttribArray(1);
            glVertexAttribIPointer(1, 1, GL_INT, 0, nullptr);
            glVertexAttribDivisor(1, 1);
            glProgramUniform2fv(m_Program, 2, 1, origin);
            origin[1] -= cell[1];
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(line.size()));
        }
        glVertexAttribDivisor(1, 0);
        glDisableVertexAttribArray(1);
        glDisableVertexAttribArray(0);
        glUseProgram(0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }

    GLuint m_FilterTarget = 0;
    GLuint m_BareTarget = 0;

private:
    const std::vector<std::string> m_Lines = TextLines();
    GLuint m_Program = 0;
    GLuint m_Font = 0;
    GLuint m_Sampler = 0;
    GLuint m_QuadBuffer = 0;
    GLuint m_GlyphBuffer = 0;
    GLuint m_FrameBuffer = 0;
    DefaultScopeExecuter m_Executer;
};

Workloads* g_pWorkloads = nullptr;

void Clear(GLuint target)
{
    const float black[4] = {0, 0, 0, 1};
    glClearTexImage(target, 0, GL_RGBA, GL_FLOAT, black);
}

// Both sides drew the same picture, and the text covers a part of it.
bool DrewAlike()
{
    const std::vector<float> ours = ReadTexture2D(g_pWorkloads->m_FilterTarget);
    const std::vector<float> bare = ReadTexture2D(g_pWorkloads->m_BareTarget);
    size_t inked = 0;
    for (size_t i = 0; i < ours.size(); i += 4)
        inked += ours[i] == 1.0f ? 1 : 0;
    std::printf("%d x %d: %zu texels inked by the filter; pictures %s\n", Size, Size, inked,
                ours == bare ? "equal" : "DIFFERENT");
    return ours == bare && inked > 0;
}
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    Workloads workloads;
    g_pWorkloads = &workloads;

    Clear(workloads.m_FilterTarget);
    Clear(workloads.m_BareTarget);
    workloads.RunGraph();
    workloads.BareDraw();
    glFinish();
    if (!DrewAlike())
    {
        std::printf("The targets differ: nothing timed.\n");
        return 1;
    }

    UlvoTest::RunPairedBenchmarks(
        "TextRendererFilter", [] { g_pWorkloads->RunGraph(); }, "BareInstancedDraws", [] { g_pWorkloads->BareDraw(); },
        "PairedTextRenderer", 1.3, [] { glFinish(); });
    benchmark::Shutdown();
    g_pWorkloads = nullptr;
    return 0;
}

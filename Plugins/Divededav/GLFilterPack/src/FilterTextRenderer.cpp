// "OpenGL.TextRenderer": writes a string into the texture an earlier filter produced, in the
// built-in monospaced font (one cell of 10 x 20 target pixels per character, one line per line of
// the string, in one colour from a position in normalized device coordinates), and hands that
// texture on.
#include "common/TextLayout.h"
#include "common/TextRendererFont.h"

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// Each line is one instanced draw of the cell's four corners, an instance per glyph index of the
// line (the glyph buffer holds one line at a time). The target's own size gives the cell size, so
// the font is drawn 1:1 whatever the target. Background texels of the font are discarded and no
// blending is set, so the target keeps what it held around the strokes.
//
// After a run framebuffer 0 is bound, the depth test is enabled and depth writes are on (whatever
// they were before), the viewport is put back, and no program, sampler or texture stays bound
// (the attribute arrays 0 to 7 and the textures of units 0 to 7 are let go at the start of the
// drawing). A run that throws (an incomplete framebuffer) leaves the same.
class FilterTextRenderer : public Ulvo::OpenGL::BaseFilter
{
public:
    FilterTextRenderer(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name) {}
    ~FilterTextRenderer() override { ReleaseResourcesOnDestruction(); }

    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hStringIn", hStringIn);
        serializer.Serialize("hTextPosition", hTextPosition);
        serializer.Serialize("hTextureTargetColor", hTextureTargetColor);
        serializer.Serialize("hTextColor", hTextColor);
        serializer.Serialize("hTextureOutColor", hTextureOutColor);
    }

    void CreatePorts() override
    {
        using Ulvo::OpenGL::TexturePort2D;
        AddPort(hStringIn, std::make_unique<Ulvo::StringPort>(PortSettings(Receiving, "String", true)));
        AddPort(hTextPosition, std::make_unique<Ulvo::Vector2fPort>(PortSettings(Receiving, "Text Position", true)));
        AddPort(hTextureTargetColor,
                std::make_unique<TexturePort2D>(PortSettings(Receiving, "Target Texture", false)));
        AddPort(hTextColor, std::make_unique<Ulvo::Vector3fPort>(PortSettings(Receiving, "Color", true)));
        AddPort(hTextureOutColor, std::make_unique<TexturePort2D>(PortSettings(Source, "Texture")));
    }

    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        // A second initialisation replaces the objects of the first; a failed one (a shader that
        // does not compile) leaves none.
        ReleaseResources(device, context);
        try
        {
            m_FontTexture.m_uiID = Ulvo::OpenGL::LoadTexture2D(TextFont::Image(), false, true);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, m_FontTexture.m_uiID);
            glGenerateMipmap(GL_TEXTURE_2D);
            m_uiSampler = Ulvo::OpenGL::CreateDefaultSamplerState();

            glGenFramebuffers(1, &m_uiFBO);

            // A triangle strip over the unit square.
            const float corners[12] = {0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0};
            glGenBuffers(1, &m_uiQuadBuffer);
            glBindBuffer(GL_ARRAY_BUFFER, m_uiQuadBuffer);
            glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
            glGenBuffers(1, &m_uiGlyphBuffer);
            glBindBuffer(GL_ARRAY_BUFFER, m_uiGlyphBuffer);
            glBufferData(GL_ARRAY_BUFFER, GlyphBufferBytes, nullptr, GL_DYNAMIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, 0);

            m_uiProgram = Ulvo::OpenGL::BuildProgramFromFiles(
                {{GL_VERTEX_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/TextRenderer/TextRenderer.vert")},
                 {GL_FRAGMENT_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/TextRenderer/TextRenderer.frag")}});
        }
        catch (...)
        {
            ReleaseResources(device, context);
            throw;
        }
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        if (m_uiFBO != 0)
            glDeleteFramebuffers(1, &m_uiFBO);
        if (m_uiProgram != 0)
            glDeleteProgram(m_uiProgram);
        if (m_uiSampler != 0)
            glDeleteSamplers(1, &m_uiSampler);
        for (GLuint* buffer : {&m_uiQuadBuffer, &m_uiGlyphBuffer})
            if (*buffer != 0)
                glDeleteBuffers(1, buffer);
        m_uiFBO = m_uiProgram = m_uiSampler = m_uiQuadBuffer = m_uiGlyphBuffer = 0;
        m_FontTexture.Release();
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (!HaveData(hTextureTargetColor))
            return;
        Ulvo::OpenGL::TextureObject2D* target = hTextureTargetColor->GetData();
        if (!HaveData(hStringIn))
        {
            hTextureOutColor->SetData(target, true);
            return;
        }
        if (m_uiProgram == 0)
            return;

        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(target->m_uiID);
        const std::vector<std::string> lines = TextLayout::SplitLines(*hStringIn->GetData());
        Ulvo::Vector2f origin = ValueOr(hTextPosition, Ulvo::Vector2f{{0.0f, 0.0f}});
        const Ulvo::Vector3f colour = ValueOr(hTextColor, Ulvo::Vector3f{{1.0f, 1.0f, 1.0f}});
        const float cellSize[2] = {20.0f / static_cast<float>(size[0]), 40.0f / static_cast<float>(size[1])};

        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glViewport(0, 0, size[0], size[1]);
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiFBO);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target->m_uiID, 0);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &drawBuffer);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        try
        {
            Ulvo::OpenGL::RequireCompleteFrameBuffer(m_uiFBO);

            glProgramUniform2fv(m_uiProgram, 1, 1, cellSize);
            glProgramUniform1f(m_uiProgram, 0, 1.0f / 95.0f);
            glProgramUniform3fv(m_uiProgram, 3, 1, colour.GetData());
            glUseProgram(m_uiProgram);
            for (GLuint unit = 0; unit < 8; ++unit)
            {
                glActiveTexture(GL_TEXTURE0 + unit);
                glBindTexture(GL_TEXTURE_2D, 0);
                glDisableVertexAttribArray(unit);
            }
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, m_FontTexture.m_uiID);
            glBindSampler(0, m_uiSampler);

            glEnableVertexAttribArray(0);
            glBindBuffer(GL_ARRAY_BUFFER, m_uiQuadBuffer);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
            for (const std::string& line : lines)
            {
                const GLsizei count = FillGlyphBuffer(line);
                glEnableVertexAttribArray(1);
                glBindBuffer(GL_ARRAY_BUFFER, m_uiGlyphBuffer);
                glVertexAttribIPointer(1, 1, GL_INT, 0, nullptr);
                glVertexAttribDivisor(1, 1);
                glProgramUniform2fv(m_uiProgram, 2, 1, origin.GetData());
                origin[1] -= cellSize[1];
                glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
            }
        }
        catch (...)
        {
            EndDrawing(viewport);
            throw;
        }
        EndDrawing(viewport);

        hTextureOutColor->SetData(target, true);
    }

private:
    static constexpr GLsizeiptr GlyphBufferBytes =
        static_cast<GLsizeiptr>(TextLayout::MaxGlyphEntries * sizeof(std::int32_t));

    // The line's glyph indices into the glyph buffer, which stays bound; their number.
    GLsizei FillGlyphBuffer(const std::string& line)
    {
        glBindBuffer(GL_ARRAY_BUFFER, m_uiGlyphBuffer);
        void* entries = glMapBufferRange(GL_ARRAY_BUFFER, 0, GlyphBufferBytes,
                                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (entries == nullptr)
            throw std::runtime_error("The glyph buffer of the text renderer could not be mapped");
        const std::size_t count = TextLayout::FillGlyphEntries(line, static_cast<std::int32_t*>(entries));
        glUnmapBuffer(GL_ARRAY_BUFFER);
        return static_cast<GLsizei>(count);
    }

    // The end of every drawing run, also one that throws.
    void EndDrawing(const GLint (&viewport)[4])
    {
        glVertexAttribDivisor(1, 0);
        glDisableVertexAttribArray(1);
        glDisableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glUseProgram(0);
        glBindSampler(0, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }

    PortHandle<Ulvo::StringPort> hStringIn;
    PortHandle<Ulvo::Vector2fPort> hTextPosition;
    PortHandle<Ulvo::Vector3fPort> hTextColor;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureTargetColor;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOutColor;
    GLuint m_uiFBO = 0;
    GLuint m_uiProgram = 0;
    GLuint m_uiQuadBuffer = 0;
    GLuint m_uiGlyphBuffer = 0;
    GLuint m_uiSampler = 0;
    Ulvo::OpenGL::TextureObject2D m_FontTexture;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.TextRenderer", "src\\FilterTextRenderer.cpp",
                                             "For outputting text to a texture", "OpenGL;Text;Font;",
                                             MakeFilterFactory<FilterTextRenderer>()));
} // namespace
} // namespace DivededavGLFilterPack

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
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// Each line is one instanced draw of the cell's four corners, an instance per glyph index of the
// line (the glyph buffer holds one line at a time). The target's own size gives the cell size, so
// the font is drawn 1:1 whatever the target. Background texels of the font are discarded and no
// blending is set, so the target keeps what it held around the strokes.
//
// After a run the depth test is enabled and depth writes are on (whatever they were before), and
// the rest of what the run changes (viewport, framebuffer, program, vertex array, array buffer,
// unit 0's texture and sampler) is put back. A run that throws (an incomplete framebuffer) leaves
// the state as it found it.
class FilterTextRenderer : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterTextRenderer(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        using Ulvo::OpenGL::GLState;
        // The depth test and writes are left on for the next filter.
        DeclareState(GLState::Viewport | GLState::FrameBuffers | GLState::Program | GLState::VertexArray |
                         GLState::ArrayBuffer | GLState::Textures,
                     GLState::Depth, 1);
    }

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

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        // A second initialisation replaces the objects of the first; a failed one (a shader that
        // does not compile) leaves none.
        m_GL = {};
        Resources made;
        made.fontTexture.Reset(Ulvo::OpenGL::LoadTexture2D(TextFont::Image(), false, true));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, made.fontTexture);
        glGenerateMipmap(GL_TEXTURE_2D);
        made.sampler.Reset(Ulvo::OpenGL::CreateDefaultSamplerState());

        made.frameBuffer = Ulvo::OpenGL::OwnedFrameBuffer::Make();

        // A triangle strip over the unit square.
        const float corners[12] = {0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0};
        // Made and filled without binding them.
        GLuint buffers[2] = {};
        glCreateBuffers(2, buffers);
        made.quadBuffer.Reset(buffers[0]);
        made.glyphBuffer.Reset(buffers[1]);
        glNamedBufferData(made.quadBuffer, sizeof(corners), corners, GL_STATIC_DRAW);
        glNamedBufferData(made.glyphBuffer, GlyphBufferBytes, nullptr, GL_DYNAMIC_DRAW);

        made.program.Reset(Ulvo::OpenGL::BuildProgramFromFiles(
            {{GL_VERTEX_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/TextRenderer/TextRenderer.vert")},
             {GL_FRAGMENT_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/TextRenderer/TextRenderer.frag")}}));
        m_GL = std::move(made);
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override { m_GL = {}; }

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
        if (m_GL.program == 0)
            return;
        const GLuint program = m_GL.program;

        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(target->m_uiID);
        const std::vector<std::string> lines = TextLayout::SplitLines(*hStringIn->GetData());
        Ulvo::Vector2f origin = ValueOr(hTextPosition, Ulvo::Vector2f{{0.0f, 0.0f}});
        const Ulvo::Vector3f colour = ValueOr(hTextColor, Ulvo::Vector3f{{1.0f, 1.0f, 1.0f}});
        const float cellSize[2] = {20.0f / static_cast<float>(size[0]), 40.0f / static_cast<float>(size[1])};

        // The target is detached however the run ends.
        RunState().DetachAtEnd(m_GL.frameBuffer);
        glViewport(0, 0, size[0], size[1]);
        glBindFramebuffer(GL_FRAMEBUFFER, m_GL.frameBuffer);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target->m_uiID, 0);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &drawBuffer);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        Ulvo::OpenGL::RequireCompleteFrameBuffer(m_GL.frameBuffer);

        glProgramUniform2fv(program, 1, 1, cellSize);
        glProgramUniform1f(program, 0, 1.0f / 95.0f);
        glProgramUniform3fv(program, 3, 1, colour.GetData());
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_GL.fontTexture);
        glBindSampler(0, m_GL.sampler);

        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, m_GL.quadBuffer);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glVertexAttribDivisor(1, 1);
        for (const std::string& line : lines)
        {
            const GLsizei count = FillGlyphBuffer(line);
            glEnableVertexAttribArray(1);
            glBindBuffer(GL_ARRAY_BUFFER, m_GL.glyphBuffer);
            glVertexAttribIPointer(1, 1, GL_INT, 0, nullptr);
            glProgramUniform2fv(program, 2, 1, origin.GetData());
            origin[1] -= cellSize[1];
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);

        hTextureOutColor->SetData(target, true);
    }

private:
    static constexpr GLsizeiptr GlyphBufferBytes =
        static_cast<GLsizeiptr>(TextLayout::MaxGlyphEntries * sizeof(std::int32_t));

    // The line's glyph indices into the glyph buffer, which stays bound; their number.
    GLsizei FillGlyphBuffer(const std::string& line)
    {
        glBindBuffer(GL_ARRAY_BUFFER, m_GL.glyphBuffer);
        void* entries = glMapBufferRange(GL_ARRAY_BUFFER, 0, GlyphBufferBytes,
                                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (entries == nullptr)
            throw std::runtime_error("The glyph buffer of the text renderer could not be mapped");
        const std::size_t count = TextLayout::FillGlyphEntries(line, static_cast<std::int32_t*>(entries));
        glUnmapBuffer(GL_ARRAY_BUFFER);
        return static_cast<GLsizei>(count);
    }

    PortHandle<Ulvo::StringPort> hStringIn;
    PortHandle<Ulvo::Vector2fPort> hTextPosition;
    PortHandle<Ulvo::Vector3fPort> hTextColor;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureTargetColor;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOutColor;
    struct Resources
    {
        Ulvo::OpenGL::OwnedTexture fontTexture;
        Ulvo::OpenGL::OwnedSampler sampler;
        Ulvo::OpenGL::OwnedFrameBuffer frameBuffer;
        Ulvo::OpenGL::OwnedBuffer quadBuffer;
        Ulvo::OpenGL::OwnedBuffer glyphBuffer;
        Ulvo::OpenGL::OwnedProgram program;
    } m_GL;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.TextRenderer", "src\\FilterTextRenderer.cpp",
                                             "For outputting text to a texture", "OpenGL;Text;Font;",
                                             MakeFilterFactory<FilterTextRenderer>()));
} // namespace
} // namespace DivededavGLFilterPack

// A GL filter that renders a small checkerboard into a texture and hands it on.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLPortTypes.h"

#include <GL/glew.h>

namespace
{
// Four by four texels, white where column and row add up to an even number (so texel (0, 0),
// the lower-left one, is white) and black elsewhere. The filter owns its texture and
// framebuffer: made in InitResources, deleted in ReleaseResources ("Reset") and with the filter.
class FilterCheckerboard : public Ulvo::OpenGL::BaseFilter
{
public:
    static constexpr int Cells = 4;

    FilterCheckerboard(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name) {}
    ~FilterCheckerboard() override { ReleaseResourcesOnDestruction(); }

    void CreatePorts() override
    {
        AddPort(m_hTexture, std::make_unique<Ulvo::OpenGL::TexturePort2D>(
                                Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "Texture")));
    }

    // The device and context, then the port handle, so that a filter read from a blueprint
    // finds its port again.
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("OutTexture", m_hTexture);
    }

    // A second initialisation replaces what the first made.
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        ReleaseResources(device, context);
        glGenTextures(1, &m_Texture.m_uiID);
        glBindTexture(GL_TEXTURE_2D, m_Texture.m_uiID);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Cells, Cells, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &m_uiFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture.m_uiID, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        glDeleteFramebuffers(1, &m_uiFramebuffer);
        m_uiFramebuffer = 0;
        m_Texture.Release();
    }

    // Each cell is cleared through the scissor box; the framebuffer binding and the scissor
    // test are left as they were found.
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        GLint previousFramebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        GLint previousBox[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, previousBox);

        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_uiFramebuffer);
        glEnable(GL_SCISSOR_TEST);
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (int row = 0; row < Cells; ++row)
            for (int column = 0; column < Cells; ++column)
            {
                glScissor(column, row, 1, 1);
                glClearBufferfv(GL_COLOR, 0, (row + column) % 2 == 0 ? white : black);
            }

        glScissor(previousBox[0], previousBox[1], previousBox[2], previousBox[3]);
        if (!scissor)
            glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
        m_hTexture->SetData(&m_Texture, true);
    }

private:
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> m_hTexture;
    Ulvo::OpenGL::TextureObject2D m_Texture;
    GLuint m_uiFramebuffer = 0;
};

const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "Test.Checkerboard", "src\\FilterCheckerboard.cpp", "Renders a four by four checkerboard into a texture.",
    "Test;Texture", Ulvo::DiveDedav::MakeFilterFactory<FilterCheckerboard>()));
} // namespace

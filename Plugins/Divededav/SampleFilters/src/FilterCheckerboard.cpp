// A GL filter that renders a small checkerboard into a texture and hands it on.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/OwnedHolder.h"

#include <GL/glew.h>

namespace
{
// Four by four texels, white where column and row add up to an even number (so texel (0, 0),
// the lower-left one, is white) and black elsewhere. The filter owns its texture and
// framebuffer through owned names: made in InitResources, deleted when replaced, in
// ReleaseResources ("Reset") and with the filter, so it needs no destructor.
class FilterCheckerboard : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    static constexpr int Cells = 4;

    // A run puts the framebuffer bindings and the scissor test and box back as they were found.
    FilterCheckerboard(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        using Ulvo::OpenGL::GLState;
        DeclareState(GLState::FrameBuffers | GLState::Scissor);
    }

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

    // A second initialisation replaces what the first made: assigning an owned name deletes the
    // object it held.
    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        using namespace Ulvo::OpenGL;
        GLStateScope state(GLState::Textures | GLState::FrameBuffers);
        m_Texture.Reset(OwnedTexture::Make());
        glBindTexture(GL_TEXTURE_2D, m_Texture.Get());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Cells, Cells, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        m_Framebuffer = OwnedFrameBuffer::Make();
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture.Get(), 0);
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_Framebuffer.Reset();
        m_Texture.Reset();
    }

    // Each cell is cleared through the scissor box.
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Framebuffer);
        glEnable(GL_SCISSOR_TEST);
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (int row = 0; row < Cells; ++row)
            for (int column = 0; column < Cells; ++column)
            {
                glScissor(column, row, 1, 1);
                glClearBufferfv(GL_COLOR, 0, (row + column) % 2 == 0 ? white : black);
            }
        m_hTexture->SetData(&m_Texture.Holder(), true);
    }

private:
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> m_hTexture;
    // The port carries the holder; the owned name inside deletes the texture.
    Ulvo::OpenGL::OwnedHolder<Ulvo::OpenGL::TextureObject2D> m_Texture;
    Ulvo::OpenGL::OwnedFrameBuffer m_Framebuffer;
};

const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "Test.Checkerboard", "src\\FilterCheckerboard.cpp", "Renders a four by four checkerboard into a texture.",
    "Test;Texture", Ulvo::DiveDedav::MakeFilterFactory<FilterCheckerboard>()));
} // namespace

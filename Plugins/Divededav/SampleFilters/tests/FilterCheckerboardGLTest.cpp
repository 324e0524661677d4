// The sample checkerboard filter, loaded with the staged plug-ins: the texels it renders, and
// that it deletes the texture and framebuffer it made when it replaces them, on "Reset" and
// when it goes.
#include "support/RecordingInstrumenter.h"
#include "support/StagedCore.h"

#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "GLRenderDevice/Device/GLPortTypes.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int Cells = 4;

// Names below this bound cover every object a test here makes.
constexpr GLuint NameBound = 256;

struct LiveObjects
{
    std::vector<GLuint> textures;
    std::vector<GLuint> framebuffers;
};

LiveObjects Live()
{
    LiveObjects live;
    for (GLuint name = 1; name < NameBound; ++name)
    {
        if (glIsTexture(name))
            live.textures.push_back(name);
        if (glIsFramebuffer(name))
            live.framebuffers.push_back(name);
    }
    return live;
}

class FilterCheckerboardTest : public ::testing::Test
{
protected:
    FilterCheckerboardTest() : m_Context(m_Host.AddGLDeviceAndContext()) {}

    std::shared_ptr<Ulvo::DiveDedav::Filter> Create()
    {
        return Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(m_Host.m_Core)
            .CreateFilter("Test.Checkerboard", 0);
    }

    // The texture the filter's output port hands on after a run (0 when none), and whether
    // the port is flagged valid.
    static GLuint Run(Ulvo::DiveDedav::Filter& filter, bool* valid = nullptr)
    {
        Ulvo::DiveDedav::DefaultScopeExecuter executer;
        filter.Execute(executer);
        auto* port = dynamic_cast<Ulvo::OpenGL::TexturePort2D*>(filter.GetPort(0));
        if (valid)
            *valid = port && port->IsValid();
        return port && port->GetData() ? port->GetData()->m_uiID : 0;
    }

    UlvoTest::StagedCore m_Host;
    Ulvo::GFX::BaseContext& m_Context;
};
} // namespace

TEST_F(FilterCheckerboardTest, RendersWhiteCellsWhereColumnAndRowAddUpToAnEvenNumber)
{
    std::shared_ptr<Ulvo::DiveDedav::Filter> filter = Create();
    const GLuint texture = Run(*filter);
    ASSERT_NE(0u, texture);
    m_Context.Activate();
    GLubyte texels[Cells * Cells * 4] = {};
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int row = 0; row < Cells; ++row)
        for (int column = 0; column < Cells; ++column)
        {
            const GLubyte* texel = texels + 4 * (row * Cells + column);
            const int expected = (row + column) % 2 == 0 ? 255 : 0;
            EXPECT_EQ(expected, texel[0]) << column << ", " << row;
            EXPECT_EQ(expected, texel[1]) << column << ", " << row;
            EXPECT_EQ(expected, texel[2]) << column << ", " << row;
            EXPECT_EQ(255, texel[3]) << column << ", " << row;
        }
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(FilterCheckerboardTest, DeletesWhatItMadeWhenItReplacesItOnResetAndWhenItGoes)
{
    m_Context.Activate();
    const LiveObjects before = Live();
    std::shared_ptr<Ulvo::DiveDedav::Filter> filter = Create(); // made and initialised
    const GLuint first = Run(*filter);
    ASSERT_NE(0u, first);
    m_Context.Activate();
    EXPECT_EQ(before.textures.size() + 1, Live().textures.size());
    EXPECT_EQ(before.framebuffers.size() + 1, Live().framebuffers.size());

    // A second initialisation replaces the objects.
    filter->Initialize();
    bool valid = false;
    const GLuint second = Run(*filter, &valid);
    EXPECT_TRUE(valid);
    m_Context.Activate();
    const LiveObjects replaced = Live();
    EXPECT_EQ(before.textures.size() + 1, replaced.textures.size());
    EXPECT_EQ(before.framebuffers.size() + 1, replaced.framebuffers.size());
    EXPECT_TRUE(glIsTexture(second));

    // "Reset" releases them and makes new ones; the next run hands the new texture on, valid.
    UlvoTest::RecordingInstrumenter pane;
    filter->Instrument(pane);
    pane.Press("Reset");
    const GLuint third = Run(*filter, &valid);
    EXPECT_TRUE(valid);
    m_Context.Activate();
    EXPECT_TRUE(glIsTexture(third));
    EXPECT_EQ(before.textures.size() + 1, Live().textures.size());
    EXPECT_EQ(before.framebuffers.size() + 1, Live().framebuffers.size());

    filter.reset();
    m_Context.Activate();
    const LiveObjects after = Live();
    EXPECT_EQ(before.textures, after.textures);
    EXPECT_EQ(before.framebuffers, after.framebuffers);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

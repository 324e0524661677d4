// A fixture for the filters that draw with a hooked program into the graph's targets: the depth
// target ("Target Depth" unless the filter names it otherwise) and the colour surface "Color-Target" (handed on as "Depth" and "Color"),
// with the checks every such filter shares: what a run hands on, what a failed run leaves bound,
// and that "Reset" and the filter's end delete its framebuffer and program.
#pragma once

#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/ErrorText.h"
#include "support/RecordingInstrumenter.h"

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace GLFilterPackTest
{
// What the colour target holds before a run: a colour no drawing gives by chance.
constexpr std::array<float, 4> Background = {0.25f, 0.5f, 0.75f, 0.125f};

class DrawingFilterGLTest : public GLFilterPackGLTest
{
protected:
    void SetUp() override
    {
        GLFilterPackGLTest::SetUp();
        m_Programs = LivingNames(glIsProgram);
        m_FrameBuffers = LivingNames(glIsFramebuffer);
    }
    void TearDown() override
    {
        for (GLuint buffer : m_vBuffers)
            glDeleteBuffers(1, &buffer);
        GLFilterPackGLTest::TearDown();
    }

    // A new source of the type connected to the filter's input.
    template <typename S>
    std::shared_ptr<S> Source(const std::string& type, const std::string& input)
    {
        std::shared_ptr<S> source = Add<S>(type);
        Connect(*source, "Out", *m_pFilter, input);
        return source;
    }

    // The targets from texture sources, a DEPTH_COMPONENT32F depth and an RGBA32F colour texture
    // of the sizes, cleared; probes at "Depth" and at the surface's output "Color".
    void AddTargets(int depthSize, int colourSize)
    {
        m_pDepth = Source<TextureSource2D>("Test.Source.Texture2D", m_sDepthInput);
        m_pColour = Source<TextureSource2D>("Test.Source.Texture2D", "Color-Target");
        m_pDepth->m_Value.m_uiID = Keep(MakeTexture2D(GL_DEPTH_COMPONENT32F, depthSize, depthSize));
        m_pColour->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA32F, colourSize, colourSize));
        m_pDepthProbe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*m_pFilter, "Depth", *m_pDepthProbe, "In");
        m_pColourProbe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*m_pFilter, "Color", *m_pColourProbe, "In");
        ClearTargets();
    }

    // After a blueprint load: the filter of the type and its targets' sources and probes, the
    // sources given the target textures they had before.
    void FindFilterAndTargets(const std::string& type)
    {
        const GLuint depth = m_pDepth->m_Value.m_uiID;
        const GLuint colour = m_pColour->m_Value.m_uiID;
        m_pFilter = FilterOfType(type);
        m_pDepth = Neighbour<TextureSource2D>(*m_pFilter, m_sDepthInput);
        m_pColour = Neighbour<TextureSource2D>(*m_pFilter, "Color-Target");
        m_pDepthProbe = Neighbour<TextureProbe2D>(*m_pFilter, "Depth");
        m_pColourProbe = Neighbour<TextureProbe2D>(*m_pFilter, "Color", true);
        m_pDepth->m_Value.m_uiID = depth;
        m_pColour->m_Value.m_uiID = colour;
    }

    // Colour to the background, depth to 1.
    void ClearTargets()
    {
        const float far = 1.0f;
        glClearTexImage(m_pColour->m_Value.m_uiID, 0, GL_RGBA, GL_FLOAT, Background.data());
        glClearTexImage(m_pDepth->m_Value.m_uiID, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
    }

    bool TargetsUntouched() const
    {
        const std::vector<float> colours = ReadTexture2D(m_pColour->m_Value.m_uiID);
        const std::vector<float> depths = ReadDepth2D(m_pDepth->m_Value.m_uiID);
        for (size_t i = 0; i < depths.size(); ++i)
            if (depths[i] != 1.0f || !std::equal(Background.begin(), Background.end(), &colours[4 * i]))
                return false;
        return true;
    }

    // Whether the last run handed on the very target objects it received, valid.
    bool OutputsHandedOn() const
    {
        auto handedOn = [](const TextureProbe2D& probe, const TextureSource2D& source) {
            return !probe.m_vSeen.empty() && probe.m_vSeen.back().m_pData == &source.m_Value &&
                   probe.m_vSeen.back().m_bValid;
        };
        return handedOn(*m_pDepthProbe, *m_pDepth) && handedOn(*m_pColourProbe, *m_pColour);
    }
    // Whether the last run handed nothing on.
    bool NothingHandedOn() const
    {
        return !m_pDepthProbe->m_vSeen.empty() && m_pDepthProbe->m_vSeen.back().m_pData == nullptr &&
               !m_pColourProbe->m_vSeen.empty() && m_pColourProbe->m_vSeen.back().m_pData == nullptr;
    }

    // A run that must do nothing (a required input without data): the GL state, the targets and
    // the outputs stay as they were.
    void ExpectARunDoesNothing()
    {
        const DrawingState before = DrawingState::Now();
        Run();
        EXPECT_EQ(before, DrawingState::Now());
        EXPECT_TRUE(TargetsUntouched());
        EXPECT_TRUE(NothingHandedOn());
    }

    // A buffer holding the floats, deleted at the end of the test.
    GLuint MakeBuffer(const std::vector<float>& floats)
    {
        GLuint buffer = 0;
        glCreateBuffers(1, &buffer);
        glNamedBufferData(buffer, GLsizeiptr(floats.size() * sizeof(float)), floats.data(), GL_STATIC_DRAW);
        m_vBuffers.push_back(buffer);
        return buffer;
    }

    // The filter's program and framebuffer: the only ones made since the test began (a
    // framebuffer counts once it has been bound, in the first run).
    GLuint FilterProgram() const { return Only(Added(m_Programs, LivingNames(glIsProgram)), "program"); }
    GLuint FilterFrameBuffer() const
    {
        return Only(Added(m_FrameBuffers, LivingNames(glIsFramebuffer)), "framebuffer");
    }

    // A run with a colour texture as the depth target (an incomplete framebuffer) throws and
    // leaves the state as it found it and no texture attached.
    void ExpectAnIncompleteFrameBufferThrows()
    {
        m_pDepth->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA32F, 16, 16));
        glViewport(1, 2, 3, 4);
        const DrawingState before = DrawingState::Now();
        EXPECT_EQ("OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )",
                  UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
        EXPECT_EQ(before, DrawingState::Now());
        for (GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT})
        {
            GLint name = -1;
            glGetNamedFramebufferAttachmentParameteriv(FilterFrameBuffer(), attachment,
                                                       GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
            EXPECT_EQ(0, name) << attachment;
        }
    }

    // After a run: "Reset" deletes the framebuffer and the program and makes one new program, the
    // next run draws again (runAndCheck clears, runs and checks the picture), and the filter's end
    // leaves no framebuffer or program of it.
    void ExpectResetAndDestructionDeleteTheFilterObjects(const std::function<void()>& runAndCheck)
    {
        runAndCheck();
        const GLuint frameBuffer = FilterFrameBuffer();
        const GLuint program = FilterProgram();
        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        pane.Press("Reset");
        EXPECT_FALSE(glIsFramebuffer(frameBuffer));
        EXPECT_FALSE(glIsProgram(program));
        EXPECT_EQ(1u, Added(m_Programs, LivingNames(glIsProgram)).size()) << "one program replaces the old one";

        runAndCheck();
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        EXPECT_EQ(m_Programs, LivingNames(glIsProgram));
        EXPECT_EQ(m_FrameBuffers, LivingNames(glIsFramebuffer));
    }

    // A fresh blueprint for the next case of a table; the filter goes with the old one.
    void NextCase()
    {
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
    }

    std::shared_ptr<Filter> m_pFilter;
    // The filter's depth target input.
    std::string m_sDepthInput = "Target Depth";
    std::shared_ptr<TextureSource2D> m_pDepth;
    std::shared_ptr<TextureSource2D> m_pColour;
    std::shared_ptr<TextureProbe2D> m_pDepthProbe;
    std::shared_ptr<TextureProbe2D> m_pColourProbe;
    std::set<GLuint> m_Programs;
    std::set<GLuint> m_FrameBuffers;

private:
    static GLuint Only(const std::set<GLuint>& names, const char* what)
    {
        if (names.size() != 1)
            throw std::logic_error(std::to_string(names.size()) + " new objects of the kind " + what);
        return *names.begin();
    }

    std::vector<GLuint> m_vBuffers;
};
} // namespace GLFilterPackTest

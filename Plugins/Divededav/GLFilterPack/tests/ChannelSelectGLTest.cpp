// The channel selection on the real driver: every choice of kept channels copies exactly those
// channels of "Color In" and zeroes the rest; changes in the pane rebuild the program once, at the
// next run, keeping "Color In" and its edge; the choices go through the blueprint file (a program
// that does not compile is reported with the compiler's text: ReducedDriverGLTest.cpp).
#include "Plugins/Divededav/GLFilterPack/tests/support/ScreenSpacePassTestSupport.h"

#include <set>

namespace
{
using namespace GLFilterPackTest;

const char* const KeepLabels[] = {"Keep R", "Keep G", "Keep B", "Keep A"};

class ChannelSelectGLTest : public ScreenSpacePassGLTest
{
protected:
    ChannelSelectGLTest() : m_Case(PassCaseOf("OpenGL.Texture.ChannelSelection")) {}

    void SetUp() override
    {
        ScreenSpacePassGLTest::SetUp();
        m_Programs = LivingNames(glIsProgram);
    }

    // Whether every texel of the target holds the kept channels of "Color In" and zero elsewhere.
    static void ExpectKept(const PassGraph& graph, const std::array<bool, 4>& keep)
    {
        const std::vector<float> input = ReadTexture2D(graph.inputs[0]->m_Value.m_uiID);
        const std::vector<float> output = ReadTexture2D(graph.target->m_Value.m_uiID);
        ASSERT_EQ(input.size(), output.size());
        int wrong = 0;
        for (size_t i = 0; i < output.size(); ++i)
            wrong += output[i] != (keep[i % 4] ? input[i] : 0.0f);
        EXPECT_EQ(0, wrong) << "differing channels";
    }

    // The filter's one living program (made since the test began).
    GLuint FilterProgram() const
    {
        const std::set<GLuint> programs = Added(m_Programs, LivingNames(glIsProgram));
        return programs.size() == 1 ? *programs.begin() : 0;
    }

    const PassCase m_Case;
    std::set<GLuint> m_Programs;
};

TEST_F(ChannelSelectGLTest, EveryChoiceKeepsExactlyItsChannels)
{
    for (unsigned flags = 0; flags < 16; ++flags)
    {
        SCOPED_TRACE("flags " + std::to_string(flags));
        m_pBlueprint = NewBlueprint();
        const PassGraph graph = Build(m_Case);
        Feed(graph, m_Case, 17, 16);
        std::array<bool, 4> keep{};
        UlvoTest::RecordingInstrumenter pane;
        graph.filter->Instrument(pane);
        for (unsigned channel = 0; channel < 4; ++channel)
        {
            keep[channel] = (flags >> channel & 1u) != 0;
            pane.Set<bool>(KeepLabels[channel], keep[channel]);
        }
        Run();
        ASSERT_TRUE(HandedOnTheTarget(graph));
        ExpectKept(graph, keep);
    }
}

TEST_F(ChannelSelectGLTest, ChangesRebuildOnceAtTheNextRunAndColorInKeepsItsEdge)
{
    const PassGraph graph = Build(m_Case);
    Feed(graph, m_Case);
    UlvoTest::RecordingInstrumenter pane;
    graph.filter->Instrument(pane);
    EXPECT_EQ((std::vector<std::string>{"Main Device", "Main Context", "Reset", "Keep R", "Keep G", "Keep B", "Keep A"}),
              pane.Labels());
    Run();
    const GLuint first = FilterProgram();
    ASSERT_NE(0u, first);

    // Two toggles between two runs: the choice is as before, yet the next run builds once.
    pane.Set<bool>("Keep B", false);
    pane.Set<bool>("Keep B", true);
    EXPECT_EQ(first, FilterProgram()) << "nothing is built in the pane";
    Run();
    const GLuint second = FilterProgram();
    EXPECT_NE(0u, second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(glIsProgram(first));
    Run();
    EXPECT_EQ(second, FilterProgram()) << "no rebuild without a change";

    pane.Set<bool>("Keep R", false);
    pane.Set<bool>("Keep A", false);
    Run();
    EXPECT_NE(second, FilterProgram());
    EXPECT_EQ(1u, m_pBlueprint->GetEdgesOfPort(FindPort(*graph.filter, "Color In")).size());
    EXPECT_EQ((std::vector<std::string>{"Target Texture", "Output", "Color In"}), PortNames(*graph.filter));
    ExpectKept(graph, {false, true, true, false});
}

TEST_F(ChannelSelectGLTest, TheChoicesAreStoredAsOneOrZeroAndALoadedZeroBuildsWithoutItsLine)
{
    {
        const PassGraph graph = Build(m_Case);
        UlvoTest::RecordingInstrumenter pane;
        graph.filter->Instrument(pane);
        pane.Set<bool>("Keep G", false);
    }
    TiXmlDocument document;
    SaveAndLoad(document,
                [this](TiXmlDocument& file) {
                    const TiXmlElement& saved = SavedUserData(file, m_Case.type);
                    const char* expected[] = {"1", "0", "1", "1"};
                    for (int channel = 0; channel < 4; ++channel)
                    {
                        const std::string key = "bKeepChannel_" + std::to_string(channel);
                        ASSERT_NE(nullptr, saved.FirstChildElement(key.c_str()));
                        EXPECT_STREQ(expected[channel], saved.FirstChildElement(key.c_str())->Attribute("value"))
                            << key;
                    }
                    SavedUserData(file, m_Case.type).FirstChildElement("bKeepChannel_3")->SetAttribute("value", "0");
                });
    const PassGraph loaded = Find(m_Case);
    Feed(loaded, m_Case);
    Run();
    ASSERT_TRUE(HandedOnTheTarget(loaded));
    ExpectKept(loaded, {true, false, true, false});
}
} // namespace

// The filter "Picking": its ports, pane and stored form; the pixel it reads under the click on a
// hand-filled 8 x 8 node-colour texture; the search clock, the texts and "Out Texture", and which
// runs flag them valid; the GL objects it makes and the ones it only borrows.
#include "support/GLPluginGraphTest.h"
#include "support/RecordingInstrumenter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace Ulvo::DiveDedav;
using Ulvo::Vector3i;
using Ulvo::OpenGL::TextureObject2D;
using UlvoTest::DataAt;
using UlvoTest::FactoryOf;
using UlvoTest::FindPort;
using UlvoTest::LivingNames;
using UlvoTest::ProbeFilterT;
using UlvoTest::SourceFilterT;
using UlvoTest::TextureProbe2D;
using UlvoTest::TextureSource2D;

using IntSource = SourceFilterT<int>;
using FloatSource = SourceFilterT<float>;
using ColorSource = SourceFilterT<Vector3i>;
using StringProbe = ProbeFilterT<std::string>;

using Rgba = std::array<std::uint8_t, 4>;

// The case tables below spell the edges out as 7 and 8, so another size means rewriting their
// clicks and colours as well.
const int Size = 8;

// The node-colour texture's texel at column x, row y (row 0 at the bottom): (x + 1, y + 1, 200),
// opaque, so that every texel tells where it was read.
Rgba TexelAt(int x, int y)
{
    // The casts are needed because braces refuse to narrow an int. TexelAt(2, 6) gives (3, 7,
    // 200), the colour that most searches below look for.
    return {std::uint8_t(x + 1), std::uint8_t(y + 1), 200, 255};
}

// A "Picking" with a source on each of its seven inputs and a probe on each output: the click,
// the colour sought, an 8 x 8 node-colour texture, the time, and two pictures.
class PickTest : public UlvoTest::GLPluginGraphTest
{
protected:
    PickTest() : GLPluginGraphTest(L"InversePerspective") {}

    // The types registered here must be known before Build, whose Feed and ProbeOn add filters by
    // these names.
    void SetUp() override
    {
        GLPluginGraphTest::SetUp();
        Registry().RegisterFilter("Test.Source.Int", FactoryOf<IntSource>());
        Registry().RegisterFilter("Test.Source.Float", FactoryOf<FloatSource>());
        Registry().RegisterFilter("Test.Source.Vector3i", FactoryOf<ColorSource>());
        Registry().RegisterFilter("Test.Probe.String", FactoryOf<StringProbe>());
        // The node-colour texture is the one whose pixels matter. The two 4 x 4 pictures stay
        // unfilled, since the tests compare nothing but their GL names.
        m_NodeColor = Keep(UlvoTest::MakeTexture2D(GL_RGBA8, Size, Size));
        m_Target = Keep(UlvoTest::MakeTexture2D(GL_RGBA8, 4, 4));
        m_Initial = Keep(UlvoTest::MakeTexture2D(GL_RGBA8, 4, 4));
        FillNodeColor();
    }

    // The filter deletes its framebuffer when it is destroyed, so both references to it, the
    // fixture's and the blueprint's, go before the base tears down.
    void TearDown() override
    {
        m_pFilter.reset();
        m_pBlueprint.reset();
        GLPluginGraphTest::TearDown();
    }

    // Writes all texels, row 0 first as GL expects, and so also undoes what SetTexel changed in an
    // earlier case.
    void FillNodeColor()
    {
        std::vector<std::uint8_t> texels;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
            {
                const Rgba texel = TexelAt(x, y);
                texels.insert(texels.end(), texel.begin(), texel.end());
            }
        glTextureSubImage2D(m_NodeColor, 0, 0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    // Here y counts from the bottom, as in the texture, whereas Click counts from the top; a
    // caller that starts from a click must convert with Size - 1 - y.
    void SetTexel(int x, int y, const Rgba& texel)
    {
        glTextureSubImage2D(m_NodeColor, 0, x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
    }

    // The filter is added first because Feed connects each new source to m_pFilter. The returned
    // sources are kept so that a test can change an input between runs.
    void Build()
    {
        m_pFilter = Add("Picking");
        m_pX = Feed<IntSource>("Int", "Mouse Position X");
        m_pY = Feed<IntSource>("Int", "Mouse Position Y");
        m_pSought = Feed<ColorSource>("Vector3i", "Correct Color");
        m_pNodeColor = Feed<TextureSource2D>("Texture2D", "Node Color");
        m_pTime = Feed<FloatSource>("Float", "System Time");
        m_pTarget = Feed<TextureSource2D>("Texture2D", "Texture Target");
        m_pInitial = Feed<TextureSource2D>("Texture2D", "Initial Texture");
        // With both coordinates at -1 no pixel is read, so a search that is started goes on until
        // a test calls Click.
        m_pX->m_Value = -1;
        m_pY->m_Value = -1;
        m_pNodeColor->m_Value.m_uiID = m_NodeColor;
        m_pTarget->m_Value.m_uiID = m_Target;
        m_pInitial->m_Value.m_uiID = m_Initial;
        m_pStatus = ProbeOn<StringProbe>(*m_pFilter, "Out String", "String");
        m_pUser = ProbeOn<StringProbe>(*m_pFilter, "Out String User", "String");
        m_pPicture = ProbeOn<TextureProbe2D>(*m_pFilter, "Out Texture", "Texture2D");
    }

    // S must be the type registered under "Test.Source." + kind: Feed<IntSource>("Int", "Mouse
    // Position X") adds a "Test.Source.Int" and connects its "Out" to that input.
    template <typename S>
    std::shared_ptr<S> Feed(const std::string& kind, const std::string& input)
    {
        auto source = Add<S>("Test.Source." + kind);
        Connect(*source, "Out", *m_pFilter, input);
        return source;
    }

    // Calls the button's callback through a freshly recorded pane. It does not run the graph, so
    // the outputs are looked at after the next Run.
    void Press(const std::string& button)
    {
        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        pane.Press(button);
    }

    // A click at (x, y), counted from the top left.
    void Click(int x, int y)
    {
        // The position stays on the inputs until the next Click, so every later run sees the same
        // click again.
        m_pX->m_Value = x;
        m_pY->m_Value = y;
    }

    // These three read the data behind the filter's own output ports, not the probes' records, so
    // they show the current value whether or not the last run flagged it.
    std::string Status() const { return *DataAt<std::string>(*m_pFilter, "Out String"); }
    std::string User() const { return *DataAt<std::string>(*m_pFilter, "Out String User"); }
    GLuint Picture() const { return DataAt<TextureObject2D>(*m_pFilter, "Out Texture")->m_uiID; }
    // Whether the last run flagged "Out String", "Out String User" and "Out Texture" valid.
    std::array<bool, 3> Flags() const
    {
        // Needs at least one run before it: back() on an empty record is undefined.
        return {m_pStatus->m_vSeen.back().m_bValid, m_pUser->m_vSeen.back().m_bValid,
                m_pPicture->m_vSeen.back().m_bValid};
    }

    GLuint m_NodeColor = 0;
    GLuint m_Target = 0;
    GLuint m_Initial = 0;
    std::shared_ptr<Filter> m_pFilter;
    std::shared_ptr<IntSource> m_pX;
    std::shared_ptr<IntSource> m_pY;
    std::shared_ptr<ColorSource> m_pSought;
    std::shared_ptr<TextureSource2D> m_pNodeColor;
    std::shared_ptr<FloatSource> m_pTime;
    std::shared_ptr<TextureSource2D> m_pTarget;
    std::shared_ptr<TextureSource2D> m_pInitial;
    std::shared_ptr<StringProbe> m_pStatus;
    std::shared_ptr<StringProbe> m_pUser;
    std::shared_ptr<TextureProbe2D> m_pPicture;
};

TEST_F(PickTest, HasTenPortsTwoButtonsAndStoresOnlyTheTenHandles)
{
    Build();
    // In port order, since the handles are compared index by index: seven inputs, then three
    // outputs.
    const std::vector<std::array<std::string, 2>> ports = {
        {"Mouse Position X", "Ulvo::IntPort"}, {"Mouse Position Y", "Ulvo::IntPort"}, {"Correct Color", "Ulvo::Vector3iPort"}, {"Node Color", "Ulvo::OpenGL::TexturePort2D"}, {"System Time", "Ulvo::FloatPort"}, {"Texture Target", "Ulvo::OpenGL::TexturePort2D"}, {"Initial Texture", "Ulvo::OpenGL::TexturePort2D"}, {"Out String", "Ulvo::StringPort"}, {"Out String User", "Ulvo::StringPort"}, {"Out Texture", "Ulvo::OpenGL::TexturePort2D"}};
    const auto& handles = m_pFilter->GetPortHandles();
    ASSERT_EQ(ports.size(), handles.size());
    for (size_t i = 0; i < ports.size(); ++i)
    {
        SCOPED_TRACE(ports[i][0]);
        const Port& port = *handles[i];
        EXPECT_EQ(ports[i][0], port.GetName());
        EXPECT_EQ(ports[i][1], port.GetNameOfClass());
        EXPECT_EQ(i >= 7, port.IsSourcePort());
        EXPECT_FALSE(port.IsOptional());
    }

    UlvoTest::RecordingInstrumenter pane;
    m_pFilter->Instrument(pane);
    EXPECT_EQ((std::vector<std::string>{"Start", "Reset"}), pane.Labels());
    for (const auto& row : pane.Rows())
        EXPECT_EQ("AddCallback", row.m_sKind) << row.m_sLabel;

    // Saved, loaded and run: the ten connections stay, and no device or context is stored.
    m_pFilter.reset();
    TiXmlDocument document;
    SaveAndLoad(document);
    // The whole list is compared, order included, so one more stored key, or a renamed one, fails
    // here.
    EXPECT_EQ((std::vector<std::string>{"hX", "hY", "hCorrectColor", "hNodeColor", "iSystemTime", "hTextureTarget",
                                        "hInitialTexture", "hStringOut", "hStringOutUser", "hTextureOut"}),
              SavedKeys(document, "Picking"));
    m_pFilter = FilterOfType("Picking");
    const std::vector<std::array<std::string, 2>> neighbours = {
        {"Mouse Position X", "Test.Source.Int"}, {"Mouse Position Y", "Test.Source.Int"}, {"Correct Color", "Test.Source.Vector3i"}, {"Node Color", "Test.Source.Texture2D"}, {"System Time", "Test.Source.Float"}, {"Texture Target", "Test.Source.Texture2D"}, {"Initial Texture", "Test.Source.Texture2D"}, {"Out String", "Test.Probe.String"}, {"Out String User", "Test.Probe.String"}, {"Out Texture", "Test.Probe.Texture2D"}};
    for (const auto& expected : neighbours)
        EXPECT_EQ(expected[1], Neighbour(*m_pFilter, expected[0])->GetTypeName()) << expected[0];
    // The loaded graph has sources of its own. m_pNodeColor and the other members still point to
    // those made by Build, so the textures are set on the neighbours found through the ports.
    Neighbour<TextureSource2D>(*m_pFilter, "Node Color")->m_Value.m_uiID = m_NodeColor;
    Neighbour<TextureSource2D>(*m_pFilter, "Initial Texture")->m_Value.m_uiID = m_Initial;
    Run();
    // No search has been started, so the output hands on the initial picture; "Texture Target" can
    // stay unset.
    EXPECT_EQ(m_Initial, Picture());
    EXPECT_EQ(m_Initial, Neighbour<TextureProbe2D>(*m_pFilter, "Out Texture")->m_vSeen.back().m_Value.m_uiID);
}

// One search per case: Start, a click, one run. The click counts from the top left, so it reads
// texture row 7 - y; a click outside the texture reads nothing, and the search goes on.
TEST_F(PickTest, ReadsThePixelUnderTheClickAndEndsTheSearchOnItsColour)
{
    struct Case
    {
        const char* what;
        int x, y;
        bool overwrite; // the texel under the click becomes `texel` first
        // Used only with overwrite. Its alpha matters too: a texel of alpha 0 does not match even
        // when its colour does, while alpha 1 is enough.
        Rgba texel;
        // Compared by the low 8 bits of each component: 257 matches a red of 1, and 515 a blue of
        // 3.
        Vector3i sought;
        bool found;
    };
    // A click at (2, 1) reads row 7 - 1 = 6, the texel (3, 7, 200); a flip off by one would read
    // row 7 and find (3, 8, 200). The clicks outside seek the colour of the nearest edge texel, so
    // that a clamped read would be noticed: x = 8 in the top row would clamp to column 7, row 7,
    // which is (8, 8, 200).
    const Case cases[] = {
        {"(2, 1) reads row 6", 2, 1, false, {}, {{3, 7, 200}}, true},
        {"(2, 1) does not read row 7", 2, 1, false, {}, {{3, 8, 200}}, false},
        {"top left", 0, 0, false, {}, {{1, 8, 200}}, true},
        {"bottom right", 7, 7, false, {}, {{8, 1, 200}}, true},
        {"x = 8 is outside", 8, 0, false, {}, {{8, 8, 200}}, false},
        {"x = -1 reads nothing", -1, 3, false, {}, {{1, 5, 200}}, false},
        {"y = 8 is outside", 3, 8, false, {}, {{4, 1, 200}}, false},
        {"y = -1 reads nothing", 3, -1, false, {}, {{4, 8, 200}}, false},
        {"x and y = -1", -1, -1, false, {}, {{1, 8, 200}}, false},
        {"the sought colour", 4, 4, true, {1, 2, 3, 255}, {{1, 2, 3}}, true},
        {"another colour", 4, 4, true, {1, 2, 4, 255}, {{1, 2, 3}}, false},
        {"red 0 is found", 5, 2, true, {0, 5, 0, 255}, {{0, 5, 0}}, true},
        {"id 0 is found", 5, 2, true, {0, 0, 0, 255}, {{0, 0, 0}}, true},
        {"low 8 bits", 1, 6, true, {1, 2, 3, 255}, {{256 + 1, 2, 512 + 3}}, true},
        {"alpha 0 with the sought colour", 4, 4, true, {1, 2, 3, 0}, {{1, 2, 3}}, false},
        {"alpha 0 with id 0", 4, 4, true, {0, 0, 0, 0}, {{0, 0, 0}}, false},
        {"alpha 1 of 255", 4, 4, true, {1, 2, 3, 1}, {{1, 2, 3}}, true},
    };
    // One filter serves all cases, so each case begins in the state the one before it left, be
    // that a finished search or a running one.
    Build();
    m_pTime->m_Value = 10.0f;
    Run();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FillNodeColor();
        // A click at y = 4 reads row 3, so that is the row to overwrite.
        if (c.overwrite)
            SetTexel(c.x, Size - 1 - c.y, c.texel);
        // Start takes its time from the last run, so this run has to deliver 10 before the button
        // is pressed.
        m_pTime->m_Value = 10.0f;
        Run();
        Press("Start");
        // Set after the run at 10, so that the run at 11 is the first to see this case's click and
        // colour together.
        m_pSought->m_Value = c.sought;
        Click(c.x, c.y);
        m_pTime->m_Value = 11.0f;
        Run();
        EXPECT_EQ(c.found ? "Building found!" : "Not found yet...", User());
        // The status is the user's text plus 11 - 10 = 1 second, written with six decimals.
        EXPECT_EQ(User() + "\nTime: 1.000000", Status());
        // A search that goes on keeps the clock running.
        m_pTime->m_Value = 12.0f;
        // The click is still in place. A search that missed reads the same pixel again and shows
        // 12 - 10 = 2 seconds, while a finished one keeps its 1.
        Run();
        EXPECT_EQ(User() + (c.found ? "\nTime: 1.000000" : "\nTime: 2.000000"), Status());
    }
}

TEST_F(PickTest, TimesTheSearchFromStartToTheFindingRun)
{
    Build();
    m_pSought->m_Value = Vector3i{{3, 7, 200}};
    // Start before any run has delivered a time: nothing changes.
    Press("Start");
    // This click is on the sought colour, yet without a running search it changes neither text.
    Click(2, 1);
    Run();
    EXPECT_EQ("", Status());
    EXPECT_EQ("", User());
    EXPECT_EQ(m_Initial, Picture());

    // Moved off the sought colour, or the first run after Start would end the search.
    Click(-1, -1);
    m_pTime->m_Value = 10.0f;
    Run();
    Press("Start");
    m_pTime->m_Value = 12.5f;
    Run();
    EXPECT_EQ("Not found yet...\nTime: 2.500000", Status());
    EXPECT_EQ("Not found yet...", User());
    // A search switches the output from the initial picture to the target.
    EXPECT_EQ(m_Target, Picture());

    // Found at 13.25; later runs keep that time, clicks or not.
    Click(2, 1);
    // 13.25 - 10 = 3.25. The times used here are exact in binary, so the six decimals come out
    // without rounding.
    m_pTime->m_Value = 13.25f;
    Run();
    EXPECT_EQ("Building found!\nTime: 3.250000", Status());
    EXPECT_EQ("Building found!", User());
    for (float time : {20.0f, 30.0f})
    {
        m_pTime->m_Value = time;
        // At 20 the click is on another texel, (1, 7, 200), and at 30 on the sought one again;
        // neither changes the finished result.
        Click(time == 20.0f ? 0 : 2, 1);
        Run();
        EXPECT_EQ("Building found!\nTime: 3.250000", Status());
    }

    // Start again restarts the clock from the current time and searches again.
    Press("Start");
    // No texel has a blue of 9, so the click still resting on (2, 1) cannot end the new search.
    m_pSought->m_Value = Vector3i{{9, 9, 9}};
    // The clock restarted at 30, the time of the last run, which gives 1.5.
    m_pTime->m_Value = 31.5f;
    Run();
    EXPECT_EQ("Not found yet...\nTime: 1.500000", Status());
    EXPECT_EQ("Not found yet...", User());
    EXPECT_EQ(m_Target, Picture());
}

// {what happens before the run, expected texts and picture, expected flags of the run}.
TEST_F(PickTest, FlagsEachOutputInTheRunsInWhichItChanged)
{
    Build();
    m_pSought->m_Value = Vector3i{{3, 7, 200}};
    struct Step
    {
        const char* what;
        std::function<void()> before;
        const char* status;
        const char* user;
        // True when "Out Texture" should carry m_Target, false for m_Initial.
        bool target;
        // In the order of Flags(): status, user text, picture.
        std::array<bool, 3> flags;
    };
    // The steps build on each other and cannot be reordered. The idle run delivers 10, so Start
    // followed by 10.5 shows 0.5. After the finding the output still follows "Texture Target",
    // which is why exchanging that input alone flags the picture. Reset empties the user's text
    // and returns to the initial picture; it flags all three outputs, although the status text and
    // the picture's name are the same as in the run before.
    const std::vector<Step> steps = {
        {"first run", [] {}, "", "", false, {true, true, true}},
        {"idle", [this] { m_pTime->m_Value = 10.0f; }, "", "", false, {false, false, false}},
        {"Start", [this] { Press("Start"); m_pTime->m_Value = 10.5f; }, "Not found yet...\nTime: 0.500000", "Not found yet...", true, {true, true, true}},
        {"the same time", [] {}, "Not found yet...\nTime: 0.500000", "Not found yet...", true, {false, false, false}},
        {"time goes on", [this] { m_pTime->m_Value = 11.0f; }, "Not found yet...\nTime: 1.000000", "Not found yet...", true, {true, false, false}},
        {"found", [this] { Click(2, 1); m_pTime->m_Value = 12.0f; }, "Building found!\nTime: 2.000000", "Building found!", true, {true, true, false}},
        {"after the finding", [this] { m_pTime->m_Value = 13.0f; }, "Building found!\nTime: 2.000000", "Building found!", true, {false, false, false}},
        {"another picture", [this] { m_pTarget->m_Value.m_uiID = m_Initial; }, "Building found!\nTime: 2.000000", "Building found!", false, {false, false, true}},
        {"Reset", [this] { m_pTarget->m_Value.m_uiID = m_Target; Press("Reset"); }, "Building found!\nTime: 2.000000", "", false, {true, true, true}},
        {"idle again", [this] { m_pTime->m_Value = 14.0f; }, "Building found!\nTime: 2.000000", "", false, {false, false, false}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.before();
        Run();
        EXPECT_EQ(step.status, Status());
        EXPECT_EQ(step.user, User());
        EXPECT_EQ(step.target ? m_Target : m_Initial, Picture());
        // Each run is checked on its own, because Flags() looks only at the probes' latest
        // records.
        EXPECT_EQ(step.flags, Flags());
        // The probes see the filter's own members.
        EXPECT_EQ(DataAt<std::string>(*m_pFilter, "Out String"), m_pStatus->m_vSeen.back().m_pData);
        EXPECT_EQ(DataAt<TextureObject2D>(*m_pFilter, "Out Texture"), m_pPicture->m_vSeen.back().m_pData);
    }
}

// A run whose "Node Color" (or any other input) carries nothing does nothing: the clock stands,
// the texts stay, nothing is flagged and nothing is thrown.
TEST_F(PickTest, DoesNothingInARunWithAnInputWithoutData)
{
    Build();
    m_pSought->m_Value = Vector3i{{3, 7, 200}};
    m_pTime->m_Value = 10.0f;
    Run();
    Press("Start");
    m_pTime->m_Value = 11.0f;
    Run();
    ASSERT_EQ("Not found yet...\nTime: 1.000000", Status());
    // Each entry makes one source hand on a null pointer when called with true, and its own value
    // again with false.
    const std::vector<std::function<void(bool)>> withholds = {
        [this](bool withhold) { m_pNodeColor->m_pHandOn = withhold ? nullptr : &m_pNodeColor->m_Value; },
        [this](bool withhold) { m_pTime->m_pHandOn = withhold ? nullptr : &m_pTime->m_Value; },
        [this](bool withhold) { m_pX->m_pHandOn = withhold ? nullptr : &m_pX->m_Value; },
        [this](bool withhold) { m_pSought->m_pHandOn = withhold ? nullptr : &m_pSought->m_Value; },
        [this](bool withhold) { m_pTarget->m_pHandOn = withhold ? nullptr : &m_pTarget->m_Value; },
    };
    for (size_t i = 0; i < withholds.size(); ++i)
    {
        SCOPED_TRACE(i);
        withholds[i](true);
        // On the sought colour and at a later time, so a run that did any work would show in the
        // text, as a finding or as 5 seconds.
        Click(2, 1);
        m_pTime->m_Value = 15.0f;
        EXPECT_NO_THROW(Run());
        EXPECT_EQ("Not found yet...\nTime: 1.000000", Status());
        EXPECT_EQ("Not found yet...", User());
        EXPECT_EQ((std::array<bool, 3>{false, false, false}), Flags());
        withholds[i](false);
        // The click must leave the sought colour before the next run, which has all its inputs
        // again and would otherwise end the search.
        Click(-1, -1);
        // Back to 11, so that this run writes "Time: 1.000000" again and the next entry starts
        // from the same text.
        m_pTime->m_Value = 11.0f;
        Run();
    }
    Click(2, 1);
    m_pTime->m_Value = 15.0f;
    Run();
    // 15 - 10 = 5: the runs without data neither stopped the search nor moved its start.
    EXPECT_EQ("Building found!\nTime: 5.000000", Status());
}

TEST_F(PickTest, DeletesItsFramebufferAndNeitherBorrowedPicture)
{
    // Taken before Build, so that the difference below holds only names that came to life since.
    const std::set<GLuint> before = LivingNames(glIsFramebuffer);
    Build();
    m_pTime->m_Value = 10.0f;
    Click(2, 1);
    Run(); // a framebuffer name is an object once bound
    Press("Start");
    Run();
    const std::set<GLuint> made = UlvoTest::Added(before, LivingNames(glIsFramebuffer));
    // One name after two runs: the second run uses the framebuffer of the first.
    ASSERT_EQ(1u, made.size());
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // The filter leaves the default framebuffer bound.
    EXPECT_EQ(0, bound);

    // The blueprint holds the filter as well, so it is replaced too; only then is the filter
    // destroyed and its framebuffer deleted.
    m_pFilter.reset();
    m_pBlueprint = NewBlueprint();
    EXPECT_FALSE(glIsFramebuffer(*made.begin()));
    // The node-colour texture is borrowed just like the two pictures, so all three must outlive
    // the filter.
    for (GLuint texture : {m_NodeColor, m_Target, m_Initial})
        EXPECT_TRUE(glIsTexture(texture)) << texture;
}
} // namespace

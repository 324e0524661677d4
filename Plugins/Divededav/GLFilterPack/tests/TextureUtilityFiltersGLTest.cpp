// The texture utilities on the real driver: size queries, the flipper and mipmap generation,
// what each does with an input that carries nothing, and each through a blueprint file.
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"

#include <array>
#include <functional>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::OpenGL::TextureObject2D;
using Ulvo::OpenGL::TextureObject3D;

// The helpers take a plain Filter and find out by cast whether it is a 2D or a 3D source, so tests
// driven by a table need not know which kind feeds a port.
class TextureUtilityFiltersGLTest : public GLFilterPackGLTest
{
protected:
    void SetUp() override
    {
        GLFilterPackGLTest::SetUp();
        // A second source kind, so that a loaded graph tells the flipper's two sources apart.
        Registry().RegisterFilter("Test.Source.Texture2D.Second", FactoryOf<TextureSource2D>());
    }

    // Sets the texture a source of either kind hands on.
    static void SetTexture(Filter& source, GLuint texture)
    {
        // The pointer cast gives null for a 3D source, which leads to the other branch. The
        // reference cast there throws std::bad_cast for a filter of neither kind, so a wrong
        // neighbour fails the test instead of being ignored.
        if (auto* source2D = dynamic_cast<TextureSource2D*>(&source))
            source2D->m_Value.m_uiID = texture;
        else
            dynamic_cast<TextureSource3D&>(source).m_Value.m_uiID = texture;
    }
    // Switches a source between handing on null and handing on its own value. The connection
    // stays, so the filter sees a connected input without data, and m_Value keeps its texture for
    // a later switch back.
    static void HandOnNothing(Filter& source, bool nothing)
    {
        if (auto* source2D = dynamic_cast<TextureSource2D*>(&source))
            source2D->m_pHandOn = nothing ? nullptr : &source2D->m_Value;
        else
        {
            auto& source3D = dynamic_cast<TextureSource3D&>(source);
            source3D.m_pHandOn = nothing ? nullptr : &source3D.m_Value;
        }
    }
};

// A filter of the plug-in with a test source at each input and a probe at each output.
struct Graph
{
    // The port is the one on the filter under test; the source always feeds it from its "Out".
    struct Input
    {
        const char* port;
        const char* sourceType;
    };
    struct Output
    {
        const char* port;
        const char* probeType;
    };
    const char* filterType;
    std::vector<Input> inputs;
    std::vector<Output> outputs;
    // Compared as a whole vector with the keys found in the saved document, so a key that is
    // added, dropped or moved in the filter's serialization needs the same change here.
    std::vector<std::string> savedKeys;
};

const Graph SizeGraph{"OpenGL.Texture.Size",
                      {{"Texture", "Test.Source.Texture2D"}},
                      {{"Width", "Test.Probe.Int"}, {"Height", "Test.Probe.Int"}},
                      {"hInTex", "hInTarget", "hOutTex"}};
const Graph Size3DGraph{"OpenGL.Texture3D.Size",
                        {{"Texture", "Test.Source.Texture3D"}},
                        {{"Width", "Test.Probe.Int"}, {"Height", "Test.Probe.Int"}, {"Depth", "Test.Probe.Int"}},
                        {"hInTex", "hInTarget", "hOutTex", "hDepthOut"}};
// The order of the inputs matters. The test without data empties the last input and puts a new
// texture at the first. Here the last one is Texture1, whose turn it is in the second run, so the
// flipper meets the empty input just when it would hand it on.
const Graph FlipperGraph{"OpenGL.Texture.Flipper",
                         {{"Texture0", "Test.Source.Texture2D"}, {"Texture1", "Test.Source.Texture2D.Second"}},
                         {{"Flipped", "Test.Probe.Texture2D"}},
                         {"MainDevicePtr", "MainContextPtr", "hTextureIn0", "hTextureIn1", "hTextureOut"}};
const Graph MipMapGraph{"OpenGL.Texture.GenerateMipMap",
                        {{"Texture", "Test.Source.Texture2D"}},
                        {{"MipMapped", "Test.Probe.Texture2D"}},
                        {"MainDevicePtr", "MainContextPtr", "hTextureIn", "hTextureOut"}};

// What a probe saw last: the pointer, whether it was valid, and the value behind an int pointer.
struct Seen
{
    // Compared by address, so equal content in another object does not count as the same output.
    const void* data;
    bool valid;
    // Texture probes store 0 here, and -1 stands for a probe that has recorded nothing at all.
    int value;
    bool operator==(const Seen& other) const
    {
        return data == other.data && valid == other.valid && value == other.value;
    }
};

class GraphGLTest : public TextureUtilityFiltersGLTest
{
protected:
    // Only the filter is returned. The sources and probes are found again with Neighbour by port
    // name, which works the same way on a graph that was loaded from a file.
    std::shared_ptr<Filter> Build(const Graph& graph)
    {
        std::shared_ptr<Filter> filter = Add(graph.filterType);
        for (const Graph::Input& input : graph.inputs)
            Connect(*Add(input.sourceType), "Out", *filter, input.port);
        for (const Graph::Output& output : graph.outputs)
            Connect(*filter, output.port, *Add(output.probeType), "In");
        return filter;
    }
    // Every source of the (possibly loaded) graph hands on a new texture of the input's kind.
    void GiveTextures(const Graph& graph, const Filter& filter)
    {
        // Relies on every input being connected, and on each neighbour being a test source that
        // SetTexture knows.
        for (const Graph::Input& input : graph.inputs)
        {
            // The std::string is needed, because comparing two const char pointers would compare
            // addresses. Every other type name, the second 2D source included, counts as 2D.
            const bool is3D = std::string(input.sourceType) == "Test.Source.Texture3D";
            SetTexture(*Neighbour(filter, input.port),
                       Keep(is3D ? MakeTexture3D(GL_RGBA8, 4, 3, 2) : MakeTexture2D(GL_RGBA8, 4, 4)));
        }
    }
    // Gives one entry per output, in the order of graph.outputs, so two results of the same graph
    // can be compared as vectors.
    std::vector<Seen> LastSeen(const Graph& graph, const Filter& filter) const
    {
        std::vector<Seen> seen;
        for (const Graph::Output& output : graph.outputs)
        {
            std::shared_ptr<Filter> probe = Neighbour(filter, output.port);
            // The cast tells the two probe kinds apart. A probe that is neither makes the
            // reference cast below throw.
            if (auto* ints = dynamic_cast<IntProbe*>(probe.get()))
                seen.push_back(ints->m_vSeen.empty() ? Seen{nullptr, false, -1}
                                                     : Seen{ints->m_vSeen.back().m_pData, ints->m_vSeen.back().m_bValid,
                                                            ints->m_vSeen.back().m_Value});
            else
            {
                auto& textures = dynamic_cast<TextureProbe2D&>(*probe);
                seen.push_back(textures.m_vSeen.empty()
                                   ? Seen{nullptr, false, -1}
                                   : Seen{textures.m_vSeen.back().m_pData, textures.m_vSeen.back().m_bValid, 0});
            }
        }
        return seen;
    }
};

// The GL state that a run without data must leave alone.
std::array<GLint, 5> SomeState(GLuint texture)
{
    std::array<GLint, 5> state{};
    // The two bindings read next belong to whichever unit is active at the call, so a changed
    // active unit can show up in three of the entries.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &state[0]);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &state[1]);
    glGetIntegerv(GL_TEXTURE_BINDING_3D, &state[2]);
    // Reads through the texture's name, so taking the state does not bind anything itself.
    glGetTextureParameteriv(texture, GL_TEXTURE_MAX_LEVEL, &state[3]);
    // Holds the width of level 1, which is 0 while that level does not exist. Had mipmaps been
    // generated for a 4 by 4 texture, it would read 2.
    GLint levels = 0;
    glGetTextureLevelParameteriv(texture, 1, GL_TEXTURE_WIDTH, &levels);
    state[4] = levels;
    return state;
}

TEST_F(GraphGLTest, AConnectedInputWithoutDataDoesNoWorkChangesNoOutputAndFlagsNoneValid)
{
    for (const Graph* graph : {&SizeGraph, &Size3DGraph, &FlipperGraph, &MipMapGraph})
    {
        SCOPED_TRACE(graph->filterType);
        // Replaces the fixture's blueprint, so each graph is built and run without the filters of
        // the one before it.
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> filter = Build(*graph);
        GiveTextures(*graph, *filter);
        // This run has data at every input and sets the outputs that the run without data must
        // leave as they are.
        Run();
        std::vector<Seen> before = LastSeen(*graph, *filter);
        // Turns the first result into the expected second one: same pointers and numbers, but no
        // valid flag. A probe that recorded nothing in the second run would still show true and
        // fail the comparison.
        for (Seen& seen : before)
        {
            EXPECT_TRUE(seen.valid);
            seen.valid = false;
        }

        // A texture of unit 3 with one level and maximum level 0, bound on the active unit 3.
        const GLuint texture = Keep(MakeTexture2D(GL_RGBA8, 4, 4));
        // Generating mipmaps sets the maximum level to 1000, so a start value of 0 makes any such
        // work visible.
        glTextureParameteri(texture, GL_TEXTURE_MAX_LEVEL, 0);
        // Unit 3 is used because the mipmap filter leaves unit 0 active after real work; starting
        // on unit 0 would hide that.
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Graphs with one input have the same source at the front and the back. It then holds the
        // new texture but hands on null. For the flipper, Texture0 gets the new texture name while
        // its pointer, which the outputs are compared by, stays the same.
        HandOnNothing(*Neighbour(*filter, graph->inputs.back().port), true);
        SetTexture(*Neighbour(*filter, graph->inputs.front().port), texture);
        // Taken after all set-up calls, so that a difference can only come from the run.
        const std::array<GLint, 5> state = SomeState(texture);

        EXPECT_NO_THROW(Run());
        EXPECT_EQ(before, LastSeen(*graph, *filter));
        EXPECT_EQ(state, SomeState(texture));
        // Unbinds while unit 3 is still active, since the binding belongs to that unit, and only
        // then goes back to unit 0 for the next graph.
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
}

TEST_F(GraphGLTest, EachFilterSurvivesABlueprintSaveLoadAndRun)
{
    for (const Graph* graph : {&SizeGraph, &Size3DGraph, &FlipperGraph, &MipMapGraph})
    {
        SCOPED_TRACE(graph->filterType);
        m_pBlueprint = NewBlueprint();
        // The port names are copied before saving, so the comparison with the loaded filter does
        // not depend on the first graph.
        const std::vector<std::string> ports = PortNames(*Build(*graph));

        TiXmlDocument document;
        SaveAndLoad(document);
        EXPECT_EQ(graph->savedKeys, SavedKeys(document, graph->filterType));
        std::shared_ptr<Filter> loaded = FilterOfType(graph->filterType);
        EXPECT_EQ(ports, PortNames(*loaded));

        // The loaded sources are new objects, so they get their textures only now.
        GiveTextures(*graph, *loaded);
        Run();
        // A connection lost in the file would leave its probe without an entry, which LastSeen
        // reports as null and not valid.
        for (const Seen& seen : LastSeen(*graph, *loaded))
        {
            EXPECT_NE(nullptr, seen.data);
            EXPECT_TRUE(seen.valid);
        }
    }
}

TEST_F(TextureUtilityFiltersGLTest, SizesAreValidOnlyInTheRunsThatChangedThem)
{
    const struct
    {
        const char* filterType;
        const char* sourceType;
        std::vector<const char*> outputs;
        // Depth is fixed inside the 3D lambda, so it has to agree with the third number in both
        // lists of that case.
        std::function<GLuint(int, int)> make; // a texture of the width and height
        GLenum binding;
        std::vector<int> first;
        // Differs from the first list only at index 1, the height, which the last check of the
        // loop relies on.
        std::vector<int> heightChanged;
    } cases[] = {
        {"OpenGL.Texture.Size", "Test.Source.Texture2D", {"Width", "Height"}, [](int width, int height) { return MakeTexture2D(GL_RGBA8, width, height); }, GL_TEXTURE_BINDING_2D, {40, 30}, {40, 20}},
        {"OpenGL.Texture3D.Size", "Test.Source.Texture3D", {"Width", "Height", "Depth"}, [](int width, int height) { return MakeTexture3D(GL_RGBA8, width, height, 2); }, GL_TEXTURE_BINDING_3D, {4, 3, 2}, {4, 5, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filterType);
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> source = Add(c.sourceType);
        std::shared_ptr<Filter> filter = Add(c.filterType);
        Connect(*source, "Out", *filter, "Texture");
        std::vector<std::shared_ptr<IntProbe>> probes;
        for (const char* output : c.outputs)
        {
            probes.push_back(Add<IntProbe>("Test.Probe.Int"));
            Connect(*filter, output, *probes.back(), "In");
        }
        // {value, valid} of every output in the last run.
        auto last = [&probes] {
            std::vector<std::pair<int, bool>> values;
            for (const auto& probe : probes)
                values.push_back({probe->m_vSeen.back().m_Value, probe->m_vSeen.back().m_bValid});
            return values;
        };
        // Pairs value i with flag i, so both vectors need the same length.
        auto expected = [](const std::vector<int>& values, const std::vector<bool>& valid) {
            std::vector<std::pair<int, bool>> pairs;
            for (size_t i = 0; i < values.size(); ++i)
                pairs.push_back({values[i], valid[i]});
            return pairs;
        };

        SetTexture(*source, Keep(c.make(c.first[0], c.first[1])));
        // Unit 2 is active during the run. A filter that bound the texture to read its size and
        // left it there would show in the query below.
        glActiveTexture(GL_TEXTURE2);
        Run();
        EXPECT_EQ(expected(c.first, std::vector<bool>(c.first.size(), true)), last());
        GLint bound = -1;
        glGetIntegerv(c.binding, &bound);
        EXPECT_EQ(0, bound) << "the active unit's binding";

        // The same texture again: the numbers stay readable, but none of them is flagged as
        // changed.
        Run();
        EXPECT_EQ(expected(c.first, std::vector<bool>(c.first.size(), false)), last());

        // This is a new texture of the same width, so the flags must follow the sizes and not the
        // texture name. For the 3D case 4, 3, 2 becomes 4, 5, 2, and only the 5 is valid.
        SetTexture(*source, Keep(c.make(c.heightChanged[0], c.heightChanged[1])));
        Run();
        std::vector<bool> onlyHeight(c.first.size(), false);
        onlyHeight[1] = true;
        EXPECT_EQ(expected(c.heightChanged, onlyHeight), last());
        glActiveTexture(GL_TEXTURE0);
    }
}

TEST_F(TextureUtilityFiltersGLTest, TheFlipperAlternatesAndStartsAgainWithTheFirstAfterALoad)
{
    auto first = Add<TextureSource2D>("Test.Source.Texture2D");
    auto second = Add<TextureSource2D>("Test.Source.Texture2D.Second");
    auto flipper = Add("OpenGL.Texture.Flipper");
    auto probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
    Connect(*first, "Out", *flipper, "Texture0");
    Connect(*second, "Out", *flipper, "Texture1");
    Connect(*flipper, "Flipped", *probe, "In");
    // An odd number of runs ends on the first texture, so the next turn would be the second one's.
    // That is what lets the check after loading tell a fresh start from a continued alternation.
    for (int run = 0; run < 5; ++run)
        Run();
    std::vector<const TextureObject2D*> handedOn;
    for (const auto& seen : probe->m_vSeen)
    {
        EXPECT_TRUE(seen.m_bValid);
        handedOn.push_back(seen.m_pData);
    }
    // The sources are told apart by the address of their value; no real texture is needed here.
    const TextureObject2D* t0 = &first->m_Value;
    const TextureObject2D* t1 = &second->m_Value;
    EXPECT_EQ((std::vector<const TextureObject2D*>{t0, t1, t0, t1, t0}), handedOn);

    TiXmlDocument document;
    SaveAndLoad(document);
    auto loaded = FilterOfType("OpenGL.Texture.Flipper");
    auto loadedProbe = Neighbour<TextureProbe2D>(*loaded, "Flipped");
    // Looked up by port name from the loaded flipper, so sources swapped between the two inputs
    // would fail the checks below.
    const TextureObject2D* loadedT0 = &Neighbour<TextureSource2D>(*loaded, "Texture0")->m_Value;
    const TextureObject2D* loadedT1 = &Neighbour<TextureSource2D>(*loaded, "Texture1")->m_Value;
    Run();
    Run();
    ASSERT_EQ(2u, loadedProbe->m_vSeen.size());
    EXPECT_EQ(loadedT0, loadedProbe->m_vSeen[0].m_pData);
    EXPECT_EQ(loadedT1, loadedProbe->m_vSeen[1].m_pData);
}

TEST_F(TextureUtilityFiltersGLTest, AFlipperWithOneTextureAtBothInputsHandsItOnEveryRun)
{
    auto source = Add<TextureSource2D>("Test.Source.Texture2D");
    auto flipper = Add("OpenGL.Texture.Flipper");
    auto probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
    // One source port feeds both inputs, so whichever input has its turn, the pointer handed on is
    // the same.
    Connect(*source, "Out", *flipper, "Texture0");
    Connect(*source, "Out", *flipper, "Texture1");
    Connect(*flipper, "Flipped", *probe, "In");
    for (int run = 0; run < 3; ++run)
        Run();
    ASSERT_EQ(3u, probe->m_vSeen.size());
    for (const auto& seen : probe->m_vSeen)
        EXPECT_EQ(&source->m_Value, seen.m_pData);
}

TEST_F(TextureUtilityFiltersGLTest, MipMapsAreTheAveragesOfTheLevelAbove)
{
    // 4 by 4 texels of distinct values; each level-1 texel averages a 2 by 2 block.
    std::vector<unsigned char> texels(4 * 4 * 4);
    // As 37 is odd, the 64 values modulo 256 are all different: 11, 48, 85 and so on, wrapping to
    // 14 at i = 7.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<unsigned char>((i * 37 + 11) % 256);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    Keep(texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Made with glTexImage2D and not with immutable storage, so further levels can still be added
    // to it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // With a maximum level of 0 there is nothing to generate below the base level, so the filter
    // has to raise it first.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);

    auto source = Add<TextureSource2D>("Test.Source.Texture2D");
    auto filter = Add("OpenGL.Texture.GenerateMipMap");
    auto probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
    Connect(*source, "Out", *filter, "Texture");
    Connect(*filter, "MipMapped", *probe, "In");
    source->m_Value.m_uiID = texture;
    // Another texture is bound and another unit made active beforehand, so the state checked after
    // the run must have been set by the filter.
    const GLuint other = Keep(MakeTexture2D(GL_RGBA8, 1, 1));
    glBindTexture(GL_TEXTURE_2D, other);
    glActiveTexture(GL_TEXTURE3);
    Run();

    ASSERT_EQ(1u, probe->m_vSeen.size());
    EXPECT_EQ(&source->m_Value, probe->m_vSeen[0].m_pData);
    EXPECT_TRUE(probe->m_vSeen[0].m_bValid);
    GLint value = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(GL_TEXTURE0, value);
    // The filter leaves unit 0 active with no 2D texture bound; it does not put the earlier state
    // back.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(0, value);
    glGetTextureParameteriv(texture, GL_TEXTURE_MAX_LEVEL, &value);
    // 1000 is OpenGL's default for the maximum level.
    EXPECT_EQ(1000, value);

    const std::vector<float> level1 = ReadTexture2D(texture, 1);
    ASSERT_EQ(2u * 2u * 4u, level1.size());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int channel = 0; channel < 4; ++channel)
            {
                // For x = 1, y = 0 and channel 0 the four indices are 8, 12, 24 and 28, with the
                // values 51, 199, 131 and 23. Their sum is 404, so the average is 101, or about
                // 0.396 after division by 255.
                float sum = 0.0f;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += texels[static_cast<size_t>(((2 * y + dy) * 4 + 2 * x + dx) * 4 + channel)];
                // One step of an 8-bit channel is allowed, since drivers may round the average
                // differently.
                EXPECT_NEAR(sum / 4.0f / 255.0f, level1[static_cast<size_t>((y * 2 + x) * 4 + channel)], 1.0f / 255.0f)
                    << x << ", " << y << " channel " << channel;
            }
}
} // namespace

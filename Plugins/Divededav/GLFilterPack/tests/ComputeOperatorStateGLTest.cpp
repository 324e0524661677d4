// The compute texture operators' dispatch, uniforms, samplers and GL objects on the real driver:
// work groups counted by the driver, the uniforms their own inputs set, which sampler they bind,
// what a run does while an input carries nothing, their programs and samplers across "Reset",
// release and destruction, and the greyscale filter's pane and generated program.
#include "Plugins/Divededav/GLFilterPack/tests/support/ComputeOperatorCases.h"

#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/GLFilterSupport.h"

#include <array>

namespace
{
using namespace GLFilterPackTest;

// A test takes a set of live GL names, builds a graph, and reads the set again: the difference is
// what the filter made. So the snapshot has to come before the filter is added. The tests that
// feed a graph then run it and read back uniforms, bindings or the probe's records, because the
// operators hand on nothing else that would show these.
class ComputeOperatorStateGLTest : public ComputeOperatorGLTest
{
protected:
    // The compute invocations the driver ran during one graph run.
    GLuint64 InvocationsOfARun()
    {
        return ComputeInvocationsOf([this] { Run(); });
    }

    // The one program a step made.
    static GLuint OnlyNewProgram(const std::set<GLuint>& before)
    {
        // Gives 0 both when no program appeared and when several did. 0 is not a valid program
        // name, so callers can assert on it before using the result.
        const std::vector<GLuint> made = NewNames(before, LivePrograms());
        return made.size() == 1 ? made[0] : 0;
    }

    // Leaves unit 0 active, and the resampling checks that follow a call rely on that.
    static GLint SamplerOnUnit0()
    {
        // GL_SAMPLER_BINDING is answered for the active unit, so unit 0 has to be selected before
        // the query.
        glActiveTexture(GL_TEXTURE0);
        // 0 is a real answer, "no sampler bound", so -1 marks a query that wrote nothing.
        GLint sampler = -1;
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        return sampler;
    }

    // Both stay null until the reset test picks them from the core. They are needed there because
    // ReleaseResources is called directly, with the device and context as arguments.
    Ulvo::OpenGL::Device* m_pDevice = nullptr;
    Ulvo::OpenGL::Context* m_pContext = nullptr;
};

TEST_F(ComputeOperatorStateGLTest, WorkGroupsCoverTheTargetInSixteenBySixteenTilesAndAnEmptyTargetIsStillHandedOn)
{
    // Groups are the width and height divided by 16, each rounded up, then multiplied. 17 by 16
    // needs 2 times 1 groups, 100 by 37 needs 7 times 3, and a width of 0 gives no group at all.
    const struct
    {
        int width;
        int height;
        GLuint64 groups;
    } sizes[] = {{16, 16, 1}, {17, 16, 2 * 1}, {100, 37, 7 * 3}, {0, 16, 0}};
    for (const OperatorCase& c : OneCasePerFilter())
        for (const auto& size : sizes)
        {
            SCOPED_TRACE(c.name + " on " + std::to_string(size.width) + " by " + std::to_string(size.height));
            // A fresh blueprint and probe for each size, so that a single run leaves exactly one
            // record in m_vSeen.
            m_pBlueprint = NewBlueprint();
            const OperatorGraph graph = Build(c);
            Feed(graph, c, GL_RGBA8);
            // A texture of width 0 exists only as mutable storage.
            GLuint target = 0;
            glGenTextures(1, &target);
            glBindTexture(GL_TEXTURE_2D, Keep(target));
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glBindTexture(GL_TEXTURE_2D, 0);
            // Replaces the target that Feed supplied, so this has to follow Feed and precede the
            // run.
            graph.target->m_Value.m_uiID = target;

            // A group is 16 by 16 invocations and a partly covered tile still costs a whole group:
            // 100 by 37 gives 21 groups, so 5376 invocations for 3700 texels.
            EXPECT_EQ(size.groups * 16 * 16, InvocationsOfARun());
            ASSERT_EQ(1u, graph.probe->m_vSeen.size());
            // Pointers are compared, not texture names: the output port must hand on the target
            // source's own value object. This holds for the empty target too, although nothing was
            // dispatched for it.
            EXPECT_EQ(&graph.target->m_Value, graph.probe->m_vSeen[0].m_pData);
            EXPECT_TRUE(graph.probe->m_vSeen[0].m_bValid);
        }
}

TEST_F(ComputeOperatorStateGLTest, AnUnconnectedParameterSetsItsDefaultAndAConnectedOneIsReadEvenWhenNotValid)
{
    const struct
    {
        const char* caseName; // a case that leaves the parameter unconnected
        const char* port;
        const char* uniform;
        // The value the uniform must hold after a run while the port has no edge.
        float fallback;
    } parameters[] = {{"AbsDifference, amplifier unconnected", "Amplifier", "Amplifier", 1.0f},
                      {"Gamma, unconnected", "Gamma Value", "GammaValue", 2.2f},
                      {"ScalarMultiply, factor unconnected", "Factor", "Scale", 1.0f}};
    for (const auto& p : parameters)
    {
        SCOPED_TRACE(p.caseName);
        m_pBlueprint = NewBlueprint();
        // Taken after the previous blueprint is gone. A name freed by the last pass can be given
        // out again, and if it were still in this set the new program would not count as new.
        const std::set<GLuint> before = LivePrograms();
        const OperatorCase c = CaseNamed(p.caseName);
        const OperatorGraph graph = Build(c);
        const GLuint program = OnlyNewProgram(before);
        ASSERT_NE(0u, program);
        const GLint location = glGetUniformLocation(program, p.uniform);
        // glGetUniformLocation gives -1 for a name that is not an active uniform, and GL silently
        // ignores writes to location -1, so going on would prove nothing.
        ASSERT_NE(-1, location);
        if (std::string(p.uniform) == "Amplifier")
        {
            EXPECT_EQ(0, location) << "the amplifier's fixed location";
        }
        Feed(graph, c, GL_RGBA8);

        GLfloat value = 0.0f;
        // A value that no case expects is planted first. Finding the fallback afterwards shows
        // that the run wrote it, not that it was left over from linking or from an earlier run.
        glProgramUniform1f(program, location, -7.0f);
        Run();
        glGetUniformfv(program, location, &value);
        EXPECT_EQ(p.fallback, value);

        auto source = Add<FloatSource>("Test.Source.Float");
        source->m_Value = 3.5f;
        // The source hands on 3.5 with its flag off. The filter must go by the connection and not
        // by the flag, otherwise the uniform would keep the fallback.
        source->m_bValid = false;
        Connect(*source, "Out", *graph.filter, p.port);
        // The program and location looked up before are used again, so connecting a parameter must
        // not rebuild the program.
        Run();
        glGetUniformfv(program, location, &value);
        EXPECT_EQ(3.5f, value);
    }
}

TEST_F(ComputeOperatorStateGLTest, ResamplingSetsInvFrameFromTheTargetAndTexelCopyItsLevelAndOffset)
{
    const std::set<GLuint> before = LivePrograms();
    auto resample = Add("OpenGL.ResampleImage");
    const GLuint resampleProgram = OnlyNewProgram(before);
    auto copy = Add("OpenGL.Texture.TexelCopy");
    std::vector<GLuint> made = NewNames(before, LivePrograms());
    // Both filters are alive here, so the new names hold two programs. Taking out the resampling
    // one leaves the copy program.
    made.erase(std::remove(made.begin(), made.end(), resampleProgram), made.end());
    ASSERT_EQ(1u, made.size());
    const GLuint copyProgram = made[0];

    auto input = Add<TextureSource2D>("Test.Source.Texture2D");
    auto target = Add<TextureSource2D>("Test.Source.Texture2D");
    input->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, 4, 4, {}, 3));
    // The target's size differs from the input's in both directions, so the source of invFrame can
    // be told: the target gives 1/100 and 1/37, the 4 by 4 input would give 1/4 twice.
    target->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, 100, 37));
    // One pair of textures serves both filters, since only the uniforms are checked and not the
    // texels written.
    for (const auto& filter : {resample, copy})
    {
        Connect(*input, "Out", *filter, "Texture In");
        Connect(*target, "Out", *filter, "Target Texture");
    }
    const GLint lodLevel = glGetUniformLocation(copyProgram, "LodLevel");
    const GLint offset = glGetUniformLocation(copyProgram, "Offset");
    // Planted values again: level 5 and offset 7, 7 must be overwritten with zeros by a run whose
    // two ports are unconnected.
    glProgramUniform1i(copyProgram, lodLevel, 5);
    glProgramUniform2i(copyProgram, offset, 7, 7);
    Run();

    GLfloat invFrame[2] = {};
    glGetUniformfv(resampleProgram, glGetUniformLocation(resampleProgram, "invFrame"), invFrame);
    EXPECT_EQ(1.0f / 100.0f, invFrame[0]);
    EXPECT_EQ(1.0f / 37.0f, invFrame[1]);
    GLint level = -1;
    GLint shift[2] = {-1, -1};
    glGetUniformiv(copyProgram, lodLevel, &level);
    glGetUniformiv(copyProgram, offset, shift);
    EXPECT_EQ(0, level);
    EXPECT_EQ((std::array<GLint, 2>{0, 0}), (std::array<GLint, 2>{shift[0], shift[1]}));

    auto levelSource = Add<IntSource>("Test.Source.Int");
    auto offsetSource = Add<Vector2iSource>("Test.Source.Vector2i");
    levelSource->m_Value = 1;
    // The two components differ, so a swapped x and y would show.
    offsetSource->m_Value = Ulvo::Vector2i{{3, 2}};
    Connect(*levelSource, "Out", *copy, "LoD Level");
    Connect(*offsetSource, "Out", *copy, "Offset");
    Run();
    glGetUniformiv(copyProgram, lodLevel, &level);
    glGetUniformiv(copyProgram, offset, shift);
    EXPECT_EQ(1, level);
    EXPECT_EQ((std::array<GLint, 2>{3, 2}), (std::array<GLint, 2>{shift[0], shift[1]}));
}

TEST_F(ComputeOperatorStateGLTest, TheOwnSamplerServesWhileSamplerStateIsUnconnectedAndTheIncomingOneOtherwise)
{
    // One sampler stands in for an incoming one with all three filters, so it is deleted after the
    // loop and not within it.
    GLuint incoming = 0;
    glGenSamplers(1, &incoming);
    const struct
    {
        const char* filterType;
        const char* output;
        bool ownSampler; // the lean map has none: the texture's own parameters apply
    } filters[] = {{"OpenGL.ResampleImage", "Resampled", true},
                   {"OpenGL.Texture.TexelCopy", "Copy", true},
                   {"OpenGL.Texture.LeanMap", "LeanMap", false}};
    for (const auto& f : filters)
    {
        SCOPED_TRACE(f.filterType);
        m_pBlueprint = NewBlueprint();
        const std::set<GLuint> before = LiveSamplers();
        const OperatorCase c = SampledCase(f.filterType, f.output);
        const OperatorGraph graph = Build(c);
        const std::vector<GLuint> own = NewNames(before, LiveSamplers());
        // The size is asserted because own[0] is read below whenever the filter is expected to
        // have a sampler.
        ASSERT_EQ(f.ownSampler ? 1u : 0u, own.size());
        Feed(graph, c, GL_RGBA8);

        // A foreign sampler is left on unit 0 beforehand. The run must replace it with the
        // filter's own one, or with 0 for the lean map, where a leftover sampler would override
        // the texture's parameters.
        glBindSampler(0, incoming);
        Run();
        EXPECT_EQ(static_cast<GLint>(f.ownSampler ? own[0] : 0), SamplerOnUnit0());
        GLint texture = 0;
        // Answered for unit 0, because SamplerOnUnit0 has just made that the active unit.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        EXPECT_EQ(static_cast<GLint>(graph.operands[0]->m_Value.m_uiID), texture) << "the input stays bound to unit 0";

        auto samplerSource = Add<GLuintSource>("Test.Source.GLuint");
        samplerSource->m_Value = incoming;
        Connect(*samplerSource, "Out", *graph.filter, "Sampler State");
        // Unit 0 is cleared so that finding the incoming sampler there afterwards can only be the
        // work of the run.
        glBindSampler(0, 0);
        Run();
        EXPECT_EQ(static_cast<GLint>(incoming), SamplerOnUnit0());
        glBindSampler(0, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glDeleteSamplers(1, &incoming);
}

TEST_F(ComputeOperatorStateGLTest, TheResamplingFiltersOwnSamplerRepeatsAndFiltersAsMade)
{
    const std::set<GLuint> before = LiveSamplers();
    // The filter is added but not run or connected, so the sampler is read just as initialisation
    // leaves it.
    Add("OpenGL.ResampleImage");
    const std::vector<GLuint> own = NewNames(before, LiveSamplers());
    ASSERT_EQ(1u, own.size());
    const struct
    {
        GLenum parameter;
        GLint value;
    } integers[] = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                    {GL_TEXTURE_WRAP_T, GL_REPEAT},
                    {GL_TEXTURE_WRAP_R, GL_REPEAT},
                    {GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR},
                    {GL_TEXTURE_MAG_FILTER, GL_LINEAR}};
    for (const auto& i : integers)
    {
        GLint value = 0;
        glGetSamplerParameteriv(own[0], i.parameter, &value);
        EXPECT_EQ(i.value, value) << i.parameter;
    }
    const struct
    {
        // These three are floats in GL and are read with the float query. Together with the
        // integers above, the expected values are those GL gives a new sampler object.
        GLenum parameter;
        GLfloat value;
    } floats[] = {{GL_TEXTURE_MIN_LOD, -1000.0f}, {GL_TEXTURE_MAX_LOD, 1000.0f}, {GL_TEXTURE_LOD_BIAS, 0.0f}};
    for (const auto& f : floats)
    {
        // Starts at 1, which is none of the expected values, so a query that writes nothing fails
        // even for the bias of 0.
        GLfloat value = 1.0f;
        glGetSamplerParameterfv(own[0], f.parameter, &value);
        EXPECT_EQ(f.value, value) << f.parameter;
    }
}

// Some state a run touches.
std::array<GLint, 6> RunState()
{
    std::array<GLint, 6> state{};
    glGetIntegerv(GL_CURRENT_PROGRAM, &state[0]);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &state[1]);
    glGetIntegeri_v(GL_IMAGE_BINDING_NAME, 1, &state[2]);
    glGetIntegeri_v(GL_IMAGE_BINDING_NAME, 2, &state[3]);
    // This query and the next are answered for whichever unit is active, so what they compare
    // depends on the unit the caller selected.
    glGetIntegerv(GL_SAMPLER_BINDING, &state[4]);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &state[5]);
    return state;
}

TEST_F(ComputeOperatorStateGLTest, WhileAnyRequiredInputCarriesNothingARunDoesNoWorkAndFlagsNothingValid)
{
    for (const OperatorCase& c : OneCasePerFilter())
    {
        m_pBlueprint = NewBlueprint();
        const OperatorGraph graph = Build(c);
        const GLuint target = Feed(graph, c, GL_RGBA8);
        // A complete run first, so that the output port already holds the target and the later
        // runs can be seen to leave it there with the flag off.
        Run();
        ASSERT_EQ(1u, graph.probe->m_vSeen.size());

        // The target counts as a required input like the operands. The operand names of the case
        // and the sources of the graph run in parallel, index by index.
        std::vector<std::pair<std::string, std::shared_ptr<TextureSource2D>>> inputs = {
            {"Target Texture", graph.target}};
        for (size_t k = 0; k < graph.operands.size(); ++k)
            inputs.push_back({c.operands[k], graph.operands[k]});
        for (const auto& [port, source] : inputs)
        {
            SCOPED_TRACE(c.name + ", nothing at " + port);
            const GLubyte marker[4] = {1, 2, 3, 4};
            // Marks the target so that a dispatch would show as changed texels. glClearTexImage
            // writes by texture name and needs no binding or framebuffer.
            glClearTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, marker);
            const std::vector<float> marked = ReadTexture2D(target);
            // Unit 3 is made active so that a run which merely selects unit 0 before giving up
            // would change the recorded state.
            glActiveTexture(GL_TEXTURE3);
            const std::array<GLint, 6> state = RunState();
            // A null hand-on pointer makes this source carry nothing. It is put back at the end of
            // the pass, so exactly one input is empty at a time.
            source->m_pHandOn = nullptr;

            EXPECT_NO_THROW(Run());
            // The probe gains a record with each run, so the latest one is at the back.
            const auto& seen = graph.probe->m_vSeen.back();
            // Also expected when the target itself is the empty input: the output still points at
            // the value from the first run.
            EXPECT_EQ(&graph.target->m_Value, seen.m_pData) << "the output keeps what it had";
            EXPECT_FALSE(seen.m_bValid);
            EXPECT_EQ(marked, ReadTexture2D(target));
            // The read-back above lies between the run and this second snapshot, so the comparison
            // also needs ReadTexture2D to leave these six values as it found them.
            EXPECT_EQ(state, RunState());
            source->m_pHandOn = &source->m_Value;
        }
        glActiveTexture(GL_TEXTURE0);
    }
}

TEST_F(ComputeOperatorStateGLTest, ResetRebuildsTheGLObjectsKeepsThePortsAndEdgesAndReleaseAndDestructionLeaveNothing)
{
    Ulvo::OpenGL::Detail::PickDeviceAndContext(m_Core, m_pDevice, m_pContext);
    ASSERT_TRUE(m_pDevice && m_pContext);
    for (const OperatorCase& c : OneCasePerFilter())
    {
        SCOPED_TRACE(c.name);
        m_pBlueprint = NewBlueprint();
        // These two sets are the baseline for the whole pass: one program more after building and
        // after "Reset", and exactly the same sets again after release and after destruction.
        const std::set<GLuint> programsBefore = LivePrograms();
        const std::set<GLuint> samplersBefore = LiveSamplers();
        // Not const, unlike in the other tests, because it is emptied below to let go of the
        // filter.
        OperatorGraph graph = Build(c);
        Feed(graph, c, GL_RGBA32F);
        const std::vector<GLuint> programs = NewNames(programsBefore, LivePrograms());
        const std::vector<GLuint> samplers = NewNames(samplersBefore, LiveSamplers());
        ASSERT_EQ(1u, programs.size());
        // Port names with their edge counts, in port order. Comparing the two lists shows a port
        // that was lost, renamed or moved as well as a dropped edge.
        std::vector<std::pair<std::string, size_t>> ports;
        for (const auto& handle : graph.filter->GetPortHandles())
            ports.push_back({handle->GetName(), m_pBlueprint->GetEdgesOfPort(handle).size()});

        UlvoTest::RecordingInstrumenter pane;
        graph.filter->Instrument(pane);
        // No run follows before the checks, so "Reset" has to delete the old objects and make the
        // new ones at once.
        pane.Press("Reset");
        for (GLuint old : programs)
            EXPECT_FALSE(glIsProgram(old)) << "program " << old;
        for (GLuint old : samplers)
            EXPECT_FALSE(glIsSampler(old)) << "sampler " << old;
        // Counted against the baseline, so a leaked program and a missing one both fail.
        EXPECT_EQ(1u, NewNames(programsBefore, LivePrograms()).size());
        EXPECT_EQ(samplers.size(), NewNames(samplersBefore, LiveSamplers()).size());
        std::vector<std::pair<std::string, size_t>> portsAfter;
        for (const auto& handle : graph.filter->GetPortHandles())
            portsAfter.push_back({handle->GetName(), m_pBlueprint->GetEdgesOfPort(handle).size()});
        EXPECT_EQ(ports, portsAfter);
        // The graph is not fed or connected again: the rebuilt filter must work with the inputs
        // and edges it already had.
        RunAndCheck(graph, c, GL_RGBA32F);

        // Releasing twice: the second time finds nothing to delete, not even an object that
        // took a freed name meanwhile (deleting a program twice would also be a GL error).
        auto& filter = dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*graph.filter);
        filter.ReleaseResources(*m_pDevice, *m_pContext);
        EXPECT_EQ(programsBefore, LivePrograms());
        EXPECT_EQ(samplersBefore, LiveSamplers());
        // Made between the two releases, as new objects may get the names just freed.
        // glDeleteSamplers ignores unknown names without an error, so a sampler deleted twice
        // would show only by taking this one with it.
        const GLuint otherProgram = glCreateProgram();
        GLuint otherSampler = 0;
        glGenSamplers(1, &otherSampler);
        filter.ReleaseResources(*m_pDevice, *m_pContext);
        EXPECT_TRUE(glIsProgram(otherProgram));
        EXPECT_TRUE(glIsSampler(otherSampler));
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        glDeleteProgram(otherProgram);
        glDeleteSamplers(1, &otherSampler);

        // Makes the objects again after the release, so that destruction has something to delete.
        graph.filter->Initialize();
        const std::vector<GLuint> last = NewNames(programsBefore, LivePrograms());
        EXPECT_EQ(1u, last.size());
        // The graph shares ownership of the filter with the blueprint. Both have to let go before
        // the filter is destroyed and the sets can match.
        graph = OperatorGraph();
        m_pBlueprint = NewBlueprint();
        EXPECT_EQ(programsBefore, LivePrograms()) << "destruction deletes the program";
        EXPECT_EQ(samplersBefore, LiveSamplers()) << "and the own sampler";
    }
}

TEST_F(ComputeOperatorStateGLTest, TheGreyscalePaneOffersTheChannelsAndAChangeRegeneratesTheProgramAtTheNextRun)
{
    const std::set<GLuint> before = LivePrograms();
    const OperatorCase red = GreyscaleCase(0, false);
    const OperatorGraph graph = Build(red);
    Feed(graph, red, GL_RGBA8);
    RunAndCheck(graph, red, GL_RGBA8);
    // Looked up after the first checked run, so this is the program that run used.
    const GLuint first = OnlyNewProgram(before);
    ASSERT_NE(0u, first);

    UlvoTest::RecordingInstrumenter pane;
    graph.filter->Instrument(pane);
    EXPECT_EQ((std::vector<std::string>{"Main Device", "Main Context", "Reset", "Channel", "Copy to w-component"}),
              pane.Labels());
    EXPECT_EQ((std::vector<std::string>{"R", "G", "B", "A"}), pane.Row("Channel").m_Options);
    EXPECT_EQ(0, pane.Row("Channel").m_iSelected);
    EXPECT_FALSE(pane.Bound<bool>("Copy to w-component"));
    // Kept from before the change, so that the later comparison shows the port object itself
    // survived and not just its name.
    const PortHandle<Port> colorIn = FindPort(*graph.filter, "Color In");

    pane.Choose("Channel", 2);
    EXPECT_TRUE(glIsProgram(first)) << "nothing is built before the run";
    RunAndCheck(graph, GreyscaleCase(2, false), GL_RGBA8);
    EXPECT_FALSE(glIsProgram(first));
    // Gives 0 if the first program were still alive beside the second, so this also shows that one
    // replaced the other.
    const GLuint second = OnlyNewProgram(before);
    ASSERT_NE(0u, second);
    EXPECT_EQ(colorIn, FindPort(*graph.filter, "Color In")) << "the same port";
    EXPECT_EQ(1u, m_pBlueprint->GetEdgesOfPort(colorIn).size()) << "with its edge";

    // The shader stays attached to its program until the program goes.
    GLuint shader = 0;
    GLsizei count = 0;
    glGetAttachedShaders(second, 1, &count, &shader);
    ASSERT_EQ(1, count);
    GLint length = 0;
    // The length includes the terminating null, which therefore ends up inside the string below.
    // The search for a line in the middle is not affected.
    glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    std::string source(static_cast<size_t>(length), '\0');
    glGetShaderSource(shader, length, nullptr, source.data());
    // Channel 2 is read as component z, and w is the constant 1.0 because the copy option is still
    // off. The newlines on both sides make the whole line match and not part of a longer one.
    EXPECT_NE(std::string::npos, source.find("\nvCol = vec4( vec3( vColOrg.z ), 1.0 );\n")) << source;

    pane.Set<bool>("Copy to w-component", true);
    RunAndCheck(graph, GreyscaleCase(2, true), GL_RGBA8);
}

TEST_F(ComputeOperatorStateGLTest, AStoredChannelOutsideTheTableFailsInitialisationWithInvalid)
{
    Build(GreyscaleCase(1, false));
    TiXmlDocument document;
    Serialization::SaveInfo saveInfo;
    m_pBlueprint->Save(saveInfo, &document);
    TiXmlElement* channel = nullptr;
    // Searches depth first and stops at the first match: once channel is set, the loops at every
    // level end. A null element skips the loop, which ends the recursion at leaves. It is a
    // std::function because a lambda cannot call itself by name.
    std::function<void(TiXmlElement*)> find = [&](TiXmlElement* element) {
        for (; element && !channel; element = element->NextSiblingElement())
            if (std::string(element->Value()) == "m_iChannel")
                channel = element;
            else
                find(element->FirstChildElement());
    };
    find(document.RootElement());
    ASSERT_NE(nullptr, channel);
    // Shows that the element found really holds the channel the filter was built with, before it
    // is changed.
    EXPECT_STREQ("1", channel->Attribute("value"));
    // The pane offers four channels, 0 to 3, so 7 lies outside them.
    channel->SetAttribute("value", "7");

    m_pBlueprint = NewBlueprint();
    Serialization::SaveInfo loadInfo;
    m_pBlueprint->Load(loadInfo, &document);
    // The failure reaches the test through the logger and not as an exception from Load. The
    // assertion also guards the call to front below.
    ASSERT_FALSE(m_Logger.m_Errors.empty());
    const std::string& error = m_Logger.m_Errors.front();
    EXPECT_NE(std::string::npos, error.find("initialization of filter")) << error;
    EXPECT_NE(std::string::npos, error.find(":\nInvalid\n")) << error;
}
} // namespace

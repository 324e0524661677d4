// Programs built again from their shader files while the graph lives, on the real driver: a graph of
// full-screen passes whose files are rewritten under a temporary content root, rebuilt through the
// core's shader file registry as the editor does on a saved file. The picture follows the files;
// the shader ports follow the annotations through the hooker's own path, keeping ports and edges;
// a file that fails keeps the old program and names the file and line; an include rebuilds its
// includers; a "Reset" sets the shader ports aside; and the saved blueprint keeps its stored form.
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"
#include "GLRenderDevice/tests/ShaderTestFiles.h"
#include "support/LiveShaderFilters.h"
#include "support/PluginTestSupport.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/SaveInfo.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/ShaderFileRegistry.h"
#include "Platform/Utf8.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace Ulvo::OpenGL;
using namespace Ulvo::DiveDedav;
using UlvoTest::FindPort;
using UlvoTest::LiveExpected;
using UlvoTest::LiveFragment;
using UlvoTest::LiveTarget;
using UlvoTest::LiveTexel;
using UlvoTest::LiveValue;
using UlvoTest::PortNames;

const std::string LevelDeclaration = UlvoTest::LiveUniform("Level");
const std::string GainDeclaration = UlvoTest::LiveUniform("Gain");

// A pass whose initialisation leaves its framebuffer bound, as a filter that sets its framebuffer up
// by binding it would.
class BindingPass : public FullScreenPassFilter
{
public:
    BindingPass(Ulvo::Core& core, const std::string& name)
        : FullScreenPassFilter(core, name, L"Live/Pass.vert", L"Live/A.frag")
    {
    }
    void InitResources(Device& device, Context& context) override
    {
        FullScreenPassFilter::InitResources(device, context);
        glBindFramebuffer(GL_FRAMEBUFFER, m_GL.frameBuffer);
    }
};

// A pass whose initialisation throws once, when asked to, before it makes its objects: a setup step
// that fails after the rebuild has built the programs (a texture it cannot make, say).
class FailingOncePass : public FullScreenPassFilter
{
public:
    FailingOncePass(Ulvo::Core& core, const std::string& name)
        : FullScreenPassFilter(core, name, L"Live/Pass.vert", L"Live/A.frag")
    {
    }
    void InitResources(Device& device, Context& context) override
    {
        if (m_bFailNext)
        {
            m_bFailNext = false;
            throw std::runtime_error("The pass could not be set up");
        }
        FullScreenPassFilter::InitResources(device, context);
    }
    bool m_bFailNext = false;
};

// Hears what each rebuild gave, as the editor's listener does.
struct LiveOutcomes : Ulvo::GFX::ShaderFileListener
{
    struct Outcome
    {
        std::string filter;
        Ulvo::GFX::ShaderRebuild outcome;
        std::vector<Ulvo::GFX::ShaderBuildMessage> messages;
    };
    void OnShaderFilesChanged() override { ++m_iFileChanges; }
    void OnShaderProgramsRebuilt(Ulvo::GFX::ShaderFileUser& user, Ulvo::GFX::ShaderRebuild outcome,
                                 const std::vector<Ulvo::GFX::ShaderBuildMessage>& messages) override
    {
        m_Outcomes.push_back({user.GetShaderFileFilter().GetName(), outcome, messages});
    }
    void OnShaderFileUserRemoved(Ulvo::GFX::ShaderFileUser&) override {}

    std::vector<Outcome> m_Outcomes;
    int m_iFileChanges = 0;
};

class ShaderRebuildGLTest : public ::testing::Test
{
protected:
    ShaderRebuildGLTest()
    {
        UlvoTest::AddDeviceAndContext(m_Core);
        Ulvo::DiveDedav::RegisterDefaultPorts(m_Core);
        m_sPreviousRoot = SetContentRoot(Ulvo::Platform::WideFromPath(m_Files.Root()));
        m_Files.Write("Live/Pass.vert", UlvoTest::StripVertexShader());
        UlvoTest::RegisterLiveShaderFilters(m_Core);
        m_pBlueprint =
            std::make_shared<Blueprint>(&Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core), nullptr);
        m_pBlueprint->CreateGlobalScope();
        Registry().SetListener(&m_Outcomes);
    }
    ~ShaderRebuildGLTest() override
    {
        Registry().SetListener(nullptr);
        m_pBlueprint.reset();
        SetContentRoot(m_sPreviousRoot);
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    Ulvo::GFX::ShaderFileRegistry& Registry()
    {
        return Ulvo::DependentSingleton<Ulvo::GFX::ShaderFileRegistry>::GetInstance(m_Core);
    }

    // A pass ("A", "B" or "C", its fragment shader Live/<pass>.frag) with a target and, for each
    // named input, a value connected to it.
    struct Pass
    {
        std::shared_ptr<Filter> pass;
        std::shared_ptr<LiveTarget> target;
        std::vector<std::shared_ptr<LiveValue>> values;
    };
    Pass AddPass(const std::string& name, const std::vector<std::string>& inputs)
    {
        Pass made;
        made.target = std::static_pointer_cast<LiveTarget>(m_pBlueprint->CreateFilter("Test.LiveTarget", Global()));
        made.pass = m_pBlueprint->CreateFilter("Test.LivePass" + name, Global());
        EXPECT_TRUE(m_pBlueprint->Connect(made.target->hOut, FindPort(*made.pass, "Target Texture")));
        for (const std::string& input : inputs)
        {
            made.values.push_back(
                std::static_pointer_cast<LiveValue>(m_pBlueprint->CreateFilter("Test.LiveValue", Global())));
            EXPECT_TRUE(m_pBlueprint->Connect(made.values.back()->hOut, FindPort(*made.pass, input)));
        }
        return made;
    }

    ScopeHandle Global() const { return m_pBlueprint->GetGlobalScope(); }

    // One run of the graph over a viewport of the targets' size.
    void Run()
    {
        ASSERT_TRUE(m_pBlueprint->Validate(nullptr));
        glViewport(0, 0, UlvoTest::LiveTargetSize, UlvoTest::LiveTargetSize);
        DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(m_pBlueprint);
        glFinish();
    }

    // Whether every texel of the target is the expected one; the texels are reported otherwise.
    static ::testing::AssertionResult Shows(LiveTarget& target, const LiveTexel& expected)
    {
        if (target.Shows(expected))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the target shows " << ::testing::PrintToString(target.Texels().front())
                                             << ", expected " << ::testing::PrintToString(expected);
    }

    // The file saved: the registry hears of it as the editor's watch would tell it, and builds again.
    void Save(const std::string& file, const std::string& text)
    {
        m_Files.Write(file, text);
        Registry().MarkChanged(m_Files.Path(file));
        Registry().RebuildMarked();
    }

    static std::string Canonical(const std::wstring& path)
    {
        return Ulvo::Platform::EncodeUtf8(Ulvo::Platform::CanonicalPath(path));
    }
    static std::wstring Wide(const std::string& utf8)
    {
        std::wstring wide;
        Ulvo::Platform::DecodeUtf8(utf8, wide);
        return wide;
    }

    // The configuration's device and context, which the tests' filters work with.
    Device& TheDevice()
    {
        auto& configuration = Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core);
        return dynamic_cast<Device&>(*configuration.GetRenderDevices().front());
    }
    Context& TheContext()
    {
        auto& configuration = Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core);
        return dynamic_cast<Context&>(*configuration.GetContexts().front());
    }

    Ulvo::Core m_Core;
    UlvoTest::ShaderTestFiles m_Files;
    std::wstring m_sPreviousRoot;
    std::shared_ptr<Blueprint> m_pBlueprint;
    LiveOutcomes m_Outcomes;
};

TEST_F(ShaderRebuildGLTest, ASavedFragmentShaderDrawsInTheNextRunWithTheEdgesKept)
{
    m_Files.Write("Live/A.frag", LiveFragment(LevelDeclaration, "vec4(Level, 0.4, 0.6, 1.0)"));
    const Pass pass = AddPass("A", {"Level"});
    Run();
    EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.2f, 0.4f, 0.6f)));
    // The program's two files are watched.
    std::vector<std::string> registered;
    for (const std::wstring& file : Registry().GetFiles())
        registered.push_back(Ulvo::Platform::EncodeUtf8(file));
    EXPECT_EQ(std::vector<std::string>({Canonical(m_Files.Path("Live/A.frag")), Canonical(m_Files.Path("Live/Pass.vert"))}),
              registered);

    const Blueprint::EdgeSet edges = m_pBlueprint->GetEdges();
    const std::vector<PortHandle<Port>> ports = pass.pass->GetPortHandles();
    Save("Live/A.frag", LiveFragment(LevelDeclaration, "vec4(Level, 0.8, 0.6, 1.0)"));
    ASSERT_EQ(1u, m_Outcomes.m_Outcomes.size());
    EXPECT_EQ(Ulvo::GFX::ShaderRebuild::Built, m_Outcomes.m_Outcomes[0].outcome);
    Run();
    EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.2f, 0.8f, 0.6f)));
    EXPECT_EQ(edges, m_pBlueprint->GetEdges());
    EXPECT_EQ(ports, pass.pass->GetPortHandles());

    // A file that no program reads rebuilds nothing.
    EXPECT_FALSE(Registry().MarkChanged(m_Files.Write("Live/Other.frag", "")));
}

TEST_F(ShaderRebuildGLTest, ARebuildWorksInTheFiltersContextAndPutsTheDeclaredStateBack)
{
    Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core).RegisterFilter(
        "Test.LivePassD", [](Ulvo::Core& core, const std::string& name) { return new BindingPass(core, name); });
    m_Files.Write("Live/A.frag", LiveFragment("", "vec4(0.2, 0.4, 0.6, 1.0)"));
    const Pass pass = AddPass("D", {});
    Run();
    EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.2f, 0.4f, 0.6f)));

    // In the filter's context, a framebuffer of another's is bound; then another context is current.
    auto& filter = dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*pass.pass);
    filter.MakeCurrent();
    const OwnedFrameBuffer found = OwnedFrameBuffer::Make();
    glBindFramebuffer(GL_FRAMEBUFFER, found);
    const Ulvo::GFX::BaseContextPtr other = UlvoTest::MakeCreatedGLContext("Other");
    Save("Live/A.frag", LiveFragment("", "vec4(0.8, 0.4, 0.6, 1.0)"));
    ASSERT_EQ(1u, m_Outcomes.m_Outcomes.size());
    EXPECT_EQ(Ulvo::GFX::ShaderRebuild::Built, m_Outcomes.m_Outcomes[0].outcome);

    filter.MakeCurrent();
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(found.Get()), bound);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Run();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.8f, 0.4f, 0.6f)));
}

TEST_F(ShaderRebuildGLTest, UniformsComeGoAndComeBackWithTheirPortsAndEdges)
{
    m_Files.Write("Live/A.frag", LiveFragment(LevelDeclaration, "vec4(Level, 0.4, 0.6, 1.0)"));
    Pass pass = AddPass("A", {"Level"});
    const PortHandle<Port> level = FindPort(*pass.pass, "Level");

    // A new annotated uniform gets a new port, required.
    Save("Live/A.frag", LiveFragment(LevelDeclaration + GainDeclaration, "vec4(Level, Gain, 0.6, 1.0)"));
    const PortHandle<Port> gain = FindPort(*pass.pass, "Gain");
    EXPECT_FALSE(gain->IsOptional());
    EXPECT_EQ(level, FindPort(*pass.pass, "Level"));
    pass.values.push_back(std::static_pointer_cast<LiveValue>(m_pBlueprint->CreateFilter("Test.LiveValue", Global())));
    pass.values.back()->m_fValue = 0.8f;
    ASSERT_TRUE(m_pBlueprint->Connect(pass.values.back()->hOut, gain));
    Run();
    EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.2f, 0.8f, 0.6f)));

    // A uniform that went keeps its port, optional, with its edge; the pass runs without it.
    Save("Live/A.frag", LiveFragment(GainDeclaration, "vec4(0.4, Gain, 0.6, 1.0)"));
    EXPECT_EQ(level, FindPort(*pass.pass, "Level"));
    EXPECT_TRUE(level->IsOptional());
    EXPECT_EQ(1u, m_pBlueprint->GetEdgesOfPort(level).size());
    Run();
    EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.4f, 0.8f, 0.6f)));

    // Back again, it is required again, the same port with the same edge.
    Save("Live/A.frag", LiveFragment(LevelDeclaration + GainDeclaration, "vec4(Level, Gain, 0.2, 1.0)"));
    EXPECT_EQ(level, FindPort(*pass.pass, "Level"));
    EXPECT_FALSE(level->IsOptional());
    EXPECT_EQ(1u, m_pBlueprint->GetEdgesOfPort(level).size());
    EXPECT_EQ(std::vector<std::string>({"Target Texture", "Out", "Level", "Gain"}), PortNames(*pass.pass));
    Run();
    EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.2f, 0.8f, 0.2f)));
}

// A uniform the new file still declares and annotates but no longer reads is removed by the
// compiler: its port goes aside as for a uniform that went, and the new picture shows.
TEST_F(ShaderRebuildGLTest, AnInputTheNewFileNoLongerReadsGoesAsideAndTheNewPictureShows)
{
    m_Files.Write("Live/A.frag", LiveFragment(LevelDeclaration, "vec4(Level, 0.4, 0.6, 1.0)"));
    const Pass pass = AddPass("A", {"Level"});
    Run();
    EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.2f, 0.4f, 0.6f)));
    const PortHandle<Port> level = FindPort(*pass.pass, "Level");

    Save("Live/A.frag", LiveFragment(LevelDeclaration, "vec4(0.8, 0.4, 0.6, 1.0)"));
    ASSERT_EQ(1u, m_Outcomes.m_Outcomes.size());
    EXPECT_EQ(Ulvo::GFX::ShaderRebuild::Built, m_Outcomes.m_Outcomes[0].outcome);
    EXPECT_EQ(level, FindPort(*pass.pass, "Level"));
    EXPECT_TRUE(level->IsOptional());
    EXPECT_EQ(1u, m_pBlueprint->GetEdgesOfPort(level).size());
    Run();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.8f, 0.4f, 0.6f)));

    // Read again, it is required again, with its edge.
    Save("Live/A.frag", LiveFragment(LevelDeclaration, "vec4(Level, 0.2, 0.6, 1.0)"));
    EXPECT_FALSE(level->IsOptional());
    Run();
    EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.2f, 0.2f, 0.6f)));
}

// Of two textures, the new file reads only the second: the first's port goes aside with its edge, and
// the second is read from the unit its sampler is given now.
TEST_F(ShaderRebuildGLTest, ATextureTheNewFileNoLongerReadsLeavesTheOtherReadFromItsOwnUnit)
{
    const std::string samplers = "uniform sampler2D First;\n#pragma ULVO_PORT_UNIFORM(First, \"First\");\n"
                                 "uniform sampler2D Second;\n#pragma ULVO_PORT_UNIFORM(Second, \"Second\");\n";
    const std::string first = "texelFetch(First, ivec2(gl_FragCoord.xy), 0)";
    const std::string second = "texelFetch(Second, ivec2(gl_FragCoord.xy), 0)";
    m_Files.Write("Live/A.frag", LiveFragment(samplers, "vec4(" + first + ".rg, " + second + ".ba)"));
    m_Files.Write("Live/B.frag", LiveFragment("", "vec4(0.2, 0.4, 0.6, 0.8)"));
    m_Files.Write("Live/C.frag", LiveFragment("", "vec4(0.8, 0.6, 0.4, 1.0)"));
    const Pass a = AddPass("A", {}), b = AddPass("B", {}), c = AddPass("C", {});
    ASSERT_TRUE(m_pBlueprint->Connect(FindPort(*b.pass, "Out"), FindPort(*a.pass, "First")));
    ASSERT_TRUE(m_pBlueprint->Connect(FindPort(*c.pass, "Out"), FindPort(*a.pass, "Second")));
    Run();
    EXPECT_TRUE(Shows(*a.target, LiveTexel{51, 102, 102, 255}));

    Save("Live/A.frag", LiveFragment(samplers, second));
    EXPECT_TRUE(FindPort(*a.pass, "First")->IsOptional());
    Run();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    EXPECT_TRUE(Shows(*a.target, LiveExpected(0.8f, 0.6f, 0.4f)));
}

// Programs that build, then an initialisation that throws: the rebuild fails and says why, and the
// filter is not left on the objects it released: its next run initialises it again and draws.
TEST_F(ShaderRebuildGLTest, ARebuildWhoseInitialisationThrowsLeavesAFilterThatBuildsAgainAtItsNextRun)
{
    Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core).RegisterFilter(
        "Test.LivePassE", [](Ulvo::Core& core, const std::string& name) { return new FailingOncePass(core, name); });
    m_Files.Write("Live/A.frag", LiveFragment("", "vec4(0.2, 0.4, 0.6, 1.0)"));
    const Pass pass = AddPass("E", {});
    Run();
    EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.2f, 0.4f, 0.6f)));

    dynamic_cast<FailingOncePass&>(*pass.pass).m_bFailNext = true;
    Save("Live/A.frag", LiveFragment("", "vec4(0.8, 0.4, 0.6, 1.0)"));
    ASSERT_EQ(1u, m_Outcomes.m_Outcomes.size());
    EXPECT_EQ(Ulvo::GFX::ShaderRebuild::Failed, m_Outcomes.m_Outcomes[0].outcome);
    ASSERT_EQ(1u, m_Outcomes.m_Outcomes[0].messages.size());
    EXPECT_EQ("The pass could not be set up", m_Outcomes.m_Outcomes[0].messages[0].m_sText);
    Run();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.8f, 0.4f, 0.6f)));
}

TEST_F(ShaderRebuildGLTest, AnIncludedFileRebuildsEveryProgramThatIncludesItAndNoOther)
{
    m_Files.Write("Live/Common.glsl", "vec4 Shade() { return vec4(0.2, 0.4, 0.6, 1.0); }\n");
    const std::string includer = LiveFragment("#include \"Common.glsl\"\n", "Shade()");
    m_Files.Write("Live/A.frag", includer);
    m_Files.Write("Live/B.frag", includer);
    m_Files.Write("Live/C.frag", LiveFragment("", "vec4(0.8, 0.8, 0.8, 1.0)"));
    const Pass a = AddPass("A", {}), b = AddPass("B", {}), c = AddPass("C", {});
    Run();
    EXPECT_TRUE(Shows(*a.target, LiveExpected(0.2f, 0.4f, 0.6f)));
    EXPECT_TRUE(Shows(*c.target, LiveExpected(0.8f, 0.8f, 0.8f)));

    // C's own file changes too, unsaid: only the includers of the saved file are built again.
    m_Files.Write("Live/C.frag", LiveFragment("", "vec4(0.4, 0.4, 0.4, 1.0)"));
    Save("Live/Common.glsl", "vec4 Shade() { return vec4(0.6, 0.4, 0.2, 1.0); }\n");
    ASSERT_EQ(2u, m_Outcomes.m_Outcomes.size());
    Run();
    EXPECT_TRUE(Shows(*a.target, LiveExpected(0.6f, 0.4f, 0.2f)));
    EXPECT_TRUE(Shows(*b.target, LiveExpected(0.6f, 0.4f, 0.2f)));
    EXPECT_TRUE(Shows(*c.target, LiveExpected(0.8f, 0.8f, 0.8f)));
}

TEST_F(ShaderRebuildGLTest, ABrokenShaderKeepsTheOldProgramAndNamesItsFileAndLineUntilItBuilds)
{
    const std::string common = "vec4 Shade()\n{\n    return vec4(0.2, 0.4, 0.6, 1.0);\n}\n";
    m_Files.Write("Live/Common.glsl", common);
    m_Files.Write("Live/A.frag", LiveFragment("#include \"Common.glsl\"\n", "Shade()"));
    const Pass pass = AddPass("A", {});
    Run();
    const LiveTexel before = LiveExpected(0.2f, 0.4f, 0.6f);
    EXPECT_TRUE(Shows(*pass.target, before));

    const struct
    {
        const char* name;
        std::string file;
        std::string text;
        std::string broken; // the piece of the line the error is on
    } cases[] = {
        {"the edited file", "Live/A.frag",
         LiveFragment("#include \"Common.glsl\"\n", "Shade() * vec4(NoSuchValue)"), "NoSuchValue"},
        {"an included file", "Live/Common.glsl", "vec4 Shade()\n{\n    return vec4(0.2, NoSuchValue, 0.6, 1.0);\n}\n",
         "NoSuchValue"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Outcomes.m_Outcomes.clear();
        Save(c.file, c.text);
        ASSERT_EQ(1u, m_Outcomes.m_Outcomes.size());
        const LiveOutcomes::Outcome& failed = m_Outcomes.m_Outcomes[0];
        EXPECT_EQ(Ulvo::GFX::ShaderRebuild::Failed, failed.outcome);
        ASSERT_EQ(1u, failed.messages.size());
        EXPECT_EQ(Canonical(m_Files.Path(c.file)), Canonical(Wide(failed.messages[0].m_sFile)));
        EXPECT_EQ(UlvoTest::LiveLineOf(c.text, c.broken), failed.messages[0].m_iLine);
        EXPECT_NE(std::string::npos, failed.messages[0].m_sText.find("NoSuchValue")) << failed.messages[0].m_sText;
        // The old program draws on.
        Run();
        EXPECT_TRUE(Shows(*pass.target, before));

        // Mended, it builds.
        m_Outcomes.m_Outcomes.clear();
        m_Files.Write("Live/A.frag", LiveFragment("#include \"Common.glsl\"\n", "Shade()"));
        Save("Live/Common.glsl", "vec4 Shade()\n{\n    return vec4(0.4, 0.4, 0.6, 1.0);\n}\n");
        ASSERT_EQ(1u, m_Outcomes.m_Outcomes.size());
        EXPECT_EQ(Ulvo::GFX::ShaderRebuild::Built, m_Outcomes.m_Outcomes[0].outcome);
        Run();
        EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.4f, 0.4f, 0.6f)));
        m_Files.Write("Live/Common.glsl", common);
        Registry().MarkAll();
        Registry().RebuildMarked();
        Run();
    }
}

TEST_F(ShaderRebuildGLTest, AResetSetsTheShaderPortsAsideAndAFailedOneKeepsThemForTheNextBuild)
{
    m_Files.Write("Live/A.frag", LiveFragment(LevelDeclaration, "vec4(Level, 0.4, 0.6, 1.0)"));
    const Pass pass = AddPass("A", {"Level"});
    const PortHandle<Port> level = FindPort(*pass.pass, "Level");
    auto& filter = dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*pass.pass);

    // "Reset" releases the resources and initialises again; the shader fails meanwhile.
    m_Files.Write("Live/A.frag", LiveFragment(LevelDeclaration, "vec4(Level, NoSuchValue, 0.6, 1.0)"));
    filter.MakeCurrent();
    filter.ReleaseResources(TheDevice(), TheContext());
    EXPECT_TRUE(level->IsOptional());
    EXPECT_THROW(filter.Initialize(), std::runtime_error);
    EXPECT_EQ(level, FindPort(*pass.pass, "Level"));
    EXPECT_TRUE(level->IsOptional());
    EXPECT_EQ(1u, m_pBlueprint->GetEdgesOfPort(level).size());

    // The failed initialisation is still watched: the mended file builds, and the port comes back.
    Save("Live/A.frag", LiveFragment(LevelDeclaration, "vec4(Level, 0.8, 0.6, 1.0)"));
    ASSERT_EQ(1u, m_Outcomes.m_Outcomes.size());
    EXPECT_EQ(Ulvo::GFX::ShaderRebuild::Built, m_Outcomes.m_Outcomes[0].outcome);
    EXPECT_EQ(level, FindPort(*pass.pass, "Level"));
    EXPECT_FALSE(level->IsOptional());
    Run();
    EXPECT_TRUE(Shows(*pass.target, LiveExpected(0.2f, 0.8f, 0.6f)));
}

TEST_F(ShaderRebuildGLTest, AFilterWhoseFirstInitialisationFailedBuildsOnceItsFileIsMended)
{
    m_Files.Write("Live/A.frag", LiveFragment("", "vec4(NoSuchValue)"));
    const std::shared_ptr<Filter> pass = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core).CreateFilter(
        "Test.LivePassA", FilterRegistry::CreateFlagSkipInitialize);
    auto& filter = dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*pass);
    EXPECT_THROW(filter.Initialize(), std::runtime_error);
    EXPECT_TRUE(Registry().IsRegistered(filter));

    Save("Live/A.frag", LiveFragment("", "vec4(0.2, 0.4, 0.6, 1.0)"));
    ASSERT_EQ(1u, m_Outcomes.m_Outcomes.size());
    EXPECT_EQ(Ulvo::GFX::ShaderRebuild::Built, m_Outcomes.m_Outcomes[0].outcome);
}

TEST_F(ShaderRebuildGLTest, ABlueprintSavedAfterReloadsLoadsAsBefore)
{
    m_Files.Write("Live/A.frag", LiveFragment(LevelDeclaration, "vec4(Level, 0.4, 0.6, 1.0)"));
    Pass pass = AddPass("A", {"Level"});
    Save("Live/A.frag", LiveFragment(LevelDeclaration + GainDeclaration, "vec4(Level, Gain, 0.6, 1.0)"));
    pass.values.push_back(std::static_pointer_cast<LiveValue>(m_pBlueprint->CreateFilter("Test.LiveValue", Global())));
    pass.values.back()->m_fValue = 0.4f;
    ASSERT_TRUE(m_pBlueprint->Connect(pass.values.back()->hOut, FindPort(*pass.pass, "Gain")));
    Save("Live/A.frag", LiveFragment(LevelDeclaration + GainDeclaration, "vec4(Level, Gain, 0.8, 1.0)"));
    Run();
    const LiveTexel drawn = LiveExpected(0.2f, 0.4f, 0.8f);
    EXPECT_TRUE(Shows(*pass.target, drawn));

    TiXmlDocument document;
    Serialization::SaveInfo saved;
    m_pBlueprint->Save(saved, &document);
    // The shader ports are stored as the hooker writes them: one "ProgramHook" of the program in
    // use under "ShaderHelper", its two uniform hooks in name order.
    const TiXmlElement* filterElement = nullptr;
    for (const TiXmlElement* element =
             document.FirstChildElement("root")->FirstChildElement("DiveDedav")->FirstChildElement("Filter");
         element; element = element->NextSiblingElement("Filter"))
        if (element->FirstChildElement("UserData")->FirstChildElement("ShaderHelper"))
            filterElement = element;
    ASSERT_NE(nullptr, filterElement);
    const TiXmlElement* helper = filterElement->FirstChildElement("UserData")->FirstChildElement("ShaderHelper");
    const TiXmlElement* hook = helper->FirstChildElement("ProgramHook");
    ASSERT_NE(nullptr, hook);
    EXPECT_EQ(nullptr, hook->NextSiblingElement("ProgramHook"));
    std::vector<std::string> variables;
    for (const TiXmlElement* uniform = hook->FirstChildElement("ProgramHookData")
                                           ->FirstChildElement("ProgramHooksUniform")
                                           ->FirstChildElement("UniformHook");
         uniform; uniform = uniform->NextSiblingElement("UniformHook"))
        variables.push_back(uniform->FirstChildElement("GLSLVariableName")->Attribute("value"));
    EXPECT_EQ(std::vector<std::string>({"Gain", "Level"}), variables);

    const std::vector<std::string> names = PortNames(*pass.pass);
    const size_t edges = m_pBlueprint->GetEdges().size();
    pass = Pass();
    m_pBlueprint->Clear();
    Serialization::SaveInfo loaded;
    m_pBlueprint->Load(loaded, &document);
    Blueprint::FilterMap filters;
    Blueprint::ControlFlowFilterMap controlFlowFilters;
    m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
    for (const auto& entry : filters)
    {
        if (entry.first->GetTypeName() == "Test.LivePassA")
            pass.pass = entry.first;
        if (entry.first->GetTypeName() == "Test.LiveTarget")
            pass.target = std::static_pointer_cast<LiveTarget>(entry.first);
    }
    ASSERT_TRUE(pass.pass && pass.target);
    EXPECT_EQ(names, PortNames(*pass.pass));
    EXPECT_EQ(edges, m_pBlueprint->GetEdges().size());
    Run();
    EXPECT_TRUE(Shows(*pass.target, drawn));
}
} // namespace

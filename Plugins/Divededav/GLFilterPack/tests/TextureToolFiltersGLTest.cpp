// What the copying, measuring, normalising and vertical-sync filters share on the real driver:
// their stored keys and a blueprint round trip, inputs without data, "Reset" and destruction
// leaving no GL object behind, and the vertical-sync switch's pane.
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "Platform/X11GL.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;
using UlvoTest::RecordingInstrumenter;
using CubeSource = SourceFilterT<Ulvo::OpenGL::TextureObjectCube>;

// The swap intervals set through the test double of the platform's swap control, and its lookups.
std::vector<int> g_Intervals;
// The name is stored before the answer is given, so failed lookups are listed too. Both lists are
// globals because the recorder is handed out as a plain function pointer and can carry no state of
// its own.
std::vector<std::string> g_Lookups;
// glXSwapIntervalEXT's own type, which the platform calls it through.
void RecordSwapInterval(Display* /*display*/, XID /*drawable*/, int interval)
{
    g_Intervals.push_back(interval);
}
// Offers GLX_EXT_swap_control, with its entry point or without.
Ulvo::Platform::SwapControlSeam SwapControlDouble(bool entryPoint)
{
    Ulvo::Platform::SwapControlSeam seam;
    seam.hasExtension = [](const std::string& name) { return name == "GLX_EXT_swap_control"; };
    // Captured by value, since the lambda lives on in the returned seam after this function's
    // parameter is gone.
    seam.getProcAddress = [entryPoint](const char* name) -> void* {
        g_Lookups.push_back(name);
        return entryPoint ? reinterpret_cast<void*>(&RecordSwapInterval) : nullptr;
    };
    return seam;
}

// A filter kind: its stored keys and its texture inputs with the source type that feeds each.
struct Kind
{
    const char* type;
    // Compared as a whole vector with the saved keys, so the order counts as well as the names.
    std::vector<std::string> keys;
    // May be empty: the filter then gets no sources, and the test for inputs without data skips
    // it.
    std::vector<std::pair<const char*, const char*>> inputs; // {input, source type}
};
// The first three tests loop over this table, so a new entry is saved, loaded, run, reset and
// destroyed with no further code. An entry whose outputs point at data even without input also
// needs an exception in the second test.
const Kind Kinds[] = {
    {"OpenGL.CubeMapFaceCopy",
     {"hTextureIn", "hTargetTexture", "hFaceIndex", "hSamplerState", "hTextureOut"},
     {{"Texture In", "Test.Source.TextureCube"}, {"Target Texture", "Test.Source.Texture2D"}}},
    {"OpenGL.Texture.LayerCopy",
     {"hTextureIn", "hTargetTexture", "hTextureOut", "hLayerIndex", "hLoDLevel", "hOffset", "hSamplerState"},
     {{"Texture In", "Test.Source.Texture3D"}, {"Target Texture", "Test.Source.Texture2D"}}},
    {"OpenGL.Texture3D.TexelCopy",
     {"hTextureIn", "hTargetTexture", "hTextureOut", "hLoDLevel", "hOffset", "hSamplerState"},
     {{"Texture In", "Test.Source.Texture3D"}, {"Target Texture", "Test.Source.Texture3D"}}},
    {"OpenGL.Texture3D.MinMaxValue", {"hInTex", "hMin", "hMax"}, {{"Texture", "Test.Source.Texture3D"}}},
    {"OpenGL.NormalizeColors",
     {"hTextureIn", "hTargetTexture", "hTextureOut", "hSamplerState"},
     {{"Texture In", "Test.Source.Texture2D"}, {"Target Texture", "Test.Source.Texture2D"}}},
    {"OpenGL.SetVSynch", {"bIsEnabled"}, {}},
};

class TextureToolFiltersGLTest : public GLFilterPackGLTest
{
protected:
    void SetUp() override
    {
        // Must come first: the lines below use the registry and make GL calls, which need a
        // current context.
        GLFilterPackGLTest::SetUp();
        Registry().RegisterFilter("Test.Source.TextureCube", FactoryOf<CubeSource>());
        // These textures exist before a test body takes its baseline of live names, so they are
        // never counted as left behind by a filter.
        m_Cube = Keep(MakeCubeTexture());
        m_Texture2D = Keep(MakeTexture2D(GL_RGBA32F, 4, 4));
        m_Texture3D = Keep(MakeTexture3D(GL_RGBA32F, 4, 4, 2));
    }

    // An immutable 4 x 4 GL_RGBA32F cube map.
    static GLuint MakeCubeTexture()
    {
        GLuint cube = 0;
        glGenTextures(1, &cube);
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
        // For a cube map target this one call allocates all six faces, here with a single mip
        // level.
        glTexStorage2D(GL_TEXTURE_CUBE_MAP, 1, GL_RGBA32F, 4, 4);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        return cube;
    }

    // Gives each source feeding the filter its texture of the fixture; a source without data
    // hands on nothing.
    void Feed(const Filter& filter, const Kind& kind, bool withData)
    {
        for (const auto& input : kind.inputs)
        {
            // The source is found by following the connection from the filter, so this works
            // equally for a graph just built and for one loaded from a file, whose objects are
            // new.
            Filter* source = Neighbour(filter, input.first).get();
            // Give returns false when the source is of another type, so the chain goes on until
            // one cast succeeds. For a 3D source the first two calls fail and the third sets the
            // texture.
            Give<CubeSource>(source, m_Cube, withData) || Give<TextureSource2D>(source, m_Texture2D, withData) ||
                Give<TextureSource3D>(source, m_Texture3D, withData);
        }
    }
    template <typename Source>
    static bool Give(Filter* filter, GLuint texture, bool withData)
    {
        auto* source = dynamic_cast<Source*>(filter);
        if (!source)
            return false;
        source->m_Value.m_uiID = texture;
        // The texture name is set in either case; only this pointer decides whether there is data.
        // It points into the source itself, so it is valid only as long as the source lives.
        source->m_pHandOn = withData ? &source->m_Value : nullptr;
        return true;
    }

    // Each input gets a source of its own, even where two inputs share a type. Feed then gives
    // both sources the same texture name.
    std::shared_ptr<Filter> AddWithSources(const Kind& kind)
    {
        std::shared_ptr<Filter> filter = Add(kind.type);
        for (const auto& input : kind.inputs)
            Connect(*Add(input.second), "Out", *filter, input.first);
        return filter;
    }

    static std::set<GLuint> LiveTextures()
    {
        // glIsTexture is true only for a name that has been bound at least once, so a name that
        // was merely generated is not counted.
        return LivingNames([](GLuint name) { return glIsTexture(name) == GL_TRUE; });
    }

    GLuint m_Cube = 0;
    GLuint m_Texture2D = 0;
    GLuint m_Texture3D = 0;
};

TEST_F(TextureToolFiltersGLTest, EachSurvivesABlueprintFileWithItsKeysInOrderAndRuns)
{
    for (const Kind& kind : Kinds)
    {
        SCOPED_TRACE(kind.type);
        // A new blueprint for each kind keeps the filters of the previous round out of the file
        // and out of the search by type.
        m_pBlueprint = NewBlueprint();
        const std::vector<std::string> ports = PortNames(*AddWithSources(kind));
        TiXmlDocument document;
        SaveAndLoad(document);
        EXPECT_EQ(kind.keys, SavedKeys(document, kind.type));
        // Fetched again after loading, because the filter added above is not the one read from the
        // file.
        std::shared_ptr<Filter> loaded = FilterOfType(kind.type);
        EXPECT_EQ(ports, PortNames(*loaded));
        // Relies on the connections having come back from the file, since the sources are reached
        // through them.
        Feed(*loaded, kind, true);
        EXPECT_NO_THROW(Run());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    }
}

TEST_F(TextureToolFiltersGLTest, RequiredInputsWithoutDataMakeTheFilterDoNothing)
{
    for (const Kind& kind : Kinds)
    {
        if (kind.inputs.empty())
            continue;
        SCOPED_TRACE(kind.type);
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> filter = AddWithSources(kind);
        Feed(*filter, kind, false);
        EXPECT_NO_THROW(Run());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        // The measuring filter's outputs always point at its vectors; the others hand nothing on.
        if (kind.type == std::string("OpenGL.Texture3D.MinMaxValue"))
            continue;
        for (const auto& handle : filter->GetPortHandles())
        {
            if (handle->IsSourcePort())
            {
                EXPECT_EQ(nullptr, handle->GetDataPointer()) << handle->GetName();
            }
        }
    }
}

TEST_F(TextureToolFiltersGLTest, ResetAndDestructionLeaveNoProgramSamplerOrTexture)
{
    for (const Kind& kind : Kinds)
    {
        SCOPED_TRACE(kind.type);
        m_pBlueprint = NewBlueprint();
        // The baselines are taken before the filter is added, so whatever its construction creates
        // counts as new too.
        const std::set<GLuint> programs = LivePrograms();
        const std::set<GLuint> samplers = LiveSamplers();
        const std::set<GLuint> textures = LiveTextures();
        std::shared_ptr<Filter> filter = AddWithSources(kind);
        Feed(*filter, kind, true);
        Run();
        RecordingInstrumenter pane;
        filter->Instrument(pane);
        pane.Press("Reset");
        Run();
        // One new name is allowed because the run after "Reset" may build the program again. If
        // "Reset" had kept the old one, the old and the new would make two.
        EXPECT_LE(NewNames(programs, LivePrograms()).size(), 1u) << "Reset left a program";
        EXPECT_LE(NewNames(samplers, LiveSamplers()).size(), 1u) << "Reset left a sampler";
        EXPECT_LE(NewNames(textures, LiveTextures()).size(), 1u) << "Reset left a face texture";
        m_pBlueprint = NewBlueprint();
        // The local pointer shares ownership, so replacing the blueprint alone would not destroy
        // the filter.
        filter.reset();
        EXPECT_EQ(programs, LivePrograms());
        EXPECT_EQ(samplers, LiveSamplers());
        // Equality works both ways: it also fails if the filter deleted a texture it was only
        // lent.
        EXPECT_EQ(textures, LiveTextures());
    }
}

TEST_F(TextureToolFiltersGLTest, TheVerticalSyncSwitchShowsItsNoteAndCheckBoxAndMakesNoCallWithoutSwapControl)
{
    std::shared_ptr<Filter> filter = Add("OpenGL.SetVSynch");
    RecordingInstrumenter pane;
    filter->Instrument(pane);
    // Asserted rather than expected, because the lines below index rows 3 and 4.
    ASSERT_EQ(5u, pane.Rows().size());
    EXPECT_EQ("AddInfoText", pane.Rows()[3].m_sKind);
    EXPECT_EQ("Please mind, that the driver settings in the Control Panel have priority.", pane.Rows()[3].m_sText);
    EXPECT_EQ("V-Sync enabled", pane.Rows()[4].m_sLabel);
    EXPECT_FALSE(pane.Bound<bool>("V-Sync enabled"));
    // Xvfb offers no swap control: runs, ticked or not, change nothing and report nothing.
    Run();
    pane.Set("V-Sync enabled", true);
    Run();
    Run();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    EXPECT_TRUE(m_Logger.m_Errors.empty());
}
TEST_F(TextureToolFiltersGLTest, TheVerticalSyncSwitchSetsTheIntervalOnceAfterEachChangeThroughSwapControl)
{
    // The lists outlive a single test, so entries from an earlier one must go first.
    g_Intervals.clear();
    g_Lookups.clear();
    Ulvo::Platform::SetSwapControlSeam(SwapControlDouble(true));
    // A destructor puts the empty seam back on every way out, including the early return of
    // GTEST_SKIP.
    struct RestoreSeam
    {
        ~RestoreSeam() { Ulvo::Platform::SetSwapControlSeam({}); }
    } restore;
    std::shared_ptr<Filter> filter = Add("OpenGL.SetVSynch");
    Run();
    if (g_Lookups.empty())
        GTEST_SKIP() << "the plug-in keeps a platform layer of its own, which the test double cannot reach";
    // The braces make a vector with one element, 0, not an empty one.
    EXPECT_EQ(std::vector<int>{0}, g_Intervals) << "a new filter switches vertical sync off at its first run";
    Run();
    EXPECT_EQ(std::vector<int>{0}, g_Intervals);
    RecordingInstrumenter pane;
    filter->Instrument(pane);
    pane.Set("V-Sync enabled", true);
    Run();
    pane.Set("V-Sync enabled", false);
    Run();
    Run();
    // Ticking gives 1, unticking gives 0, and the last run adds nothing as no change came before
    // it.
    EXPECT_EQ((std::vector<int>{0, 1, 0}), g_Intervals);

    // A blueprint stored with vertical sync on sets 1 at its first run after loading.
    pane.Set("V-Sync enabled", true);
    TiXmlDocument document;
    // Saved before any run has applied the tick, so the file must hold the switch's state and not
    // the last interval set.
    SaveAndLoad(document);
    g_Intervals.clear();
    Run();
    EXPECT_EQ(std::vector<int>{1}, g_Intervals);

    // Offered without its entry point: no call, and the flag is cleared all the same.
    Ulvo::Platform::SetSwapControlSeam(SwapControlDouble(false));
    // The earlier pane belongs to the filter from before loading, so the loaded one needs its own.
    RecordingInstrumenter loadedPane;
    FilterOfType("OpenGL.SetVSynch")->Instrument(loadedPane);
    loadedPane.Set("V-Sync enabled", false);
    g_Lookups.clear();
    Run();
    // The list was not cleared, so the 1 is from the run before and this run added nothing.
    EXPECT_EQ(std::vector<int>{1}, g_Intervals);
    // Shows that the filter did try, so the missing call is due to the null entry point.
    EXPECT_FALSE(g_Lookups.empty());
    g_Lookups.clear();
    Run();
    EXPECT_TRUE(g_Lookups.empty()) << "the flag stays set";
}
} // namespace

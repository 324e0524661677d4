// Filters on a driver that lacks extensions they need. Mesa reads the extensions it hides once per
// process, when the first context is made, so this file hides anisotropic filtering and shader
// storage buffers as the program starts and is built into a program of its own.
#include "GLRenderDevice/Device/GLChecks.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/ScreenSpacePassTestSupport.h"
#include "support/ErrorText.h"
#include "support/RecordingInstrumenter.h"

#include <cstdlib>
#include <set>

namespace
{
using namespace GLFilterPackTest;

const bool g_ExtensionsHidden =
    ::setenv("MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_filter_anisotropic -GL_ARB_shader_storage_buffer_object",
             1) == 0;

using FXAAGLTest = ScreenSpacePassGLTest;

TEST_F(FXAAGLTest, WithoutAnisotropicFilteringInitialisationThrowsAndMakesNothing)
{
    ASSERT_TRUE(g_ExtensionsHidden);
    ASSERT_FALSE(Ulvo::OpenGL::HasExtension("GL_EXT_texture_filter_anisotropic"));
    using IsName = GLboolean (*)(GLuint);
    const IsName kinds[] = {glIsProgram, glIsFramebuffer, glIsBuffer, glIsSampler};
    std::vector<std::set<GLuint>> before;
    for (IsName kind : kinds)
        before.push_back(LivingNames(kind));
    EXPECT_EQ("FXAA requires support for anisotropic filtering. You don't have that "
              "(GL_EXT_texture_filter_anisotropic)!",
              UlvoTest::ErrorText<std::runtime_error>([&] { Registry().CreateFilter("OpenGL.FXAA", 0); }));
    for (size_t kind = 0; kind < before.size(); ++kind)
        EXPECT_EQ(before[kind], LivingNames(kinds[kind])) << "kind " << kind;
}

using ChannelSelectGLTest = ScreenSpacePassGLTest;

// The channel selection's source requires shader storage buffers.
TEST_F(ChannelSelectGLTest, AProgramThatDoesNotCompileIsReportedWithTheCompilersText)
{
    ASSERT_TRUE(g_ExtensionsHidden);
    ASSERT_FALSE(Ulvo::OpenGL::HasExtension("GL_ARB_shader_storage_buffer_object"));
    const std::string type = PassCaseOf("OpenGL.Texture.ChannelSelection").type;
    const std::set<GLuint> programs = LivingNames(glIsProgram);
    const std::string initialising =
        UlvoTest::ErrorText<std::runtime_error>([&] { Registry().CreateFilter(type, 0); });
    // The driver's text, as the compiler or the linker gives it.
    auto reported = [](const std::string& text) { return text.rfind("Failed to", 0) == 0 && text.find("error") != std::string::npos; };
    EXPECT_TRUE(reported(initialising)) << initialising;
    EXPECT_EQ(programs, LivingNames(glIsProgram));

    // A filter whose rebuild fails reports it in that run and in every later one.
    std::shared_ptr<Filter> filter = Registry().CreateFilter(type, FilterRegistry::CreateFlagSkipInitialize);
    m_pBlueprint->AddFilter(m_pBlueprint->GetGlobalScope(), filter);
    auto target = Add<TextureSource2D>("Test.Source.Texture2D");
    target->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, 4, 4));
    Connect(*target, "Out", *filter, "Target Texture");
    UlvoTest::RecordingInstrumenter pane;
    filter->Instrument(pane);
    pane.Set<bool>("Keep B", false);
    for (int run = 0; run < 2; ++run)
    {
        const std::string rebuilding = UlvoTest::ErrorText<std::runtime_error>([&] { Run(); });
        EXPECT_TRUE(reported(rebuilding)) << rebuilding;
    }
    EXPECT_EQ(programs, LivingNames(glIsProgram));
}
} // namespace

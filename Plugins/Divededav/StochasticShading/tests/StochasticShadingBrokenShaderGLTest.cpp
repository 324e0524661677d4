// The stochastic rasterizer with a shader that does not compile: with a content root of its own,
// where the combine program's fragment shader (the tenth of the eleven programs) carries a line
// that does not compile, initialising the filter must throw the compiler's text with the broken file and line, leave none of the programs built before it (nor
// any other object) behind, and leave a filter that does not run.
#include "Plugins/Divededav/StochasticShading/tests/support/StochasticShadingTestSupport.h"

#include "Plugins/Divededav/GLFilterPack/tests/support/ContentRootCopy.h"
#include "support/ErrorText.h"

#include <filesystem>

namespace
{
using namespace StochasticShadingTest;
namespace fs = std::filesystem;

const char* const BrokenLine = "float broken = undeclaredInBrokenCopy;";
const char* const BrokenFile = "StochasticCombine.frag";

// The broken file with the broken line after its "#version" line; the others as they are.
std::string Broken(const fs::path& path, const std::string& text)
{
    return path.filename() == BrokenFile ? WithLineAfterVersion(text, BrokenLine) : text;
}

using StochasticShadingBrokenShaderGLTest = StochasticShadingGLTest;

TEST_F(StochasticShadingBrokenShaderGLTest, InitialisingWithAShaderThatDoesNotCompileThrowsTheCompilersText)
{
    const ContentRootCopy content("broken-stochastic-content", Broken, "Content/Ombrix/Shader/StochasticShading");
    const fs::path shader = Ulvo::Platform::PathFromWide(
        Ulvo::OpenGL::ShaderPath(L"Content/Ombrix/Shader/StochasticShading/StochasticCombine.frag"));
    const std::string location = LocationOfLine(shader, BrokenLine);
    ASSERT_FALSE(location.empty()) << shader << " is not the broken copy";

    const std::set<GLuint> programs = LivingNames(glIsProgram);
    const std::set<GLuint> buffers = LivingNames(glIsBuffer);
    const std::string text = UlvoTest::ErrorText<std::runtime_error>([&] { Registry().CreateFilter(FilterType, 0); });
    EXPECT_NE(std::string::npos, text.find(location)) << text;
    EXPECT_NE(std::string::npos, text.find("undeclaredInBrokenCopy")) << text;
    EXPECT_EQ(programs, LivingNames(glIsProgram)) << "the nine programs built before it are gone";
    EXPECT_EQ(buffers, LivingNames(glIsBuffer));

    // A filter that failed to initialise does not run: its target keeps what it held and its
    // output is never flagged.
    std::shared_ptr<Filter> filter = Registry().CreateFilter(FilterType, FilterRegistry::CreateFlagSkipInitialize);
    EXPECT_THROW(filter->Initialize(), std::runtime_error);
    EXPECT_EQ(programs, LivingNames(glIsProgram)) << "also while the filter lives on";
    Graph graph = MakeGraph({}, filter);
    graph.Feed(UploadFrame(Pattern(Size, Size, 1)), MakeTarget());
    Run();
    Run();
    EXPECT_TRUE(ImagesNear(Pattern(Size, Size, 99), ReadTexture2D(graph.target->m_Value.m_uiID), 0));
    ASSERT_EQ(2u, graph.probe->m_vSeen.size());
    EXPECT_FALSE(graph.probe->m_vSeen.back().m_bValid);
}
} // namespace

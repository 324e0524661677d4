// The drawing filters with shaders that do not compile: with a content root of its own, whose
// copies of their fragment shaders carry a line that does not compile, initialising each filter must throw the compiler's text with the broken file and line and
// leave no program behind.
#include "Plugins/Divededav/InversePerspective/tests/support/NodeDrawingTestSupport.h"

#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "Platform/Utf8.h"
#include "support/ContentRootCopy.h"
#include "support/ErrorText.h"

#include <filesystem>

namespace InversePerspectiveTest
{
namespace
{
namespace fs = std::filesystem;

const char* const BrokenLine = "float broken = undeclaredInBrokenCopy;";

// {registered name, its fragment shader}
const std::vector<std::pair<std::string, std::string>> BrokenFilters = {
    {"InversePerspective", "InversePerspective.frag"},
    {"SkyboxRenderer", "Perspective.frag"},
    {"CanonicalView", "CanonicalView.frag"},
    {"DisplayObject", "DisplayObject.frag"},
    {"Bounding.Box.Display", "BoundingBoxDisplay.frag"},
};

std::string Broken(const fs::path& path, const std::string& text)
{
    for (const auto& filter : BrokenFilters)
        if (path.filename() == filter.second)
            return UlvoTest::WithLineAfterVersion(text, BrokenLine);
    return text;
}

using NodeRenderersBrokenShader = NodeDrawingTest;

TEST_F(NodeRenderersBrokenShader, InitialisingWithAShaderThatDoesNotCompileThrowsTheCompilersText)
{
    const UlvoTest::ContentRootCopy content("broken-node-renderers-content", Broken, "Content/kestrune");
    for (const auto& filter : BrokenFilters)
    {
        SCOPED_TRACE(filter.first);
        const fs::path shader = Ulvo::Platform::PathFromWide(
            Ulvo::OpenGL::ShaderPath(L"Content/kestrune/" + Ulvo::StringToWString(filter.second)));
        const std::string location = UlvoTest::LocationOfLine(shader, BrokenLine);
        ASSERT_FALSE(location.empty()) << shader << " is not the broken copy";

        const std::set<GLuint> programs = LivingNames(glIsProgram, 512);
        std::shared_ptr<Filter> made = Registry().CreateFilter(filter.first, FilterRegistry::CreateFlagSkipInitialize);
        ASSERT_TRUE(made);
        auto& glFilter = dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*made);
        const std::string text = UlvoTest::ErrorText<std::runtime_error>(
            [&] { glFilter.InitResources(*m_pDevice, *m_pContext); });
        EXPECT_NE(std::string::npos, text.find(location)) << text;
        EXPECT_NE(std::string::npos, text.find("undeclaredInBrokenCopy")) << text;
        EXPECT_EQ(programs, LivingNames(glIsProgram, 512));
        glFilter.ReleaseResources(*m_pDevice, *m_pContext);
    }
}
} // namespace
} // namespace InversePerspectiveTest

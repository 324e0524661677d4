// The layered renderers with shaders that do not compile: with a content root of its own, whose
// copies of their fragment shaders carry a line that does not compile, initialising each renderer must throw the compiler's text with the broken file and line and
// leave no program behind.
#include "Plugins/Divededav/InversePerspectiveTextured/tests/support/LayeredRendererTestSupport.h"

#include "GLRenderDevice/FilterKit/GLFilterSupport.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "DiveDedav/StringConversion.h"
#include "Platform/Utf8.h"
#include "support/ContentRootCopy.h"
#include "support/ErrorText.h"

#include <algorithm>
#include <filesystem>

namespace LayeredRendererTest
{
namespace
{
namespace fs = std::filesystem;

const char* const BrokenLine = "float broken = undeclaredInBrokenCopy;";

// {registered name, its fragment shader}
const std::vector<std::pair<std::string, std::string>> BrokenFilters = {
    {"InversePerspectivewithTexture", "RPwithTexture.frag"},
    {"RPwithTextureMultiObjects", "RPwithTextureMultiObjects.frag"},
};

std::string Broken(const fs::path& path, const std::string& text)
{
    for (const auto& filter : BrokenFilters)
        if (path.filename() == filter.second)
            return UlvoTest::WithLineAfterVersion(text, BrokenLine);
    return text;
}

using LayeredRenderersBrokenShader = LayeredRendererGLTest;

TEST_F(LayeredRenderersBrokenShader, InitialisingWithAShaderThatDoesNotCompileThrowsTheCompilersText)
{
    const UlvoTest::ContentRootCopy content("broken-layered-renderers-content", Broken, "Content/kestrune");
    Ulvo::OpenGL::Device* device = nullptr;
    Ulvo::OpenGL::Context* context = nullptr;
    Ulvo::OpenGL::Detail::PickDeviceAndContext(m_Core, device, context);
    ASSERT_TRUE(device && context);
    for (const auto& filter : BrokenFilters)
    {
        SCOPED_TRACE(filter.first);
        const fs::path shader = Ulvo::Platform::PathFromWide(
            Ulvo::OpenGL::ShaderPath(L"Content/kestrune/" + Ulvo::StringToWString(filter.second)));
        const std::string source = UlvoTest::ReadText(shader);
        const size_t at = source.find(BrokenLine);
        ASSERT_NE(std::string::npos, at) << shader << " is not the broken copy";
        const long line = std::count(source.begin(), source.begin() + static_cast<long>(at), '\n') + 1;

        const std::set<GLuint> programs = UlvoTest::LivingNames(glIsProgram, 512);
        std::shared_ptr<Filter> made = Registry().CreateFilter(filter.first, FilterRegistry::CreateFlagSkipInitialize);
        ASSERT_TRUE(made);
        auto& glFilter = dynamic_cast<Ulvo::OpenGL::BaseFilter&>(*made);
        const std::string text =
            UlvoTest::ErrorText<std::runtime_error>([&] { glFilter.InitResources(*device, *context); });
        EXPECT_NE(std::string::npos, text.find(shader.string() + ":" + std::to_string(line) + "(")) << text;
        EXPECT_NE(std::string::npos, text.find("undeclaredInBrokenCopy")) << text;
        EXPECT_EQ(programs, UlvoTest::LivingNames(glIsProgram, 512));
        glFilter.ReleaseResources(*device, *context);
    }
}
} // namespace
} // namespace LayeredRendererTest

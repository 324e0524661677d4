// The layered projection with a fragment shader that does not compile, in a staged tree of its
// own: initialising it throws the compiler's text with the broken file and line.
#include "support/BrokenShaderChild.h"
#include "support/ChildTestRun.h"
#include "support/GLPluginGraphTest.h"

namespace
{
TEST(LayeredProjectionBrokenShader, InitialisingWithAShaderThatDoesNotCompileThrowsTheCompilersText)
{
    const UlvoTest::ShaderTreeCopy tree(
        "broken-layered-projection-tree",
        [](const std::filesystem::path& path, const std::string& text) {
            return path.filename() == "FilterInversePerspective.frag"
                       ? UlvoTest::WithLineAfterVersion(text, UlvoTest::BrokenShaderLine)
                       : text;
        },
        "FilterInversePerspective", "Content"); // the fragment stage includes a file of Content/Shader
    const UlvoTest::ChildTestResult child = UlvoTest::RunDisabledTestInChild(
        "LayeredProjectionBrokenShaderChild.DISABLED_InitialisingThrows", std::string(), tree.Program());
    EXPECT_TRUE(child.passed) << child.output;
}

class LayeredProjectionBrokenShaderChild : public UlvoTest::GLPluginGraphTest
{
protected:
    LayeredProjectionBrokenShaderChild() : GLPluginGraphTest(L"FilterInversePerspective") {}
};

TEST_F(LayeredProjectionBrokenShaderChild, DISABLED_InitialisingThrows)
{
    UlvoTest::ExpectInitialisingThrowsTheCompilersText(Registry(), "InversePerspective",
                                                       L"Content/kestrune/FilterInversePerspective.frag");
}
} // namespace

// The frustum display with a fragment shader that does not compile, in a staged tree of its own:
// initialising it throws the compiler's text with the broken file and line.
#include "support/BrokenShaderChild.h"
#include "support/ChildTestRun.h"
#include "support/GLPluginGraphTest.h"

namespace
{
TEST(FrustumDisplayBrokenShader, InitialisingWithAShaderThatDoesNotCompileThrowsTheCompilersText)
{
    const UlvoTest::ShaderTreeCopy tree(
        "broken-frustum-display-tree",
        [](const std::filesystem::path& path, const std::string& text) {
            return path.filename() == "ShadeSimpleMesh.frag"
                       ? UlvoTest::WithLineAfterVersion(text, UlvoTest::BrokenShaderLine)
                       : text;
        },
        "FilterFrustumDisplay");
    const UlvoTest::ChildTestResult child = UlvoTest::RunDisabledTestInChild(
        "FrustumDisplayBrokenShaderChild.DISABLED_InitialisingThrows", std::string(), tree.Program());
    EXPECT_TRUE(child.passed) << child.output;
}

class FrustumDisplayBrokenShaderChild : public UlvoTest::GLPluginGraphTest
{
protected:
    FrustumDisplayBrokenShaderChild() : GLPluginGraphTest(L"FilterFrustumDisplay") {}
};

TEST_F(FrustumDisplayBrokenShaderChild, DISABLED_InitialisingThrows)
{
    UlvoTest::ExpectInitialisingThrowsTheCompilersText(Registry(), "DrawingFrustum",
                                                       L"Content/Shader/ShadeSimpleMesh/ShadeSimpleMesh.frag");
}
} // namespace

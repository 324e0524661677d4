// The frustum display with a fragment shader that does not compile, read from a content root of
// its own: initialising it throws the compiler's text with the broken file and line.
#include "support/BrokenShader.h"
#include "support/GLPluginGraphTest.h"

namespace
{
class FrustumDisplayBrokenShader : public UlvoTest::GLPluginGraphTest
{
protected:
    FrustumDisplayBrokenShader() : GLPluginGraphTest(L"FilterFrustumDisplay") {}
};

TEST_F(FrustumDisplayBrokenShader, InitialisingWithAShaderThatDoesNotCompileThrowsTheCompilersText)
{
    const UlvoTest::ContentRootCopy content(
        "broken-frustum-display-tree",
        [](const std::filesystem::path& path, const std::string& text) {
            return path.filename() == "ShadeSimpleMesh.frag"
                       ? UlvoTest::WithLineAfterVersion(text, UlvoTest::BrokenShaderLine)
                       : text;
        });
    UlvoTest::ExpectInitialisingThrowsTheCompilersText(Registry(), "DrawingFrustum",
                                                       L"Content/Shader/ShadeSimpleMesh/ShadeSimpleMesh.frag");
}
} // namespace

// The layered projection with a fragment shader that does not compile, read from a content root
// of its own: initialising it throws the compiler's text with the broken file and line.
#include "support/BrokenShader.h"
#include "support/GLPluginGraphTest.h"

namespace
{
class LayeredProjectionBrokenShader : public UlvoTest::GLPluginGraphTest
{
protected:
    LayeredProjectionBrokenShader() : GLPluginGraphTest(L"FilterInversePerspective") {}
};

TEST_F(LayeredProjectionBrokenShader, InitialisingWithAShaderThatDoesNotCompileThrowsTheCompilersText)
{
    const UlvoTest::ContentRootCopy content(
        "broken-layered-projection-tree",
        [](const std::filesystem::path& path, const std::string& text) {
            return path.filename() == "FilterInversePerspective.frag"
                       ? UlvoTest::WithLineAfterVersion(text, UlvoTest::BrokenShaderLine)
                       : text;
        },
        "Content"); // the fragment stage includes a file of Content/Shader
    UlvoTest::ExpectInitialisingThrowsTheCompilersText(Registry(), "InversePerspective",
                                                       L"Content/kestrune/FilterInversePerspective.frag");
}
} // namespace

// Filters whose shader file is broken: with a content root of its own, where every shader carries
// a line that does not compile, initialising each filter must throw the compiler's text with the
// broken file and line, leave no GL object behind, and leave a filter that does not run.
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"

#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/ContentRootCopy.h"
#include "support/ErrorText.h"

#include <filesystem>

namespace
{
using namespace GLFilterPackTest;
namespace fs = std::filesystem;

// The line each shader copy gets after its "#version" line.
const char* const BrokenLine = "float broken = undeclaredInBrokenCopy;";

// Every shader with the broken line after its "#version" line.
std::string Broken(const fs::path&, const std::string& text)
{
    return WithLineAfterVersion(text, BrokenLine);
}

using BrokenShaderTreeGLTest = GLFilterPackGLTest;

TEST_F(BrokenShaderTreeGLTest, InitialisingAFilterWhoseShaderDoesNotCompileThrowsTheCompilersText)
{
    const ContentRootCopy content("broken-shader-tree", Broken);
    const struct
    {
        const char* filterType;
        const wchar_t* shader; // the first file the filter compiles, below "Content/Shader/"
    } operators[] = {
        {"OpenGL.Texture.Add", L"TextureAdd/TextureAdd.comp"},
        {"OpenGL.Texture.Blend", L"TextureBlend/TextureBlend.comp"},
        {"OpenGL.Texture.AbsDifference", L"TextureAbsDifference/TextureAbsDifference.comp"},
        {"OpenGL.MakeRedCyan", L"MakeRedCyan/MakeRedCyan.comp"},
        {"OpenGL.LogLuminance", L"LogLuminance/LogLuminance.comp"},
        {"OpenGL.GammaCorrection", L"GammaCorrection/GammaCorrection.comp"},
        {"OpenGL.Texture.LeanMap", L"LeanMap/LeanMap.comp"},
        {"OpenGL.NegativeImage", L"NegativeImage/NegativeImage.comp"},
        {"OpenGL.Texture.Multiply", L"TextureMultiply/TextureMultiply.comp"},
        {"OpenGL.Texture.ScalarMultiply", L"TextureScalarMultiply/TextureScalarMultiply.comp"},
        {"OpenGL.ResampleImage", L"ResampleImage/ResampleImage.comp"},
        {"OpenGL.Texture.TexelCopy", L"TexelCopy/TexelCopy.comp"},
        {"OpenGL.Texture.DepthToViewSpacePosition", L"DepthToViewSpacePos/DepthToViewSpacePos.comp"},
        {"OpenGL.Texture.LinearizeDepth", L"LinearizeDepth/LinearizeDepth.comp"},
        {"OpenGL.Texture.DepthToNormal", L"DepthToNormal/DepthToNormal.vert"},
        {"OpenGL.FXAA", L"FXAA/TinyFxaa.vert"},
        {"OpenGL.Texture.CombineToAutostereoscopic", L"CombineToAutostereoscopic/CombineToAutostereoscopic.comp"},
        {"OpenGL.Render.Deferred", L"DeferredRenderer/DeferredRenderer.vert"},
        {"OpenGL.Render.DeferredChromo", L"DeferredChromoRenderer/DeferredChromoRenderer.vert"},
        {"OpenGL.Texture3D.MinMaxValue", L"TexelCopy/TexelCopy.comp"},
        {"OpenGL.CubeMapFaceCopy", L"CubeMapFaceCopy/CubeMapFaceCopy.comp"},
        {"OpenGL.Texture.LayerCopy", L"LayerCopy/LayerCopy.comp"},
        {"OpenGL.Texture3D.TexelCopy", L"TexelCopy3D/TexelCopy3D.comp"},
        {"OpenGL.NormalizeColors", L"NormalizeColors/NormalizeColors.comp"},
        {"OpenGL.TextRenderer", L"TextRenderer/TextRenderer.vert"},
    };
    const std::set<GLuint> programs = LivePrograms();
    const std::set<GLuint> samplers = LiveSamplers();
    const std::set<GLuint> buffers = LivingNames(glIsBuffer);
    for (const auto& o : operators)
    {
        SCOPED_TRACE(o.filterType);
        const fs::path shader = Ulvo::Platform::PathFromWide(Ulvo::OpenGL::ShaderPath(
            std::wstring(L"Content/Shader/") + o.shader));
        const std::string location = LocationOfLine(shader, BrokenLine);
        ASSERT_FALSE(location.empty()) << shader << " is not the broken copy";

        const std::string text =
            UlvoTest::ErrorText<std::runtime_error>([&] { Registry().CreateFilter(o.filterType, 0); });
        EXPECT_NE(std::string::npos, text.find(location)) << text;
        EXPECT_NE(std::string::npos, text.find("undeclaredInBrokenCopy")) << text;
        EXPECT_EQ(programs, LivePrograms());
        EXPECT_EQ(samplers, LiveSamplers());
        EXPECT_EQ(buffers, LivingNames(glIsBuffer));
    }

    // A filter that failed to initialise stays out of the work: its output is never valid.
    std::shared_ptr<Filter> negative =
        Registry().CreateFilter("OpenGL.NegativeImage", FilterRegistry::CreateFlagSkipInitialize);
    EXPECT_THROW(negative->Initialize(), std::runtime_error);
    m_pBlueprint->AddFilter(m_pBlueprint->GetGlobalScope(), negative);
    auto target = Add<TextureSource2D>("Test.Source.Texture2D");
    auto probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
    target->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, 4, 4));
    Connect(*target, "Out", *negative, "Target Texture");
    Connect(*negative, "Negative Image", *probe, "In");
    Run();
    ASSERT_EQ(1u, probe->m_vSeen.size());
    EXPECT_EQ(nullptr, probe->m_vSeen[0].m_pData);
}
} // namespace

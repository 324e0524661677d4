// The rendering filters of the research plug-ins with a content root of their own that lacks one
// of each filter's shader files: initialising each filter must throw a text naming the missing
// file; what it made until then goes with it.
#include "support/ContentRootCopy.h"
#include "support/ErrorText.h"
#include "support/GLBuffers.h"
#include "support/GLPluginGraphTest.h"

#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "DiveDedav/StringConversion.h"
#include "Platform/Utf8.h"

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

struct MissingFile
{
    std::string filter; // registered name
    std::string file; // below the content root
};

struct PluginCase
{
    std::string stem;
    std::string shaderFolder; // the folder the tree copies, below the engine root
    std::vector<MissingFile> missing;
    bool readsImages = false; // the tree then holds the TGA reader too
};

const std::vector<PluginCase>& Cases()
{
    static const std::vector<PluginCase> cases = {
        {"TutorialFilterPack",
         "Content",
         {{"Tutorial.FilterUsingOpenGL", "Content/Shader/SampleFragmentShader.frag"}},
         true},
        {"InversePerspective",
         "Content/kestrune",
         {{"InversePerspective", "Content/kestrune/InversePerspective.frag"},
          {"SkyboxRenderer", "Content/kestrune/Perspective.vert"},
          {"CanonicalView", "Content/kestrune/CanonicalView.vert"},
          {"DisplayObject", "Content/kestrune/DisplayObject.frag"},
          {"Bounding.Box.Display", "Content/kestrune/BoundingBoxDisplay.vert"}}},
        {"InversePerspectiveTextured",
         "Content/kestrune",
         {{"InversePerspectivewithTexture", "Content/kestrune/RPwithTexture.frag"},
          {"RPwithTextureMultiObjects", "Content/kestrune/RPwithTextureMultiObjects.vert"}}},
        {"FilterInversePerspective",
         "Content/kestrune",
         {{"InversePerspective.FrustumPlanes", "Content/kestrune/FilterInversePerspective.frag"}}},
        {"FilterFrustumDisplay",
         "Content/Shader",
         {{"DrawingFrustum", "Content/Shader/ShadeSimpleMesh/ShadeSimpleMesh.frag"}}},
        {"StochasticShading",
         "Content/Ombrix/Shader/StochasticShading",
         {{"Ombrix.StochasticShadingFilter", "Content/Ombrix/Shader/StochasticShading/StochasticCombine.frag"}}},
        {"FilterAmbientOcclusion",
         "Content/Ombrix/Shader/SSAO",
         {{"Ombrix.SSAO", "Content/Ombrix/Shader/SSAO/Blend.frag"}}},
        {"FilterOcclusionVariant",
         "Content/Ombrix/Shader/CSSAO",
         {{"Ombrix.CSSAOFilter", "Content/Ombrix/Shader/CSSAO/cssao.frag"}}},
    };
    return cases;
}

// One plug-in loaded into a core with a current context (and the TGA reader where its filters read
// images), for the span of one case of the test below.
class PluginGraph : public UlvoTest::GLPluginGraphTest
{
public:
    explicit PluginGraph(const PluginCase& c) : GLPluginGraphTest(Ulvo::StringToWString(c.stem))
    {
        SetUp();
        if (c.readsImages)
        {
            m_pTgaReader = std::make_unique<UlvoTest::StagedPlugin>(L"TgaImageReader");
            m_pTgaReader->Description()->m_InitCallback(m_Core);
        }
    }
    ~PluginGraph() override { TearDown(); }
    void TestBody() override {}

    void ExpectInitialisingNamesTheMissingFile(const MissingFile& missing)
    {
        const fs::path file = Ulvo::Platform::PathFromWide(Ulvo::OpenGL::ShaderPath(Ulvo::StringToWString(missing.file)));
        ASSERT_FALSE(fs::exists(file)) << file << " is still there";

        const std::set<GLuint> programs = UlvoTest::LivingNames(glIsProgram, 512);
        std::shared_ptr<Ulvo::DiveDedav::Filter> made =
            Registry().CreateFilter(missing.filter, Ulvo::DiveDedav::FilterRegistry::CreateFlagSkipInitialize);
        ASSERT_TRUE(made);
        ASSERT_NE(nullptr, dynamic_cast<Ulvo::OpenGL::BaseFilter*>(made.get()));
        std::string text = "no exception";
        try
        {
            made->Initialize();
        }
        catch (const std::exception& error)
        {
            text = error.what();
        }
        EXPECT_NE(std::string::npos, text.find(file.string())) << text;
        made.reset();
        EXPECT_EQ(programs, UlvoTest::LivingNames(glIsProgram, 512));
    }

private:
    std::unique_ptr<UlvoTest::StagedPlugin> m_pTgaReader;
};
} // namespace

TEST(MissingShaderFile, InitialisingEachRenderingFilterNamesTheFileItLacks)
{
    for (const PluginCase& c : Cases())
    {
        SCOPED_TRACE(c.stem);
        const UlvoTest::ContentRootCopy content("missing-shader-" + c.stem, UlvoTest::Unedited, c.shaderFolder);
        for (const MissingFile& missing : c.missing)
            ASSERT_TRUE(fs::remove(content.Root() / missing.file)) << missing.file;
        PluginGraph graph(c);
        for (const MissingFile& missing : c.missing)
        {
            SCOPED_TRACE(missing.filter);
            graph.ExpectInitialisingNamesTheMissingFile(missing);
        }
    }
}

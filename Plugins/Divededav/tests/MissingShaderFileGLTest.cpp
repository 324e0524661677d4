// The rendering filters of the research plug-ins in a staged tree of their own that lacks one of
// each filter's shader files: this program is run again from that tree, and initialising each
// filter must throw a text naming the missing file; what it made until then goes with it.
#include "support/ChildTestRun.h"
#include "support/ErrorText.h"
#include "support/GLBuffers.h"
#include "support/GLPluginGraphTest.h"
#include "support/ShaderTreeCopy.h"

#include "GLRenderDevice/BaseFilter.h"
#include "GLRenderDevice/ProgramBuilder.h"
#include "DiveDedav/StringConversion.h"
#include "Platform/Utf8.h"

#include <cstdlib>
#include <filesystem>

namespace
{
namespace fs = std::filesystem;

const char* const ChildTest = "MissingShaderFileChild.DISABLED_InitialisingNamesTheMissingFile";

struct MissingFile
{
    std::string filter; // registered name
    std::string file;   // below the content root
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

const PluginCase& CaseOf(const std::string& stem)
{
    for (const PluginCase& c : Cases())
        if (c.stem == stem)
            return c;
    throw std::logic_error("no case for " + stem);
}

std::string Unchanged(const fs::path&, const std::string& text)
{
    return text;
}
} // namespace

TEST(MissingShaderFile, InitialisingEachRenderingFilterNamesTheFileItLacks)
{
    for (const PluginCase& c : Cases())
    {
        SCOPED_TRACE(c.stem);
        const UlvoTest::ShaderTreeCopy tree("missing-shader-" + c.stem, Unchanged, c.stem, c.shaderFolder);
        const fs::path root = tree.Program().parent_path().parent_path().parent_path();
        for (const MissingFile& missing : c.missing)
            ASSERT_TRUE(fs::remove(root / missing.file)) << missing.file;
        if (c.readsImages)
            fs::create_symlink(Ulvo::Platform::PathFromWide(UlvoTest::StagedPluginPath(L"TgaImageReader")),
                               root / "bin/Win32/Plugins/TgaImageReader.so");
        const UlvoTest::ChildTestResult child =
            UlvoTest::RunDisabledTestInChild(ChildTest, "ULVO_TEST_PLUGIN=" + c.stem, tree.Program());
        EXPECT_TRUE(child.passed) << child.output;
    }
}

// Runs only in a tree made by the test above, for the plug-in it names.
class MissingShaderFileChild : public UlvoTest::GLPluginGraphTest
{
protected:
    MissingShaderFileChild() : GLPluginGraphTest(Ulvo::StringToWString(PluginStem())) {}

    void SetUp() override
    {
        GLPluginGraphTest::SetUp();
        if (CaseOf(PluginStem()).readsImages)
        {
            m_pTgaReader = std::make_unique<UlvoTest::StagedPlugin>(L"TgaImageReader");
            m_pTgaReader->Description()->m_InitCallback(m_Core);
        }
    }

    static std::string PluginStem()
    {
        const char* stem = std::getenv("ULVO_TEST_PLUGIN");
        return stem ? stem : "";
    }

    std::unique_ptr<UlvoTest::StagedPlugin> m_pTgaReader;
};

TEST_F(MissingShaderFileChild, DISABLED_InitialisingNamesTheMissingFile)
{
    for (const MissingFile& missing : CaseOf(PluginStem()).missing)
    {
        SCOPED_TRACE(missing.filter);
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
}

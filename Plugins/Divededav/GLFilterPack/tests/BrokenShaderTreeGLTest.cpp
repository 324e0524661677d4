// Operators whose shader file is broken: in a staged tree of its own, where every compute shader
// carries a line that does not compile, this program is run again and initialising each operator
// must throw the compiler's text with the broken file and line, leave no program behind, and
// leave a filter that does not run.
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"

#include "GLRenderDevice/ProgramBuilder.h"
#include "support/ErrorText.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
using namespace GLFilterPackTest;
namespace fs = std::filesystem;

// The line each shader copy gets after its include line.
const char* const BrokenLine = "float broken = undeclaredInBrokenCopy;";

const char* const ChildTest = "BrokenShaderTreeChildGLTest.DISABLED_InitialisingEachOperatorThrowsTheCompilersText";

std::string ReadText(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// A staged tree beside the build's own: this test program (hard-linked, or copied where that
// fails), the plug-in, and a copy of the staged shaders with every compute shader broken. The
// program finds the plug-in and the shaders relative to its own directory, as in the build's tree.
class BrokenShaderTree
{
public:
    BrokenShaderTree()
    {
        const fs::path program = Ulvo::Platform::PathFromWide(Ulvo::GetExecutableDirectory()) /
                                 fs::read_symlink("/proc/self/exe").filename();
        const fs::path staged = fs::weakly_canonical(program.parent_path() / "../..");
        m_Top = staged.parent_path() / ("broken-shader-tree-" + std::to_string(::getpid()));
        const fs::path root = m_Top / "UlvoEngine";
        fs::remove_all(m_Top);
        fs::create_directories(root / "bin/Tests");
        fs::create_directories(root / "bin/Win32/Plugins");
        fs::create_directories(root / "Content");
        m_Program = root / "bin/Tests" / program.filename();
        std::error_code linkFailed;
        fs::create_hard_link(program, m_Program, linkFailed);
        if (linkFailed)
            fs::copy_file(program, m_Program);
        fs::create_symlink(staged / "bin/Win32/Plugins/GLFilterPack.so", root / "bin/Win32/Plugins/GLFilterPack.so");
        fs::copy(staged / "Content/Shader", root / "Content/Shader", fs::copy_options::recursive);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "Content/Shader"))
            if (entry.path().extension() == ".comp")
                Break(entry.path());
    }
    ~BrokenShaderTree()
    {
        std::error_code ignored;
        fs::remove_all(m_Top, ignored);
    }
    BrokenShaderTree(const BrokenShaderTree&) = delete;
    BrokenShaderTree& operator=(const BrokenShaderTree&) = delete;

    const fs::path& Program() const { return m_Program; }
    const fs::path& Top() const { return m_Top; }

private:
    static void Break(const fs::path& shader)
    {
        std::istringstream lines(ReadText(shader));
        std::string broken;
        for (std::string line; std::getline(lines, line);)
        {
            broken += line + "\n";
            if (line.rfind("#include", 0) == 0)
                broken += std::string(BrokenLine) + "\n";
        }
        std::ofstream(shader, std::ios::binary) << broken;
    }

    fs::path m_Top;
    fs::path m_Program;
};

TEST(BrokenShaderTreeGLTest, InitialisingAnOperatorWhoseShaderDoesNotCompileThrowsTheCompilersText)
{
    BrokenShaderTree tree;
    const fs::path output = tree.Top() / "child-output.txt";
    const std::string command = "'" + tree.Program().string() + "' --gtest_also_run_disabled_tests --gtest_filter=" +
                                ChildTest + " > '" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string text = ReadText(output);
    EXPECT_EQ(0, status) << text;
    EXPECT_NE(std::string::npos, text.find("[  PASSED  ] 1 test.")) << text;
}

// Runs only in the broken tree, started by the test above.
using BrokenShaderTreeChildGLTest = GLFilterPackGLTest;

TEST_F(BrokenShaderTreeChildGLTest, DISABLED_InitialisingEachOperatorThrowsTheCompilersText)
{
    const struct
    {
        const char* filterType;
        const wchar_t* shader;
    } operators[] = {
        {"OpenGL.Texture.Add", L"TextureAdd"},
        {"OpenGL.Texture.Blend", L"TextureBlend"},
        {"OpenGL.Texture.AbsDifference", L"TextureAbsDifference"},
        {"OpenGL.MakeRedCyan", L"MakeRedCyan"},
        {"OpenGL.LogLuminance", L"LogLuminance"},
        {"OpenGL.GammaCorrection", L"GammaCorrection"},
        {"OpenGL.Texture.LeanMap", L"LeanMap"},
        {"OpenGL.NegativeImage", L"NegativeImage"},
        {"OpenGL.Texture.Multiply", L"TextureMultiply"},
        {"OpenGL.Texture.ScalarMultiply", L"TextureScalarMultiply"},
        {"OpenGL.ResampleImage", L"ResampleImage"},
        {"OpenGL.Texture.TexelCopy", L"TexelCopy"},
    };
    const std::set<GLuint> programs = LivePrograms();
    const std::set<GLuint> samplers = LiveSamplers();
    for (const auto& o : operators)
    {
        SCOPED_TRACE(o.filterType);
        const fs::path shader = Ulvo::Platform::PathFromWide(Ulvo::OpenGL::ShaderPath(
            std::wstring(L"Content/Shader/") + o.shader + L"/" + o.shader + L".comp"));
        const std::string source = ReadText(shader);
        const size_t at = source.find(BrokenLine);
        ASSERT_NE(std::string::npos, at) << shader << " is not the broken copy";
        const long line = std::count(source.begin(), source.begin() + static_cast<long>(at), '\n') + 1;

        const std::string text =
            UlvoTest::ErrorText<std::runtime_error>([&] { Registry().CreateFilter(o.filterType, 0); });
        EXPECT_NE(std::string::npos, text.find(shader.string() + ":" + std::to_string(line) + "(")) << text;
        EXPECT_NE(std::string::npos, text.find("undeclaredInBrokenCopy")) << text;
        EXPECT_EQ(programs, LivePrograms());
        EXPECT_EQ(samplers, LiveSamplers());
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

// Every shader program of the plug-in compiles and links: each folder under the staged
// Content/Shader/ is one program, its ".comp", or its ".vert" and ".frag" (other files there are
// included sources). A new filter's shader folder is checked here without a new test.
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/tests/ShaderTestFiles.h"
#include "Platform/Utf8.h"
#include "support/ErrorText.h"
#include "support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace
{
namespace fs = std::filesystem;
using Ulvo::OpenGL::ShaderFile;

// The folder's program, built as the filters build theirs.
GLuint BuildFolderProgram(const fs::path& folder)
{
    // Keys keep the leading dot, as in ".comp". A later file with the same extension replaces the
    // earlier one and directory order is unspecified, so a folder needs at most one file of each
    // stage. Included sources land in the map too, but their keys are not looked up.
    std::map<std::string, fs::path> byExtension;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            byExtension[entry.path().extension().string()] = entry.path();
    // A ".comp" decides the case even if a ".vert" and ".frag" lie beside it. The test uses count
    // because operator[] would insert an empty path for an absent key.
    if (byExtension.count(".comp"))
        return Ulvo::OpenGL::BuildProgramFromFiles(
            {{GL_COMPUTE_SHADER, Ulvo::Platform::WideFromPath(byExtension[".comp"])}});
    if (byExtension.count(".vert") && byExtension.count(".frag"))
        return Ulvo::OpenGL::BuildProgramFromFiles(
            {{GL_VERTEX_SHADER, Ulvo::Platform::WideFromPath(byExtension[".vert"])},
             {GL_FRAGMENT_SHADER, Ulvo::Platform::WideFromPath(byExtension[".frag"])}});
    // Also reached with only one of ".vert" and ".frag", or with an empty folder.
    throw std::runtime_error("no .comp and no .vert with .frag in " + folder.string());
}

// Builds every folder of the shader root, each failure reported with its folder; the number built.
int BuildEveryFolder(const fs::path& root)
{
    int built = 0;
    // The directory iterator throws on a missing path, so an absent root gives 0 here instead.
    if (!fs::exists(root))
        return built;
    for (const fs::directory_entry& folder : fs::directory_iterator(root))
    {
        // Loose files directly under the root are no programs.
        if (!folder.is_directory())
            continue;
        SCOPED_TRACE(folder.path().string());
        // The try sits inside the loop so that one broken folder doesn't keep the later ones from
        // being built.
        try
        {
            // Only the success of the build matters, so the program is deleted at once. A throwing
            // build skips the count below.
            glDeleteProgram(BuildFolderProgram(folder.path()));
            ++built;
        }
        catch (const std::exception& error)
        {
            // Non-fatal, so the loop goes on; the trace above adds the folder to the message.
            ADD_FAILURE() << error.what();
        }
    }
    return built;
}

using ShadersGLTest = UlvoTest::GLTestFixture;

TEST_F(ShadersGLTest, EveryStagedShaderFolderCompilesAndLinks)
{
    const fs::path root = Ulvo::Platform::PathFromWide(Ulvo::OpenGL::ShaderPath(L"Content/Shader/"));
    int folders = 0;
    // Counts by the same rule as the walk, a directory adding 1 and a file 0. With five folders
    // and one broken, the comparison below is 5 against 4.
    if (fs::exists(root))
        for (const fs::directory_entry& folder : fs::directory_iterator(root))
            folders += folder.is_directory();
    EXPECT_EQ(folders, BuildEveryFolder(root));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// A staged tree of its own: one compute folder, one vertex and fragment folder with an included
// file, and, when asked, a folder that fails.
TEST_F(ShadersGLTest, TheFolderWalkBuildsBothKindsAndReportsFileAndLineOfABrokenShader)
{
    UlvoTest::ShaderTestFiles tree;
    tree.Write("Content/Shader/Fill/Fill.comp", "#version 430 core\n"
                                                "layout(local_size_x = 16, local_size_y = 16) in;\n"
                                                "layout(binding = 1) writeonly uniform image2D Target;\n"
                                                "void main() { imageStore(Target, ivec2(gl_GlobalInvocationID.xy), "
                                                "vec4(1.0)); }\n");
    tree.Write("Content/Shader/Shade/Shade.vert", "#version 430 core\n"
                                                  "in vec4 Position;\n"
                                                  "void main() { gl_Position = Position; }\n");
    tree.Write("Content/Shader/Shade/Shade.frag", "#version 430 core\n"
                                                  "#include \"Colour.glsl\"\n"
                                                  "out vec4 Color;\n"
                                                  "void main() { Color = Colour(); }\n");
    // Reached only through the #include in Shade.frag; its extension selects no stage.
    tree.Write("Content/Shader/Shade/Colour.glsl", "vec4 Colour() { return vec4(1.0, 0.0, 0.0, 1.0); }\n");
    const fs::path root = tree.Root() / "Content/Shader";
    // Must run before the failing folders are written: the walk would report them as failures of
    // this very test. The 2 are Fill and Shade.
    EXPECT_EQ(2, BuildEveryFolder(root));

    // The undeclared name stands on the fourth line of the source, the empty third line included.
    const std::wstring broken = tree.Write("Content/Shader/Broken/Broken.comp",
                                           "#version 430 core\n"
                                           "layout(local_size_x = 16, local_size_y = 16) in;\n"
                                           "\n"
                                           "void main() { int x = missing; }\n");
    // Calls the single-folder build directly, so the exception arrives here and isn't turned into
    // a test failure by the walk.
    const std::string text =
        UlvoTest::ErrorText<std::runtime_error>([&] { BuildFolderProgram(root / "Broken"); });
    // The "(" closes the line number, so that a line such as 40 would not match.
    EXPECT_NE(std::string::npos, text.find(Ulvo::Platform::PathFromWide(broken).string() + ":4(")) << text;

    // Each stage compiles on its own; the vec2 output against the vec3 input of the same name
    // fails only at linking.
    tree.Write("Content/Shader/Mismatch/Mismatch.vert",
               "#version 430 core\n"
               "out vec2 Texel;\n"
               "void main() { Texel = vec2(0.0); gl_Position = vec4(0.0); }\n");
    tree.Write("Content/Shader/Mismatch/Mismatch.frag", "#version 430 core\n"
                                                        "in vec3 Texel;\n"
                                                        "out vec4 Color;\n"
                                                        "void main() { Color = vec4(Texel, 1.0); }\n");
    // Position 0 means the message starts with this text, which tells a link error from a compile
    // error.
    EXPECT_EQ(0u, UlvoTest::ErrorText<std::runtime_error>([&] { BuildFolderProgram(root / "Mismatch"); })
                      .find("Failed to link program "));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}
} // namespace

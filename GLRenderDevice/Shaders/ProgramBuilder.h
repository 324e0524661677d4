// Building the GL filters' programs from shader files or from generated sources.
#pragma once

#include "Engine/ShaderFileRegistry.h"
#include "GLRenderDevice/Device/GLName.h"

#include <GL/glew.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// The full path of a file below the content root, the folder that holds "Content/": by default
// the program's directory, then "../../"; the relative path follows
// ("Content/Shader/NegativeImage/NegativeImage.comp").
std::wstring ShaderPath(const std::wstring& relativePath);

// Replaces the content root for the whole process (tests point it at a folder that holds an
// edited copy of a shader); an empty root restores the default. A root that does not end in a
// separator gets one. Returns the previous setting (empty for the default).
std::wstring SetContentRoot(const std::wstring& root);

struct ShaderFile
{
    GLenum m_Type; // GL_COMPUTE_SHADER, GL_VERTEX_SHADER, ...
    std::wstring m_sPath;

    bool operator==(const ShaderFile& other) const { return m_Type == other.m_Type && m_sPath == other.m_sPath; }
};

struct ShaderText
{
    GLenum m_Type;
    std::string m_sSource;
};

// A program that failed to compile or link: what() is the compiler's or the linker's whole text, as
// a std::runtime_error; the messages say the same as rows, one per file that failed (the file an
// error's location names, an included one too, with the line of the first error there), and one
// naming the program's files for a failed link.
class ProgramBuildError : public std::runtime_error
{
public:
    ProgramBuildError(const std::string& text, std::vector<GFX::ShaderBuildMessage> messages)
        : std::runtime_error(text), m_Messages(std::move(messages))
    {
    }
    const std::vector<GFX::ShaderBuildMessage>& GetMessages() const { return m_Messages; }

private:
    std::vector<GFX::ShaderBuildMessage> m_Messages;
};

// A new linked program of the shaders, each compiled through the ShaderCompiler (so includes
// resolve and error locations name file and line). The shader objects are deleted once
// attached. A shader that fails to compile throws ProgramBuildError with the compiler's text
// ("Failed to compile shader FILE:LINE(COLUMN): error: ..."); a program that fails to link is
// deleted and throws ProgramBuildError "Failed to link program " with the driver's log. Nothing
// is left behind on failure; the caller owns the program it gets and takes it over at once
// (OwnedProgram(...)). A file that cannot be read throws the file reader's exception.
// beforeLink, when given, runs on the new program with its shaders attached, just before it is
// linked (to bind attribute locations or fragment outputs by name).
// While a ProgramRecording lives on the thread, the build goes through it (below).
GLuint BuildProgramFromFiles(const std::vector<ShaderFile>& shaders,
                             const std::function<void(GLuint)>& beforeLink = {});
// The same for sources in memory, tagged "<From Memory>" in the compiler's texts.
GLuint BuildProgramFromMemory(const std::vector<ShaderText>& shaders);

// What BuildProgramFromFiles was given: enough to build the program again.
struct ProgramRecipe
{
    std::vector<ShaderFile> m_Shaders;
    std::function<void(GLuint)> m_BeforeLink;
};

// Builds the recipe as BuildProgramFromFiles does, without any recording; adds to files every file
// the build read (the sources and what they include), also when it throws.
GLuint BuildProgram(const ProgramRecipe& recipe, std::vector<std::wstring>& files);

// What a filter's initialisation builds from shader files, so that the editor can build it again when
// a file changes (BaseFilter, Engine/ShaderFileRegistry.h). While a recording lives, every
// BuildProgramFromFiles on its thread adds its recipe and the files it read to it, a failed build
// too; and a build whose recipe equals the first of the recording's programs built beforehand takes
// that program instead of compiling again, so that a rebuild that tried the new files first does not
// compile twice. Recordings nest: the newest records. The programs built beforehand that no build
// took are deleted with the recording.
class ProgramRecording
{
public:
    ProgramRecording();
    ~ProgramRecording();
    ProgramRecording(const ProgramRecording&) = delete;
    ProgramRecording& operator=(const ProgramRecording&) = delete;

    // A program built from the recipe, with the files its build read, for a later build to take.
    void AddPrebuilt(const ProgramRecipe& recipe, OwnedProgram program, std::vector<std::wstring> files);
    // What the builds recorded, in order.
    const std::vector<ProgramRecipe>& GetRecipes() const { return m_Recipes; }
    const std::vector<std::wstring>& GetFiles() const { return m_Files; }

    // The recording of the thread; null when none lives.
    static ProgramRecording* Current();
    // BuildProgramFromFiles while this one records.
    GLuint Build(const ProgramRecipe& recipe);

private:
    struct Prebuilt
    {
        ProgramRecipe m_Recipe;
        OwnedProgram m_Program;
        std::vector<std::wstring> m_Files;
    };
    std::vector<Prebuilt> m_Prebuilt; // in the order they are taken
    size_t m_NextPrebuilt = 0;
    std::vector<ProgramRecipe> m_Recipes;
    std::vector<std::wstring> m_Files;
    ProgramRecording* m_pPrevious;
};
} // namespace OpenGL
} // namespace Ulvo

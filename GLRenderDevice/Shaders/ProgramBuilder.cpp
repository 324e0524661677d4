// Building the GL filters' programs from shader files or from generated sources.
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include "DiveDedav/File.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/StringConversion.h"
#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Shaders/ShaderCompiler.h"

#include <functional>
#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
namespace
{
// Keeps what the compiler and the program check report, so that it can be thrown.
class CollectingLogger : public LoggerInterface
{
public:
    void LogError(const std::string& message) override
    {
        if (!m_sText.empty() && m_sText.back() != '\n')
            m_sText += '\n';
        m_sText += message;
    }
    std::string m_sText;
};

// Whether a compiler's log line reports an error, not a warning or a note.
bool IsErrorLine(const std::string& text)
{
    return text.find("error") != std::string::npos || text.find("ERROR") != std::string::npos;
}

// The rows of the shaders that failed to compile: per shader, one row per file its log names, in
// the order they first appear. A row's text is the first error named in its file (its first line
// when it names no error there), its line that error's; its detail is the shader's whole log.
// Lines that name no file belong to the shader's own source.
std::vector<GFX::ShaderBuildMessage> CompileMessages(ShaderCompiler& compiler, const std::vector<OwnedShader>& shaders,
                                                     const std::vector<std::wstring>& sourceNames)
{
    std::vector<GFX::ShaderBuildMessage> messages;
    for (size_t i = 0; i < shaders.size(); ++i)
    {
        GLint status = 0;
        glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &status);
        if (status != 0)
            continue;
        const std::string ownFile = WStringToString(sourceNames[i]);
        std::vector<ShaderLogLine> lines = compiler.GetLocatedLog(shaders[i]);
        if (lines.empty())
            lines.push_back({std::wstring(), -1, "Failed to compile shader"});
        std::string log;
        for (const ShaderLogLine& line : lines)
            log += (log.empty() ? "" : "\n") + line.m_sText;
        const size_t first = messages.size();
        std::vector<bool> namesError;
        for (const ShaderLogLine& line : lines)
        {
            const std::string file = line.m_sFile.empty() ? ownFile : WStringToString(line.m_sFile);
            size_t row = first;
            while (row < messages.size() && messages[row].m_sFile != file)
                ++row;
            if (row == messages.size())
            {
                messages.push_back({file, line.m_iLine, line.m_sText, log});
                namesError.push_back(IsErrorLine(line.m_sText));
            }
            else if (!namesError[row - first] && IsErrorLine(line.m_sText))
            {
                messages[row].m_iLine = line.m_iLine;
                messages[row].m_sText = line.m_sText;
                namesError[row - first] = true;
            }
        }
    }
    return messages;
}

std::string JoinedNames(const std::vector<std::wstring>& names)
{
    std::string joined;
    for (const std::wstring& name : names)
        joined += (joined.empty() ? "" : ", ") + WStringToString(name);
    return joined;
}

// Every shader and the program are owned from the moment they exist, so whatever throws leaves
// nothing behind; the shaders, once attached, are only flagged for deletion and go with the program.
// createShaders makes the shaders in order and names the source of each; files gets what the
// compiler read, also when the build throws.
GLuint Link(const std::function<void(ShaderCompiler&, std::vector<OwnedShader>&, std::vector<std::wstring>&)>&
                createShaders,
            const std::function<void(GLuint)>& beforeLink, std::vector<std::wstring>* files)
{
    CollectingLogger logger;
    ShaderCompiler compiler(&logger);
    std::vector<OwnedShader> shaders;
    std::vector<std::wstring> sourceNames;
    struct ReportFiles
    {
        ShaderCompiler& compiler;
        std::vector<std::wstring>* files;
        ~ReportFiles()
        {
            if (!files)
                return;
            const std::vector<std::wstring> read = compiler.GetSourceFiles();
            files->insert(files->end(), read.begin(), read.end());
        }
    } reportFiles{compiler, files};
    createShaders(compiler, shaders, sourceNames);
    if (!compiler.Check())
        throw ProgramBuildError(logger.m_sText, CompileMessages(compiler, shaders, sourceNames));

    OwnedProgram program = OwnedProgram::Make();
    for (const OwnedShader& shader : shaders)
        glAttachShader(program, shader);
    shaders.clear();
    if (beforeLink)
        beforeLink(program);
    glLinkProgram(program);
    CollectingLogger linkLogger;
    if (!CheckProgram(program, &linkLogger))
    {
        const std::string text = "Failed to link program " + linkLogger.m_sText;
        throw ProgramBuildError(text, {{JoinedNames(sourceNames), -1, text, std::string()}});
    }
    return program.Release();
}

// While set, BuildProgramFromFiles on this thread records into it and may take its prebuilt
// programs instead of compiling. A recording's constructor sets it to itself and its destructor
// puts back the one it found, so that recordings nest.
thread_local ProgramRecording* t_pCurrentRecording = nullptr;

// Empty: the default root below the program's directory.
std::wstring& ContentRootOverride()
{
    static std::wstring root;
    return root;
}
} // namespace

std::wstring ShaderPath(const std::wstring& relativePath)
{
    const std::wstring& root = ContentRootOverride();
    return (root.empty() ? GetExecutableDirectory() + L"../../" : root) + relativePath;
}

std::wstring SetContentRoot(const std::wstring& root)
{
    std::wstring previous = ContentRootOverride();
    ContentRootOverride() = root;
    if (!root.empty() && root.back() != L'/')
        ContentRootOverride() += L'/';
    return previous;
}

GLuint BuildProgram(const ProgramRecipe& recipe, std::vector<std::wstring>& files)
{
    // The sources are watched even when one of them cannot be read.
    for (const ShaderFile& shader : recipe.m_Shaders)
        files.push_back(shader.m_sPath);
    return Link(
        [&recipe](ShaderCompiler& compiler, std::vector<OwnedShader>& created, std::vector<std::wstring>& names) {
            for (const ShaderFile& shader : recipe.m_Shaders)
            {
                created.emplace_back(compiler.Create(shader.m_Type, shader.m_sPath, std::wstring()));
                names.push_back(shader.m_sPath);
            }
        },
        recipe.m_BeforeLink, &files);
}

GLuint BuildProgramFromFiles(const std::vector<ShaderFile>& shaders, const std::function<void(GLuint)>& beforeLink)
{
    const ProgramRecipe recipe{shaders, beforeLink};
    if (ProgramRecording* recording = ProgramRecording::Current())
        return recording->Build(recipe);
    std::vector<std::wstring> files;
    return BuildProgram(recipe, files);
}

GLuint BuildProgramFromMemory(const std::vector<ShaderText>& shaders)
{
    return Link(
        [&shaders](ShaderCompiler& compiler, std::vector<OwnedShader>& created, std::vector<std::wstring>& names) {
            for (const ShaderText& shader : shaders)
            {
                created.emplace_back(compiler.CreateFromMemory(shader.m_Type, shader.m_sSource, std::wstring()));
                names.push_back(L"<From Memory>");
            }
        },
        {}, nullptr);
}

ProgramRecording::ProgramRecording() : m_pPrevious(t_pCurrentRecording)
{
    t_pCurrentRecording = this;
}

ProgramRecording::~ProgramRecording()
{
    t_pCurrentRecording = m_pPrevious;
}

ProgramRecording* ProgramRecording::Current()
{
    return t_pCurrentRecording;
}

void ProgramRecording::AddPrebuilt(const ProgramRecipe& recipe, OwnedProgram program, std::vector<std::wstring> files)
{
    m_Prebuilt.push_back({recipe, std::move(program), std::move(files)});
}

GLuint ProgramRecording::Build(const ProgramRecipe& recipe)
{
    m_Recipes.push_back(recipe);
    if (m_NextPrebuilt < m_Prebuilt.size() && m_Prebuilt[m_NextPrebuilt].m_Recipe.m_Shaders == recipe.m_Shaders)
    {
        Prebuilt& prebuilt = m_Prebuilt[m_NextPrebuilt++];
        m_Files.insert(m_Files.end(), prebuilt.m_Files.begin(), prebuilt.m_Files.end());
        return prebuilt.m_Program.Release();
    }
    return BuildProgram(recipe, m_Files);
}
} // namespace OpenGL
} // namespace Ulvo

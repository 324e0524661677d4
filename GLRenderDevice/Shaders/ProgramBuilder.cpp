// Building the GL filters' programs from shader files or from generated sources.
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include "DiveDedav/File.h"
#include "DiveDedav/LoggerInterface.h"
#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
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

GLuint Link(const std::function<void(ShaderCompiler&, std::vector<GLuint>&)>& createShaders,
            const std::function<void(GLuint)>& beforeLink = {})
{
    CollectingLogger logger;
    ShaderCompiler compiler(&logger);
    std::vector<GLuint> shaders;
    try
    {
        createShaders(compiler, shaders);
    }
    catch (...)
    {
        for (GLuint shader : shaders)
            glDeleteShader(shader);
        throw;
    }
    if (!compiler.Check())
    {
        for (GLuint shader : shaders)
            glDeleteShader(shader);
        throw std::runtime_error(logger.m_sText);
    }

    const GLuint program = glCreateProgram();
    for (GLuint shader : shaders)
    {
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    if (beforeLink)
    {
        try
        {
            beforeLink(program);
        }
        catch (...)
        {
            glDeleteProgram(program);
            throw;
        }
    }
    glLinkProgram(program);
    CollectingLogger linkLogger;
    if (!CheckProgram(program, &linkLogger))
    {
        glDeleteProgram(program);
        throw std::runtime_error("Failed to link program " + linkLogger.m_sText);
    }
    return program;
}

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

GLuint BuildProgramFromFiles(const std::vector<ShaderFile>& shaders, const std::function<void(GLuint)>& beforeLink)
{
    return Link(
        [&shaders](ShaderCompiler& compiler, std::vector<GLuint>& created) {
            for (const ShaderFile& shader : shaders)
                created.push_back(compiler.Create(shader.m_Type, shader.m_sPath, std::wstring()));
        },
        beforeLink);
}

GLuint BuildProgramFromMemory(const std::vector<ShaderText>& shaders)
{
    return Link([&shaders](ShaderCompiler& compiler, std::vector<GLuint>& created) {
        for (const ShaderText& shader : shaders)
            created.push_back(compiler.CreateFromMemory(shader.m_Type, shader.m_sSource, std::wstring()));
    });
}

GLuint BuildHookedProgram(GLSLShaderPortHooker& hooker, const std::vector<ShaderFile>& shaders)
{
    GLuint program = BuildProgramFromFiles(shaders);
    try
    {
        hooker.RemoveAllShaderPorts();
        for (const ShaderFile& shader : shaders)
            hooker.AddPortsFromShaderFile(program, shader.m_sPath, std::wstring());
    }
    catch (...)
    {
        DeleteHookedProgram(hooker, program);
        throw;
    }
    return program;
}

void DeleteHookedProgram(GLSLShaderPortHooker& hooker, GLuint& program)
{
    if (program == 0)
        return;
    hooker.RemoveHooks(program);
    glDeleteProgram(program);
    program = 0;
}
} // namespace OpenGL
} // namespace Ulvo

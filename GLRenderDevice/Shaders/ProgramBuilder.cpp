// Building the GL filters' programs from shader files or from generated sources.
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include "DiveDedav/File.h"
#include "DiveDedav/LoggerInterface.h"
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

// Every shader and the program are owned from the moment they exist, so whatever throws leaves
// nothing behind; the shaders, once attached, are only flagged for deletion and go with the program.
GLuint Link(const std::function<void(ShaderCompiler&, std::vector<OwnedShader>&)>& createShaders,
            const std::function<void(GLuint)>& beforeLink = {})
{
    CollectingLogger logger;
    ShaderCompiler compiler(&logger);
    std::vector<OwnedShader> shaders;
    createShaders(compiler, shaders);
    if (!compiler.Check())
        throw std::runtime_error(logger.m_sText);

    OwnedProgram program = OwnedProgram::Make();
    for (const OwnedShader& shader : shaders)
        glAttachShader(program, shader);
    shaders.clear();
    if (beforeLink)
        beforeLink(program);
    glLinkProgram(program);
    CollectingLogger linkLogger;
    if (!CheckProgram(program, &linkLogger))
        throw std::runtime_error("Failed to link program " + linkLogger.m_sText);
    return program.Release();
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
        [&shaders](ShaderCompiler& compiler, std::vector<OwnedShader>& created) {
            for (const ShaderFile& shader : shaders)
                created.emplace_back(compiler.Create(shader.m_Type, shader.m_sPath, std::wstring()));
        },
        beforeLink);
}

GLuint BuildProgramFromMemory(const std::vector<ShaderText>& shaders)
{
    return Link([&shaders](ShaderCompiler& compiler, std::vector<OwnedShader>& created) {
        for (const ShaderText& shader : shaders)
            created.emplace_back(compiler.CreateFromMemory(shader.m_Type, shader.m_sSource, std::wstring()));
    });
}
} // namespace OpenGL
} // namespace Ulvo

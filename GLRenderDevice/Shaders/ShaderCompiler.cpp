// Compiles GLSL sources through the shader parser and reports failures with file and line.
#include "GLRenderDevice/Shaders/ShaderCompiler.h"

#include "DiveDedav/File.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/StringConversion.h"
#include "GLRenderDevice/Device/DebugLogGL.h"

#include <cctype>
#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
namespace Detail
{
namespace
{
// The end of a run of decimal digits starting at position; position itself when there is none.
size_t SkipDigits(const std::string& text, size_t position)
{
    while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])))
        ++position;
    return position;
}

// Mesa's form "S:LINE(COLUMN): ..." with LINE counted from 1: false when the line has
// another form. A recognised line whose LINE names no entry stays as it is.
bool RewriteMesaLocation(const ShaderParserOutput& parserOutput, const std::string& line, std::string& result)
{
    const size_t stringEnd = SkipDigits(line, 0);
    if (stringEnd == 0 || stringEnd >= line.size() || line[stringEnd] != ':')
        return false;
    const size_t lineEnd = SkipDigits(line, stringEnd + 1);
    if (lineEnd == stringEnd + 1 || lineEnd >= line.size() || line[lineEnd] != '(')
        return false;
    const size_t columnEnd = SkipDigits(line, lineEnd + 1);
    if (columnEnd == lineEnd + 1 || columnEnd + 1 >= line.size() || line[columnEnd] != ')' ||
        line[columnEnd + 1] != ':')
        return false;

    int lineNumber = 0;
    const bool readable = ReadLeadingInt(line.substr(stringEnd + 1, lineEnd - stringEnd - 1), lineNumber);
    const long long index = static_cast<long long>(lineNumber) - 1;
    if (!readable || index < 0 || index >= static_cast<long long>(parserOutput.m_vLineEntries.size()))
    {
        result += line;
        return true;
    }
    const ShaderParserOutput::LineEntry& entry = parserOutput.m_vLineEntries[static_cast<size_t>(index)];
    result += WStringToString(*entry.first);
    result += ':';
    result += std::to_string(entry.second + 1);
    result.append(line, lineEnd, std::string::npos);
    return true;
}

// The form "0(N) : error : ...", N used as the line-entry index and replaced by the
// entry's file and stored line.
void RewriteParenthesisLocation(const ShaderParserOutput& parserOutput, const std::string& line, std::string& result)
{
    const size_t open = line.find('(');
    const size_t close = open == std::string::npos ? std::string::npos : line.find(')', open + 1);
    const size_t colon = close == std::string::npos ? std::string::npos : line.find(':', close + 1);
    const size_t secondColon = colon == std::string::npos ? std::string::npos : line.find(':', colon + 1);
    int index = 0;
    if (secondColon == std::string::npos || !ReadLeadingInt(line.substr(open + 1, close - open - 1), index) ||
        index < 0 || index >= static_cast<int>(parserOutput.m_vLineEntries.size()))
    {
        result += line;
        return;
    }
    const ShaderParserOutput::LineEntry& entry = parserOutput.m_vLineEntries[static_cast<size_t>(index)];
    result.append(line, 0, open + 1);
    result += WStringToString(*entry.first);
    result += ':';
    result += std::to_string(entry.second);
    result.append(line, close, std::string::npos);
}
} // namespace

std::string ModifyErrorMessage(const ShaderParserOutput& parserOutput, const std::string& driverLog)
{
    std::string result;
    for (size_t start = 0; start < driverLog.size();)
    {
        size_t end = driverLog.find('\n', start);
        if (end == std::string::npos)
            end = driverLog.size();
        const std::string line = driverLog.substr(start, end - start);
        start = end + 1;
        if (!RewriteMesaLocation(parserOutput, line, result))
            RewriteParenthesisLocation(parserOutput, line, result);
        result += '\n';
    }
    return result;
}
} // namespace Detail

ShaderCompiler::ShaderCompiler(LoggerInterface* logger) : m_pLogger(logger) {}

GLuint ShaderCompiler::Create(unsigned int shaderType, const std::wstring& path, const std::wstring& commandLine)
{
    const std::vector<char> bytes = ReadWholeFile(path);
    return CreateFromMemoryTagged(shaderType, std::string(bytes.begin(), bytes.end()), commandLine, path);
}

GLuint ShaderCompiler::CreateFromMemory(unsigned int shaderType, const std::string& source,
                                        const std::wstring& commandLine)
{
    return CreateFromMemoryTagged(shaderType, source, commandLine, L"<From Memory>");
}

bool ShaderCompiler::Check()
{
    bool result = true;
    for (GLuint shader : m_vShaders)
    {
        GLint status = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        if (status == 0)
        {
            const std::string message = "Failed to compile shader " + GetModifiedErrorMessage(shader);
            if (m_pLogger)
                m_pLogger->LogError(message);
            else
                GetDebugLog() << message << "\n"; // each piece only while the log is enabled
        }
        result = result && status == GL_TRUE;
    }
    m_vShaders.clear();
    return result;
}

GLuint ShaderCompiler::CreateFromMemoryTagged(unsigned int shaderType, const std::string& source,
                                              const std::wstring& commandLine, const std::wstring& tag)
{
    ShaderParser parser;
    Detail::ShaderCommandLine options(commandLine);
    Detail::ShaderParserOutput parsed = parser.ParseGeneric(options, source, tag);

    const GLuint shader = glCreateShader(shaderType);
    if (shader == 0)
        throw std::runtime_error("uiShader != 0");
    const GLchar* text = parsed.m_sText.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);

    m_vShaders.push_back(shader);
    m_MapShaderToParserOutput.insert_or_assign(shader, std::move(parsed));
    return shader;
}

std::string ShaderCompiler::GetModifiedErrorMessage(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return std::string();
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(shader, length, &written, &log[0]);
    log.resize(static_cast<size_t>(written > 0 ? written : 0));
    return ModifyErrorMessage(m_MapShaderToParserOutput[shader], log);
}

std::string ShaderCompiler::ModifyErrorMessage(Detail::ShaderParserOutput& parserOutput, const std::string& driverLog)
{
    return Detail::ModifyErrorMessage(parserOutput, driverLog);
}
} // namespace OpenGL
} // namespace Ulvo

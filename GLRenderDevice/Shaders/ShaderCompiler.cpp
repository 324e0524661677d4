// Compiles GLSL sources through the shader parser and reports failures with file and line.
#include "GLRenderDevice/Shaders/ShaderCompiler.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/File.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/StringConversion.h"
#include "GLRenderDevice/Device/DebugLogGL.h"

#include <algorithm>
#include <cctype>
#include <new>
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

// Where a log line in Mesa's form "S:LINE(COLUMN): ..." points (LINE counted from 1): the line entry
// and the end of LINE. False when the line has another form; a recognised line whose LINE names no
// entry gives true with no entry.
bool FindMesaLocation(const ShaderParserOutput& parserOutput, const std::string& line,
                      const ShaderParserOutput::LineEntry*& entry, size_t& lineEnd)
{
    entry = nullptr;
    const size_t stringEnd = SkipDigits(line, 0);
    if (stringEnd == 0 || stringEnd >= line.size() || line[stringEnd] != ':')
        return false;
    lineEnd = SkipDigits(line, stringEnd + 1);
    if (lineEnd == stringEnd + 1 || lineEnd >= line.size() || line[lineEnd] != '(')
        return false;
    const size_t columnEnd = SkipDigits(line, lineEnd + 1);
    if (columnEnd == lineEnd + 1 || columnEnd + 1 >= line.size() || line[columnEnd] != ')' ||
        line[columnEnd + 1] != ':')
        return false;

    int lineNumber = 0;
    const bool readable = ReadLeadingInt(line.substr(stringEnd + 1, lineEnd - stringEnd - 1), lineNumber);
    const long long index = static_cast<long long>(lineNumber) - 1;
    if (readable && index >= 0 && index < static_cast<long long>(parserOutput.m_vLineEntries.size()))
        entry = &parserOutput.m_vLineEntries[static_cast<size_t>(index)];
    return true;
}

// Mesa's form, rewritten to "FILE:LINE(COLUMN): ..." with LINE counted from 1 in that file: false
// when the line has another form. A recognised line whose LINE names no entry stays as it is.
bool RewriteMesaLocation(const ShaderParserOutput& parserOutput, const std::string& line, std::string& result)
{
    const ShaderParserOutput::LineEntry* entry = nullptr;
    size_t lineEnd = 0;
    if (!FindMesaLocation(parserOutput, line, entry, lineEnd))
        return false;
    if (!entry)
    {
        result += line;
        return true;
    }
    result += WStringToString(*entry->first);
    result += ':';
    result += std::to_string(entry->second + 1);
    result.append(line, lineEnd, std::string::npos);
    return true;
}

// Where a log line in the form "0(N) : error : ..." points: N used as the line-entry index; null
// for another form or an N that names no entry.
const ShaderParserOutput::LineEntry* FindParenthesisLocation(const ShaderParserOutput& parserOutput,
                                                             const std::string& line, size_t& open, size_t& close)
{
    open = line.find('(');
    close = open == std::string::npos ? std::string::npos : line.find(')', open + 1);
    const size_t colon = close == std::string::npos ? std::string::npos : line.find(':', close + 1);
    const size_t secondColon = colon == std::string::npos ? std::string::npos : line.find(':', colon + 1);
    int index = 0;
    if (secondColon == std::string::npos || !ReadLeadingInt(line.substr(open + 1, close - open - 1), index) ||
        index < 0 || index >= static_cast<int>(parserOutput.m_vLineEntries.size()))
        return nullptr;
    return &parserOutput.m_vLineEntries[static_cast<size_t>(index)];
}

// The form "0(N) : error : ...", N replaced by the entry's file and stored line.
void RewriteParenthesisLocation(const ShaderParserOutput& parserOutput, const std::string& line, std::string& result)
{
    size_t open = 0, close = 0;
    const ShaderParserOutput::LineEntry* entry = FindParenthesisLocation(parserOutput, line, open, close);
    if (!entry)
    {
        result += line;
        return;
    }
    result.append(line, 0, open + 1);
    result += WStringToString(*entry->first);
    result += ':';
    result += std::to_string(entry->second);
    result.append(line, close, std::string::npos);
}

// Calls visit(line) for every line of the log, a last piece without "\n" included.
template <typename Visit>
void ForEachLogLine(const std::string& driverLog, Visit&& visit)
{
    for (size_t start = 0; start < driverLog.size();)
    {
        size_t end = driverLog.find('\n', start);
        if (end == std::string::npos)
            end = driverLog.size();
        visit(driverLog.substr(start, end - start));
        start = end + 1;
    }
}
} // namespace

std::string ModifyErrorMessage(const ShaderParserOutput& parserOutput, const std::string& driverLog)
{
    std::string result;
    ForEachLogLine(driverLog, [&](const std::string& line) {
        if (!RewriteMesaLocation(parserOutput, line, result))
            RewriteParenthesisLocation(parserOutput, line, result);
        result += '\n';
    });
    return result;
}

std::vector<ShaderLogLine> LocateLogLines(const ShaderParserOutput& parserOutput, const std::string& driverLog)
{
    std::vector<ShaderLogLine> located;
    ForEachLogLine(driverLog, [&](const std::string& line) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            return;
        ShaderLogLine result;
        const ShaderParserOutput::LineEntry* entry = nullptr;
        size_t lineEnd = 0;
        if (FindMesaLocation(parserOutput, line, entry, lineEnd))
            RewriteMesaLocation(parserOutput, line, result.m_sText);
        else
        {
            size_t open = 0, close = 0;
            entry = FindParenthesisLocation(parserOutput, line, open, close);
            RewriteParenthesisLocation(parserOutput, line, result.m_sText);
        }
        // The version line the parser adds and texts from memory name no file the user edits.
        if (entry && !entry->first->empty() && entry->first->front() != L'<')
        {
            result.m_sFile = *entry->first;
            result.m_iLine = entry->second + 1;
        }
        located.push_back(std::move(result));
    });
    return located;
}
} // namespace Detail

ShaderCompiler::ShaderCompiler(LoggerInterface* logger) : m_pLogger(logger) {}

GLuint ShaderCompiler::Create(unsigned int shaderType, const std::wstring& path, const std::wstring& commandLine)
{
    try
    {
        const std::vector<char> bytes = ShaderParser::ReadFile(path);
        return CreateFromMemoryTagged(shaderType, std::string(bytes.begin(), bytes.end()), commandLine, path);
    }
    catch (const std::bad_alloc&)
    {
        // Reading, copying and parsing the file and its includes allocate: the text says which.
        throw ExceptionFileIO("Not enough memory to read the shader file " + WStringToString(path));
    }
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

std::string ShaderCompiler::ReadInfoLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return std::string();
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(shader, length, &written, &log[0]);
    log.resize(static_cast<size_t>(written > 0 ? written : 0));
    return log;
}

std::string ShaderCompiler::GetModifiedErrorMessage(GLuint shader)
{
    const std::string log = ReadInfoLog(shader);
    return log.empty() ? std::string() : ModifyErrorMessage(m_MapShaderToParserOutput[shader], log);
}

std::vector<ShaderLogLine> ShaderCompiler::GetLocatedLog(GLuint shader)
{
    return Detail::LocateLogLines(m_MapShaderToParserOutput[shader], ReadInfoLog(shader));
}

std::vector<std::wstring> ShaderCompiler::GetSourceFiles() const
{
    std::vector<std::wstring> files;
    for (const auto& entry : m_MapShaderToParserOutput)
        for (const std::wstring& name : entry.second.m_SetFileNames)
            if (!name.empty() && name.front() != L'<')
                files.push_back(name);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

std::string ShaderCompiler::ModifyErrorMessage(Detail::ShaderParserOutput& parserOutput, const std::string& driverLog)
{
    return Detail::ModifyErrorMessage(parserOutput, driverLog);
}
} // namespace OpenGL
} // namespace Ulvo

// Compiles GLSL sources through the shader parser and reports failures with file and line.
#pragma once

#include "GLRenderDevice/Shaders/ShaderParser.h"

#include <GL/glew.h>

#include <map>
#include <string>
#include <vector>

namespace Ulvo
{
class LoggerInterface;

namespace OpenGL
{
// One line of a driver's compile log as the compiler reports it (its location rewritten), with the
// file and line (counted from 1) that the location names through the parser's line record. A line
// whose location names no file (none, or the version line the parser adds) has an empty file and
// line -1.
struct ShaderLogLine
{
    std::wstring m_sFile;
    int m_iLine = -1;
    std::string m_sText;
};

namespace Detail
{
// Rewrites the locations of a driver's compile log so that they name the source file and
// line that the compiled line came from; every log line ends with "\n" in the result.
// Two forms are known: "0:LINE(COLUMN): ..." (Mesa; LINE counts from 1 and becomes
// "FILE:LINE(COLUMN): ..." with LINE counted from 1 in that file) and "0(N) : error : ..."
// (N taken as the line-entry index, becoming "0(FILE:ENTRYLINE) : error : ...").
// A line whose location holds no usable number stays unchanged.
std::string ModifyErrorMessage(const ShaderParserOutput& parserOutput, const std::string& driverLog);
// The log's lines that hold text, each rewritten as ModifyErrorMessage does and located.
std::vector<ShaderLogLine> LocateLogLines(const ShaderParserOutput& parserOutput, const std::string& driverLog);
} // namespace Detail

// Holds no GL object: shaders it creates outlive it, and only the caller deletes them.
// Copies know the same shaders.
class ShaderCompiler
{
public:
    explicit ShaderCompiler(LoggerInterface* logger = nullptr);

    // The file is read whole and tagged with its path; includes resolve against its directory. A
    // file above ShaderParser::MaxFileBytes, and one that memory does not suffice to read and
    // parse, throw ExceptionFileIO naming it.
    GLuint Create(unsigned int shaderType, const std::wstring& path, const std::wstring& commandLine);
    // Tagged "<From Memory>"; includes resolve against the working directory.
    GLuint CreateFromMemory(unsigned int shaderType, const std::string& source, const std::wstring& commandLine);
    // Reports every shader created since the last check that failed to compile, through the
    // logger or, without one, the render device's debug log; true when all compiled.
    bool Check();

    // The log of a shader this compiler created, line by line with the file and line each names.
    std::vector<ShaderLogLine> GetLocatedLog(GLuint shader);
    // Every file that the shaders created so far were read from: their sources and what they
    // include (as far as it gave lines), without the names of texts from memory.
    std::vector<std::wstring> GetSourceFiles() const;

private:
    GLuint CreateFromMemoryTagged(unsigned int shaderType, const std::string& source, const std::wstring& commandLine,
                                  const std::wstring& tag);
    std::string ReadInfoLog(GLuint shader);
    std::string GetModifiedErrorMessage(GLuint shader);
    std::string ModifyErrorMessage(Detail::ShaderParserOutput& parserOutput, const std::string& driverLog);

    LoggerInterface* m_pLogger;
    std::vector<GLuint> m_vShaders;
    std::map<GLuint, Detail::ShaderParserOutput> m_MapShaderToParserOutput;
};
} // namespace OpenGL
} // namespace Ulvo

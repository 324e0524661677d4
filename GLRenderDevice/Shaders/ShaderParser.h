// The GLSL preprocessor: comments, version lines, includes, and where every line came from.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
namespace Detail
{
// Options of one parse; every parse starts from a fresh one.
class ShaderCommandLine
{
public:
    // The shader's name is accepted for the caller's convenience and not kept.
    explicit ShaderCommandLine(const std::wstring& shaderName);

    int m_iVersion; // version the result starts with; -1 is none
};

// The preprocessed text with one entry (source name, 0-based source line) per text line.
class ShaderParserOutput
{
public:
    using LineEntry = std::pair<const std::wstring*, int>;

    ShaderParserOutput() = default;
    ShaderParserOutput(const ShaderParserOutput& other);
    ShaderParserOutput(ShaderParserOutput&& other) = default;
    ShaderParserOutput& operator=(const ShaderParserOutput& other);
    ShaderParserOutput& operator=(ShaderParserOutput&& other) = default;
    ~ShaderParserOutput() = default;

    // The address of the stored name equal to name, stored first when absent. The address
    // stays valid while this output lives, also across moves (set nodes move with the set).
    const std::wstring* RetrieveEntry(const std::wstring& name);

    std::string m_sText;
    std::vector<LineEntry> m_vLineEntries;
    int m_iVersion = -1;
    std::set<std::wstring> m_SetFileNames;
};

// Reads a decimal int at the start of text as std::stoi does (leading white space and a
// sign allowed, anything after the digits ignored), but reports failure instead of
// throwing: false when there are no digits or the number does not fit an int.
bool ReadLeadingInt(const std::string& text, int& number);
} // namespace Detail

// Stateless: every call builds a fresh result. Includes nest at most MaxIncludeDepth levels,
// and a file that includes itself, directly or through others, is refused.
class ShaderParser
{
public:
    static const int MaxIncludeDepth = 32;
    // GLSL sources run to kilobytes. A file larger than this is no shader (a log or an image saved
    // under a shader's name) and is refused before it is read, so that it cannot stall the editor.
    static const std::uintmax_t MaxFileBytes = std::uintmax_t(1) << 20;

    // The bytes of a shader file (or include): ExceptionFileMissing when it is missing,
    // ExceptionFileIO naming it when it holds more than MaxFileBytes or cannot be read.
    static std::vector<char> ReadFile(const std::wstring& path);

    // Reads the file's bytes unchanged; a missing file (or include) raises ExceptionFileMissing.
    Detail::ShaderParserOutput Parse(Detail::ShaderCommandLine& commandLine, const std::wstring& fileName);
    // Tagged "<From memory>"; its includes are dropped without reading anything.
    Detail::ShaderParserOutput ParseFromMemory(Detail::ShaderCommandLine& commandLine, const std::string& text);
    // The text under the given name, against whose directory includes are resolved.
    Detail::ShaderParserOutput ParseGeneric(Detail::ShaderCommandLine& commandLine, const std::string& text,
                                            const std::wstring& name);

private:
    // The files being parsed, outermost first, as resolved paths: to refuse include cycles.
    using IncludeChain = std::vector<std::wstring>;

    Detail::ShaderParserOutput ParseGeneric_Internal(Detail::ShaderCommandLine& commandLine, const std::string& text,
                                                     const std::wstring& name, IncludeChain& chain);
    void IncludeFile(Detail::ShaderParserOutput& output, Detail::ShaderCommandLine& commandLine,
                     const std::string& includeName, const std::wstring& name, IncludeChain& chain);
};
} // namespace OpenGL
} // namespace Ulvo

// The GLSL preprocessor: comments, version lines, includes, and where every line came from.
#include "GLRenderDevice/Shaders/ShaderParser.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/File.h"
#include "DiveDedav/StringConversion.h"
#include "Platform/Utf8.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace Ulvo
{
namespace OpenGL
{
namespace Detail
{
// Turns GLSL text into one flat text and records, for each output line, the source name and
// 0-based line it came from. Parse and ParseFromMemory both end in ParseGeneric, which starts the
// include chain and hands over to ParseGeneric_Internal. That strips comments, splits lines and
// calls IncludeFile, which recurses into the included file and splices its result in. The highest
// version met travels up through the recursion, and ParseGeneric writes it once at the top. Line
// entries point into the name set of their own output, so passing them to another output means
// storing the names there.
ShaderCommandLine::ShaderCommandLine(const std::wstring& /*shaderName*/) : m_iVersion(-1) {}

ShaderParserOutput::ShaderParserOutput(const ShaderParserOutput& other)
    : m_sText(other.m_sText), m_iVersion(other.m_iVersion), m_SetFileNames(other.m_SetFileNames)
{
    // The copied entries must point into this object's own set, not the source's.
    m_vLineEntries.reserve(other.m_vLineEntries.size());
    for (const LineEntry& entry : other.m_vLineEntries)
        m_vLineEntries.emplace_back(RetrieveEntry(*entry.first), entry.second);
}

ShaderParserOutput& ShaderParserOutput::operator=(const ShaderParserOutput& other)
{
    if (this != &other)
    {
        // The copy is built first, with entries that point into its own set. Its set nodes then
        // move over together with the entries, so the pointers still hold. Because the source is
        // an rvalue, the next line picks the defaulted move assignment and does not call this
        // operator again.
        ShaderParserOutput copy(other);
        *this = std::move(copy);
    }
    return *this;
}

const std::wstring* ShaderParserOutput::RetrieveEntry(const std::wstring& name)
{
    // The insert yields the existing element when the name is already stored, so equal names share
    // one address. Set nodes stay put when others are added, which lets line entries keep the
    // plain pointer.
    return &*m_SetFileNames.insert(name).first;
}

bool ReadLeadingInt(const std::string& text, int& number)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits)
    {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps the accumulation far from overflowing long long, however many digits
        // follow. The bound is one above INT_MAX so that "-2147483648" gets through; "2147483648"
        // also passes here and is refused by the range check after the sign is applied.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (digits == 0)
        return false;
    value = negative ? -value : value;
    if (value > INT_MAX || value < INT_MIN)
        return false;
    number = static_cast<int>(value);
    return true;
}
} // namespace Detail

namespace
{
const wchar_t* const FromMemoryName = L"<From memory>";
const char* const VersionDirective = "#version ";
const char* const IncludeDirective = "#include ";

// Removes line and block comments but keeps every line break, so line numbers stay.
std::string StripComments(const std::string& source)
{
    std::string result;
    result.reserve(source.size());
    bool inBlockComment = false;
    bool inQuote = false;
    const size_t size = source.size();
    for (size_t i = 0; i < size; ++i)
    {
        const char c = source[i];
        const bool nextIsSlash = i + 1 < size && source[i + 1] == '/';
        const bool nextIsStar = i + 1 < size && source[i + 1] == '*';
        switch (c)
        {
        case '\n':
        case '\r':
            result += c;
            // A quote ends with its line, so an unpaired apostrophe, as in an #error text, cannot
            // hide the comments on later lines.
            inQuote = false;
            break;
        case '"':
        case '\'':
            if (!inBlockComment)
            {
                inQuote = !inQuote;
                result += c;
            }
            break;
        case '/':
            if (inBlockComment)
                break;
            if (!inQuote && nextIsSlash)
            {
                size_t lineEnd = source.find_first_of("\r\n", i);
                if (lineEnd == std::string::npos)
                    lineEnd = size;
                i = lineEnd - 1; // the loop's step lands on the line break
            }
            else if (!inQuote && nextIsStar)
            {
                inBlockComment = true;
                ++i;
            }
            else
                result += c;
            break;
        case '*':
            if (inBlockComment)
            {
                if (nextIsSlash)
                {
                    inBlockComment = false;
                    ++i;
                }
            }
            else if (nextIsSlash)
            {
                result += "*/";
                ++i;
            }
            else
                result += c;
            break;
        default:
            if (!inBlockComment)
                result += c;
            break;
        }
    }
    return result;
}

// The include's path: backslashes count as slashes, and a name that is not rooted is taken
// relative to the directory of the including text's name.
std::wstring ResolveIncludePath(const std::string& includeName, const std::wstring& includingName)
{
    std::wstring path = StringToWString(includeName);
    std::replace(path.begin(), path.end(), L'\\', L'/');
    const size_t colon = path.find(L':');
    // With a colon, the root slash is looked for right after it: "C:/lib/a.glsl" has rootIndex 2
    // and counts as rooted. "..\common.glsl" included from "shaders/a.vert" is not, and becomes
    // "shaders/../common.glsl". If the including name has no directory, the path stays as written.
    const size_t rootIndex = colon == std::wstring::npos ? 0 : colon + 1;
    const bool rooted = rootIndex < path.size() && path[rootIndex] == L'/';
    if (!rooted)
    {
        const size_t lastSlash = includingName.find_last_of(L"/\\");
        if (lastSlash != std::wstring::npos)
            path = includingName.substr(0, lastSlash) + L"/" + path;
    }
    return path;
}
} // namespace

std::vector<char> ShaderParser::ReadFile(const std::wstring& path)
{
    return ReadWholeFile(path, MaxFileBytes, "a shader file");
}

Detail::ShaderParserOutput ShaderParser::Parse(Detail::ShaderCommandLine& commandLine, const std::wstring& fileName)
{
    const std::vector<char> bytes = ReadFile(fileName);
    return ParseGeneric(commandLine, std::string(bytes.begin(), bytes.end()), fileName);
}

Detail::ShaderParserOutput ShaderParser::ParseFromMemory(Detail::ShaderCommandLine& commandLine,
                                                         const std::string& text)
{
    return ParseGeneric(commandLine, text, FromMemoryName);
}

Detail::ShaderParserOutput ShaderParser::ParseGeneric(Detail::ShaderCommandLine& commandLine, const std::string& text,
                                                      const std::wstring& name)
{
    // The chain starts with the outermost source, so a file that includes itself is caught at its
    // first include. It lives only for this call, so a chain left unpopped by an exception does no
    // harm.
    IncludeChain chain{Platform::CanonicalPath(name)};
    Detail::ShaderParserOutput output = ParseGeneric_Internal(commandLine, text, name, chain);
    if (output.m_iVersion != -1)
    {
        output.m_sText.insert(0, VersionDirective + std::to_string(output.m_iVersion) + "\n");
        const std::wstring* tag = output.RetrieveEntry(L"<added by Ulvo::OpenGL::ShaderParser>");
        // The added version line needs an entry of its own, or every later entry would name the
        // wrong text line. For "#version 330" followed by "void main(){}", the text has two lines
        // and the entries are the tag with 0 and the source with 1.
        output.m_vLineEntries.insert(output.m_vLineEntries.begin(), Detail::ShaderParserOutput::LineEntry(tag, 0));
    }
    return output;
}

Detail::ShaderParserOutput ShaderParser::ParseGeneric_Internal(Detail::ShaderCommandLine& commandLine,
                                                               const std::string& text, const std::wstring& name,
                                                               IncludeChain& chain)
{
    const std::string stripped = StripComments(text);
    Detail::ShaderParserOutput output;
    output.m_iVersion = commandLine.m_iVersion;
    const std::wstring* source = output.RetrieveEntry(name);

    int lineNumber = 0;
    // The bound includes size() so that a last line without a break is still read; start then
    // becomes size() + 1 and the loop ends. The line number advances in the loop header, so
    // skipped lines count too.
    for (size_t start = 0; start <= stripped.size(); ++lineNumber)
    {
        size_t end = stripped.find('\n', start);
        if (end == std::string::npos)
            end = stripped.size();
        const std::string line = stripped.substr(start, end - start);
        start = end + 1;

        // Blank lines give neither text nor an entry. Output line numbers therefore drift from the
        // source, and only the entries can map them back.
        if (line.empty() || line == "\r")
            continue;
        const size_t version = line.find(VersionDirective);
        if (version != std::string::npos)
        {
            // A version line without a readable number is dropped without effect.
            int number = 0;
            // The highest number wins, whatever the order: 330 followed by "#version 150" stays
            // 330. The directive itself never reaches the output here, since ParseGeneric writes
            // the single version line.
            if (Detail::ReadLeadingInt(line.substr(version + std::char_traits<char>::length(VersionDirective)), number))
                output.m_iVersion = std::max(output.m_iVersion, number);
            continue;
        }
        if (line.find(IncludeDirective) != std::string::npos)
        {
            IncludeFile(output, commandLine, line, name, chain);
            continue;
        }
        output.m_sText += line;
        output.m_sText += '\n';
        output.m_vLineEntries.emplace_back(source, lineNumber);
    }
    return output;
}

// Parses the quoted file and appends its lines to output. A line without two quotes after the
// directive adds nothing, and neither does an include in text named FromMemoryName. The depth
// check lets the outermost file plus 31 open includes (chain size 32) open one more, and refuses
// at size 33.
void ShaderParser::IncludeFile(Detail::ShaderParserOutput& output, Detail::ShaderCommandLine& commandLine,
                               const std::string& includeLine, const std::wstring& name, IncludeChain& chain)
{
    const size_t directive = includeLine.find(IncludeDirective);
    const size_t open = includeLine.find('"', directive + std::char_traits<char>::length(IncludeDirective));
    if (open == std::string::npos)
        return;
    const size_t close = includeLine.find('"', open + 1);
    if (close == std::string::npos)
        return;
    if (name == FromMemoryName)
        return;

    const std::wstring path = ResolveIncludePath(includeLine.substr(open + 1, close - open - 1), name);
    const std::wstring identity = Platform::CanonicalPath(path);
    // Compares canonical paths, so that different spellings of one file still match. Only files
    // still open are in the chain, so including the same file twice side by side is allowed and
    // inserts its lines twice.
    if (std::find(chain.begin(), chain.end(), identity) != chain.end())
        throw ExceptionParsing("Shader include cycle: " + WStringToString(path) + " includes itself");
    // The chain holds the outermost source too, so its size is the depth this include reaches.
    if (static_cast<int>(chain.size()) > MaxIncludeDepth)
        throw ExceptionParsing("Shader includes nested deeper than " + std::to_string(MaxIncludeDepth) +
                               " levels at " + WStringToString(path));

    const std::vector<char> bytes = ReadFile(path);
    chain.push_back(identity);
    Detail::ShaderParserOutput included =
        ParseGeneric_Internal(commandLine, std::string(bytes.begin(), bytes.end()), path, chain);
    chain.pop_back();

    // The included lines take the include line's place; its version folds into ours.
    output.m_sText += included.m_sText;
    // The entries of included point into its own name set, which dies when this method returns.
    // Each name is therefore stored in output first and the new entry takes that address.
    for (const Detail::ShaderParserOutput::LineEntry& entry : included.m_vLineEntries)
        output.m_vLineEntries.emplace_back(output.RetrieveEntry(*entry.first), entry.second);
    output.m_iVersion = std::max(output.m_iVersion, included.m_iVersion);
}
} // namespace OpenGL
} // namespace Ulvo

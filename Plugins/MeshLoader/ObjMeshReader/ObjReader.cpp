// The Wavefront OBJ reader with its MTL material libraries.
#include "Plugins/MeshLoader/ObjMeshReader/ObjReader.h"

#include "DiveDedav/DebugLog.h"
#include "DiveDedav/File.h"
#include "DiveDedav/StringConversion.h"
#include "Platform/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace GFX
{
namespace
{
const char* const kDefaultGroupName = "__UlvoDefaultGroup__";

// The white space of stream extraction; "\r" before a line's end counts as white space.
inline bool IsSpace(char c) { return c == ' ' || unsigned(c - '\t') <= unsigned('\r' - '\t'); }
// White space within a line.
inline bool IsBlank(char c) { return c != '\n' && IsSpace(c); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text helpers below work on the whole text at once: every scan stops at "\n" or at the end.
inline const char* SkipBlanks(const char* s, const char* end)
{
    while (s != end && IsBlank(*s))
        ++s;
    return s;
}

// True when a word ends here: at white space or at the end of the text.
inline bool IsWordEnd(const char* s, const char* end) { return s == end || IsSpace(*s); }

// The start of the line after the one that s is in.
inline const char* NextLine(const char* s, const char* end)
{
    if (s != end && *s == '\n')
        return s + 1;
    const char* newline = static_cast<const char*>(std::memchr(s, '\n', size_t(end - s)));
    return newline ? newline + 1 : end;
}

// Decimals up to 2^24 with at most ten digits after the point are the quotient of two floats that
// hold them exactly, so one division rounds them correctly, as std::from_chars does.
constexpr uint32_t kExactMantissa = uint32_t(1) << 24;
constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int kMaxExactDecimals = 10;

// The common short decimal ("-12.5", "0.000123"); false for anything else (exponents, long digit
// strings), which std::from_chars reads instead.
inline bool ReadShortDecimal(const char*& s, const char* end, bool negative, float& value)
{
    const char* p = s;
    uint32_t mantissa = 0;
    int decimals = 0;
    const char* const integerDigits = p;
    for (; p != end && IsDigit(*p); ++p)
    {
        mantissa = mantissa * 10 + uint32_t(*p - '0');
        if (mantissa > kExactMantissa)
            return false;
    }
    bool anyDigit = p != integerDigits;
    if (p != end && *p == '.')
    {
        const char* const fractionDigits = ++p;
        for (; p != end && IsDigit(*p); ++p)
        {
            mantissa = mantissa * 10 + uint32_t(*p - '0');
            if (mantissa > kExactMantissa || ++decimals > kMaxExactDecimals)
                return false;
        }
        anyDigit = anyDigit || p != fractionDigits;
    }
    if (!anyDigit || (p != end && (*p == 'e' || *p == 'E')))
        return false;
    float result = float(mantissa);
    if (decimals > 0)
        result /= kPowersOfTen[decimals];
    value = negative ? -result : result;
    s = p;
    return true;
}

// A decimal float as stream extraction reads it: white space first, an optional "+" or "-", then
// digits or a point (so no "inf" or "nan"). False, with the cursor at most past the white space,
// when none can be read.
inline bool ReadFloat(const char*& s, const char* end, float& value)
{
    const char* const start = SkipBlanks(s, end);
    const char* p = start;
    if (p != end && *p == '+')
        ++p;
    const bool negative = p != end && *p == '-';
    const char* digits = negative ? p + 1 : p;
    if (digits == end || !(IsDigit(*digits) || *digits == '.'))
        return false;
    if (negative && p != start)
        return false;
    if (ReadShortDecimal(digits, end, negative, value))
    {
        s = digits;
        return true;
    }
    const std::from_chars_result result = std::from_chars(p, end, value);
    if (result.ec != std::errc())
        return false;
    s = result.ptr;
    return true;
}

// A cursor over one line of text, read the way a string stream extracts values.
class LineReader
{
public:
    LineReader(const char* begin, const char* end) : m_pPos(begin), m_pEnd(end) {}

    void SkipSpace()
    {
        while (m_pPos != m_pEnd && IsSpace(*m_pPos))
            ++m_pPos;
    }

    bool AtEnd()
    {
        SkipSpace();
        return m_pPos == m_pEnd;
    }

    // The next white-space separated word; empty at the end of the line.
    std::string_view Word()
    {
        SkipSpace();
        const char* begin = m_pPos;
        while (m_pPos != m_pEnd && !IsSpace(*m_pPos))
            ++m_pPos;
        return std::string_view(begin, size_t(m_pPos - begin));
    }

    // A decimal float; false (position unspecified) when none can be read.
    bool Float(float& value) { return ReadFloat(m_pPos, m_pEnd, value); }

    // The rest of the line without white space at either end.
    std::string_view Rest()
    {
        SkipSpace();
        const char* end = m_pEnd;
        while (end != m_pPos && IsSpace(end[-1]))
            --end;
        return std::string_view(m_pPos, size_t(end - m_pPos));
    }

private:
    const char* m_pPos;
    const char* m_pEnd;
};

// Calls the function with every line of the text; lines end at "\n".
template <typename Function>
void ForEachLine(const char* text, size_t size, Function&& function)
{
    const char* pos = text;
    const char* const end = text + size;
    while (pos != end)
    {
        const char* lineEnd = static_cast<const char*>(std::memchr(pos, '\n', size_t(end - pos)));
        if (!lineEnd)
            lineEnd = end;
        if (lineEnd != pos)
            function(pos, lineEnd);
        pos = lineEnd == end ? end : lineEnd + 1;
    }
}

// The name joined to the directory with one "/"; back-slashes of the name become "/".
// An empty directory (a file in the current directory) leaves the name alone.
std::wstring JoinToDirectory(const std::wstring& directory, std::string_view name)
{
    std::wstring wideName = StringToWString(std::string(name));
    std::replace(wideName.begin(), wideName.end(), L'\\', L'/');
    if (directory.empty())
        return wideName;
    std::wstring joined = directory;
    while (joined.size() > 1 && joined.back() == L'/')
        joined.pop_back();
    size_t skip = 0;
    while (skip < wideName.size() && wideName[skip] == L'/')
        ++skip;
    if (joined.back() != L'/')
        joined += L'/';
    joined.append(wideName, skip, std::wstring::npos);
    return joined;
}

bool HasRootDirectory(std::string_view name)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return true;
    const bool driveLetter = name.size() >= 3 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return driveLetter && name[1] == ':' && (name[2] == '/' || name[2] == '\\');
}

std::wstring TexturePath(const std::wstring& directory, std::string_view name)
{
    if (HasRootDirectory(name))
        return StringToWString(std::string(name));
    return JoinToDirectory(directory, name);
}

void ReadColor(LineReader& line, VectorT<float, 3>& color)
{
    // Components the line does not give keep their previous value.
    for (int i = 0; i < 3; ++i)
    {
        float value;
        if (!line.Float(value))
            return;
        color[i] = value;
    }
}

const std::pair<const char*, const char*> kTextureChannels[] = {
    {"map_ka", "Ambient"},        {"map_kd", "Diffuse"},          {"map_ks", "Specular"},
    {"map_ke", "Emissive"},       {"map_ns", "SpecularExponent"}, {"map_d", "Displacement"},
    {"map_opacity", "Alpha"},     {"refl", "Reflection"},         {"map_refl", "Reflection"},
};

// Material libraries above this size are skipped: a real one is far smaller, and the whole
// file is read into memory.
constexpr uintmax_t kMaxLibraryBytes = uintmax_t(64) << 20;

DebugLog& GetObjReaderDebugLog()
{
    static DebugLog s_DebugLog;
    return s_DebugLog;
}

} // namespace

std::vector<MtlMaterial> ReadMtlText(const char* bytes, size_t size, const std::wstring& directory)
{
    std::vector<MtlMaterial> materials;
    MtlMaterial* current = nullptr;
    ForEachLine(bytes, bytes ? size : 0, [&](const char* begin, const char* end) {
        if (*begin == '\r' || *begin == '#')
            return;
        LineReader line(begin, end);
        std::string keyword(line.Word());
        for (char& c : keyword)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        if (keyword == "newmtl")
        {
            const std::string_view materialName = line.Rest();
            auto found = std::find_if(materials.begin(), materials.end(),
                                      [&](const MtlMaterial& m) { return m.name == materialName; });
            if (found == materials.end())
            {
                materials.emplace_back();
                materials.back().name = std::string(materialName);
                found = materials.end() - 1;
            }
            current = &*found;
            return;
        }
        // Property lines before the first "newmtl" have no material to go to.
        if (!current)
            return;
        float value;
        if (keyword == "ka")
            ReadColor(line, current->ambient);
        else if (keyword == "kd")
            ReadColor(line, current->diffuse);
        else if (keyword == "ks")
            ReadColor(line, current->specular);
        else if (keyword == "ke")
            ReadColor(line, current->emissive);
        else if (keyword == "ns")
            line.Float(current->ns);
        else if (keyword == "ni")
            line.Float(current->ni);
        else if (keyword == "d")
            line.Float(current->d);
        else if (keyword == "tr")
        {
            if (line.Float(value))
                current->d = 1.0f - value;
        }
        else if (keyword == "bump")
        {
            std::string_view file = line.Word();
            current->bumpMultiplier = 1.0f;
            if (file == "-bm")
            {
                if (line.Float(value))
                    current->bumpMultiplier = value;
                file = line.Word();
                const std::string_view later = line.Word();
                if (!later.empty())
                    file = later;
            }
            if (!file.empty())
                current->textures.emplace_back(TexturePath(directory, file), "Bump");
        }
        else
        {
            for (const auto& channel : kTextureChannels)
            {
                if (keyword != channel.first)
                    continue;
                const std::string_view file = line.Rest();
                if (!file.empty())
                    current->textures.emplace_back(TexturePath(directory, file), channel.second);
                break;
            }
        }
    });
    return materials;
}

namespace
{
// Reads one material library; throws when the file cannot be read. A library above 64 MiB is
// skipped with a debug message.
std::vector<MtlMaterial> ReadMaterialLibrary(const std::wstring& directory, std::string_view name)
{
    const std::wstring path = JoinToDirectory(directory, name);
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(Platform::PathFromWide(path), error);
    if (!error && size > kMaxLibraryBytes)
    {
        GetObjReaderDebugLog() << "Material library " << path << " is larger than 64 MiB and is skipped." << "\n";
        return {};
    }
    const std::vector<char> text = ReadWholeFile(path);
    return ReadMtlText(text.data(), text.size(), directory);
}

[[noreturn]] void ThrowInvalidIndex() { throw std::invalid_argument("stoi"); }
[[noreturn]] void ThrowIndexOutOfRange() { throw std::out_of_range("stoi"); }

// A face index field as std::stoi reads it: an optional sign and decimal digits; the rest of the
// field, up to "/" or the end of the corner, is ignored.
inline int32_t ReadIndexField(const char*& s, const char* end)
{
    const char* p = s;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    if (p == end || !IsDigit(*p))
        ThrowInvalidIndex();
    // Nine digits always fit; only longer fields need the range check.
    const char* const shortEnd = p + std::min<ptrdiff_t>(9, end - p);
    uint32_t digits = 0;
    for (; p != shortEnd && IsDigit(*p); ++p)
        digits = digits * 10 + uint32_t(*p - '0');
    int64_t value = digits;
    for (; p != end && IsDigit(*p); ++p)
    {
        value = value * 10 + (*p - '0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            ThrowIndexOutOfRange();
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        ThrowIndexOutOfRange();
    while (p != end && *p != '/' && !IsSpace(*p))
        ++p;
    s = p;
    return int32_t(value);
}

// A face corner as stored: 1-based position, texture-coordinate and normal index, 0 for absent.
struct Corner
{
    int32_t p = 0;
    int32_t t = 0;
    int32_t n = 0;
};

// The fields of a corner that were given as negative indices (bits of ParsedPart::relative).
constexpr uint8_t kRelativePosition = 1;
constexpr uint8_t kRelativeTexCoord = 2;
constexpr uint8_t kRelativeNormal = 4;

// A "g", "usemtl" or "mtllib" line of a part, after the part's first `face` faces.
struct PartEvent
{
    enum Kind : uint8_t
    {
        kGroup,
        kMaterial,
        kLibrary
    };
    Kind kind;
    uint32_t face;
    std::string_view name; // in the text, which outlives the read
};

// One line-aligned part of the text as parsed. The faces lie flat: every corner of every face in
// one array (also those after a corner without a position, which the build drops) and the first
// corner of each face in another. A negative index counts back within the part, so it may be 0 or
// less until the entries of the earlier parts are added; `relative` marks such fields.
struct ParsedPart
{
    std::vector<VectorT<float, 3>> positions;
    std::vector<VectorT<float, 3>> normals;
    std::vector<VectorT<float, 2>> texCoords;
    std::vector<Corner> corners;
    std::vector<uint32_t> faceStarts;
    std::vector<uint8_t> relative; // per corner; empty while no corner of the part has one
    std::vector<PartEvent> events;
};

// The rest of the line without white space at either end; moves the cursor to the next line.
std::string_view RestOfLine(const char*& s, const char* end)
{
    const char* lineEnd = static_cast<const char*>(std::memchr(s, '\n', size_t(end - s)));
    const char* const next = lineEnd ? lineEnd + 1 : end;
    if (!lineEnd)
        lineEnd = end;
    const char* begin = SkipBlanks(s, lineEnd);
    while (lineEnd != begin && IsSpace(lineEnd[-1]))
        --lineEnd;
    s = next;
    return std::string_view(begin, size_t(lineEnd - begin));
}

// True when the text at s is the keyword, ended by white space or the end of the text.
bool IsKeyword(const char* s, const char* end, std::string_view keyword)
{
    return size_t(end - s) >= keyword.size() && std::memcmp(s, keyword.data(), keyword.size()) == 0 &&
           IsWordEnd(s + keyword.size(), end);
}

// At least as many entries as the parse of a part makes of each kind, found by looking at the
// first word of each line and counting the words of face lines.
struct PartCounts
{
    size_t positions = 0;
    size_t normals = 0;
    size_t texCoords = 0;
    size_t faces = 0;
    size_t corners = 0;
    size_t events = 0;
};

PartCounts CountPart(const char* s, const char* const end)
{
    PartCounts counts;
    while (s != end)
    {
        s = SkipBlanks(s, end);
        if (s == end)
            break;
        const char* const next = s + 1;
        if (*s == 'v' && IsWordEnd(next, end))
            ++counts.positions;
        else if (*s == 'v' && *next == 'n' && IsWordEnd(next + 1, end))
            ++counts.normals;
        else if (*s == 'v' && *next == 't' && IsWordEnd(next + 1, end))
            ++counts.texCoords;
        else if (*s == 'f' && IsWordEnd(next, end))
        {
            ++counts.faces;
            for (s = next;;)
            {
                s = SkipBlanks(s, end);
                if (s == end || *s == '\n')
                    break;
                ++counts.corners;
                while (s != end && !IsSpace(*s))
                    ++s;
            }
        }
        else if (*s == 'g' || *s == 'u' || *s == 'm')
            ++counts.events;
        s = NextLine(s, end);
    }
    return counts;
}

// Reads one part of the text in one pass, straight from the caller's bytes: every scan stops at
// "\n" or at the end of the part, so no line is copied. The part's arrays are reserved from its
// counts beforehand, so that the parse itself does not allocate (threads that allocate while
// others touch new pages wait for each other in the kernel).
class PartParser
{
public:
    explicit PartParser(ParsedPart& part) : m_Part(part) {}

    void Parse(const char* s, const char* const end)
    {
        while (s != end)
            s = ParseLine(s, end);
    }

private:
    // Returns the start of the next line.
    const char* ParseLine(const char* s, const char* end)
    {
        s = SkipBlanks(s, end);
        if (s == end)
            return end;
        const char* const next = s + 1;
        switch (*s)
        {
        case 'v':
            if (IsWordEnd(next, end))
                return ReadVector3(next, end, m_Part.positions);
            if (*next == 'n' && IsWordEnd(next + 1, end))
                return ReadVector3(next + 1, end, m_Part.normals);
            if (*next == 't' && IsWordEnd(next + 1, end))
                return ReadTexCoord(next + 1, end);
            break;
        case 'f':
            if (IsWordEnd(next, end))
                return ReadFace(next, end);
            break;
        case 'g':
            if (IsWordEnd(next, end))
                return AddEvent(PartEvent::kGroup, next, end);
            break;
        case 'u':
            if (IsKeyword(s, end, "usemtl"))
                return AddEvent(PartEvent::kMaterial, s + 6, end);
            break;
        case 'm':
            if (IsKeyword(s, end, "mtllib"))
                return AddEvent(PartEvent::kLibrary, s + 6, end);
            break;
        default:
            break;
        }
        return NextLine(s, end);
    }

    // The values are read straight into a new last entry, which goes again when the line has too
    // few of them (a copy through the stack costs more than the reading: the compiler copies
    // three floats with an eight-byte and a four-byte load, which cannot take the stored floats).
    static const char* ReadVector3(const char* s, const char* end, std::vector<VectorT<float, 3>>& target)
    {
        VectorT<float, 3>& value = target.emplace_back();
        if (!(ReadFloat(s, end, value[0]) && ReadFloat(s, end, value[1]) && ReadFloat(s, end, value[2])))
            target.pop_back();
        return NextLine(s, end);
    }

    const char* ReadTexCoord(const char* s, const char* end)
    {
        VectorT<float, 2>& value = m_Part.texCoords.emplace_back();
        if (!(ReadFloat(s, end, value[0]) && ReadFloat(s, end, value[1])))
            m_Part.texCoords.pop_back();
        return NextLine(s, end);
    }

    const char* AddEvent(PartEvent::Kind kind, const char* s, const char* end)
    {
        const std::string_view name = RestOfLine(s, end);
        m_Part.events.push_back({kind, uint32_t(m_Part.faceStarts.size()), name});
        return s;
    }

    // An index field counted back from the part's entries when negative, with its bit in `relative`.
    static int32_t Resolve(int32_t index, size_t count, uint8_t bit, uint8_t& relative)
    {
        if (index >= 0)
            return index;
        relative |= bit;
        return int32_t(int64_t(index) + int64_t(count) + 1);
    }

    // One corner in the form p, p/t, p//n or p/t/n into a corner of (0, 0, 0); "p/t" is a position
    // and a texture coordinate.
    void ReadCorner(const char*& s, const char* end, Corner& corner, uint8_t& relative) const
    {
        corner.p = Resolve(ReadIndexField(s, end), m_Part.positions.size(), kRelativePosition, relative);
        if (s == end || *s != '/')
            return;
        ++s;
        if (s != end && *s == '/')
            ++s;
        else
        {
            corner.t = Resolve(ReadIndexField(s, end), m_Part.texCoords.size(), kRelativeTexCoord, relative);
            if (s == end || *s != '/')
                return;
            ++s;
        }
        corner.n = Resolve(ReadIndexField(s, end), m_Part.normals.size(), kRelativeNormal, relative);
        // Whatever follows the normal in the corner is ignored.
        while (s != end && !IsSpace(*s))
            ++s;
    }

    // Every corner is read and kept: a malformed one fails the read.
    const char* ReadFace(const char* s, const char* end)
    {
        m_Part.faceStarts.push_back(uint32_t(m_Part.corners.size()));
        for (;;)
        {
            s = SkipBlanks(s, end);
            if (s == end || *s == '\n')
                break;
            uint8_t relative = 0;
            ReadCorner(s, end, m_Part.corners.emplace_back(), relative);
            if (relative || !m_Part.relative.empty())
            {
                if (m_Part.relative.empty())
                    m_Part.relative.reserve(m_Part.corners.capacity());
                m_Part.relative.resize(m_Part.corners.size() - 1);
                m_Part.relative.push_back(relative);
            }
        }
        return s == end ? end : s + 1;
    }

    ParsedPart& m_Part;
};

// Below this many bytes a text is parsed on the calling thread alone.
constexpr size_t kMinPartBytes = size_t(1) << 20;

// Calls work(i) for every i below count and returns when all are done: side by side, each on a
// thread of its own (the first on the calling thread), or one after the other on the calling
// thread. Work must not throw.
template <typename Work>
void ForEachPart(size_t count, bool sideBySide, Work&& work)
{
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (size_t i = 1; i < count; ++i)
    {
        try
        {
            if (sideBySide)
                threads.emplace_back(work, i);
            else
                work(i);
        }
        catch (const std::exception&)
        {
            // No thread to be had (std::system_error, or no memory for its start): this one does
            // it; the threads already started must still be joined below.
            work(i);
        }
    }
    work(0);
    for (std::thread& thread : threads)
        thread.join();
}

// The text split at line starts into at most `count` parts, parsed side by side. The first
// malformed field in file order leaves with its error.
std::vector<ParsedPart> ParseParts(const char* begin, const char* end, unsigned int count)
{
    std::vector<const char*> bounds{begin};
    for (unsigned int i = 1; i < count; ++i)
    {
        const char* at = begin + size_t(end - begin) / count * i;
        if (at <= bounds.back())
            continue;
        if (at[-1] != '\n')
            at = NextLine(at, end);
        if (at != end && at != bounds.back())
            bounds.push_back(at);
    }
    bounds.push_back(end);

    std::vector<ParsedPart> parts(bounds.size() - 1);
    if (parts.size() == 1)
    {
        PartParser(parts[0]).Parse(begin, end);
        return parts;
    }

    // The parts are counted side by side, their arrays reserved here, then parsed side by side.
    // A small text is split all the same (it reads as a large one does), but needs no threads.
    const bool sideBySide = size_t(end - begin) >= kMinPartBytes;
    std::vector<PartCounts> counts(parts.size());
    ForEachPart(parts.size(), sideBySide, [&](size_t i) { counts[i] = CountPart(bounds[i], bounds[i + 1]); });
    for (size_t i = 0; i < parts.size(); ++i)
    {
        parts[i].positions.reserve(counts[i].positions);
        parts[i].normals.reserve(counts[i].normals);
        parts[i].texCoords.reserve(counts[i].texCoords);
        parts[i].corners.reserve(counts[i].corners);
        parts[i].faceStarts.reserve(counts[i].faces);
        parts[i].events.reserve(counts[i].events);
    }
    std::vector<std::exception_ptr> errors(parts.size());
    ForEachPart(parts.size(), sideBySide, [&](size_t i) {
        try
        {
            PartParser(parts[i]).Parse(bounds[i], bounds[i + 1]);
        }
        catch (...)
        {
            errors[i] = std::current_exception();
        }
    });
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    return parts;
}

// Consecutive faces (in file order) of one part, one group and one material.
struct FaceRun
{
    uint32_t group;
    int32_t material;
    uint32_t part;
    uint32_t firstFace;
    uint32_t endFace;
};

struct ParsedGroup
{
    std::string name;
    size_t polygonCount = 0; // faces of more than four corners count their triangles
    bool named = false;      // a "g" line named it, so it exists without faces
};

// The parsed file: the vertex arrays of all parts, the materials, the groups and the runs of faces.
struct ParsedObj
{
    std::vector<VectorT<float, 3>> positions;
    std::vector<VectorT<float, 3>> normals;
    std::vector<VectorT<float, 2>> texCoords;
    std::vector<MtlMaterial> materials;
    std::vector<ParsedPart> parts;
    std::vector<FaceRun> runs;
    std::vector<ParsedGroup> groups; // [0] holds the faces before the first "g" line
};

// Moves the entries of source to the end of target.
template <typename T>
void Append(std::vector<T>& target, std::vector<T>& source)
{
    if (target.capacity() == 0)
        target.swap(source);
    else
        target.insert(target.end(), source.begin(), source.end());
    std::vector<T>().swap(source);
}

// Joins the parts in file order: counts negative indices back from the entries of all earlier
// lines, gathers the vertex arrays, and replays the "g", "usemtl" and "mtllib" lines in order,
// reading each material library when its line comes.
class PartJoiner
{
public:
    explicit PartJoiner(const std::filesystem::path& directory) : m_sDirectory(Platform::WideFromPath(directory))
    {
        m_Obj.groups.push_back({kDefaultGroupName});
        m_GroupIds.emplace(kDefaultGroupName, 0);
    }

    ParsedObj Join(std::vector<ParsedPart> parts)
    {
        m_Obj.parts = std::move(parts);
        size_t positions = 0, normals = 0, texCoords = 0;
        for (ParsedPart& part : m_Obj.parts)
        {
            CountBack(part, positions, texCoords, normals);
            positions += part.positions.size();
            normals += part.normals.size();
            texCoords += part.texCoords.size();
        }
        if (m_Obj.parts.size() > 1)
        {
            m_Obj.positions.reserve(positions);
            m_Obj.normals.reserve(normals);
            m_Obj.texCoords.reserve(texCoords);
        }
        for (uint32_t p = 0; p < m_Obj.parts.size(); ++p)
        {
            ParsedPart& part = m_Obj.parts[p];
            Append(m_Obj.positions, part.positions);
            Append(m_Obj.normals, part.normals);
            Append(m_Obj.texCoords, part.texCoords);
            uint32_t face = 0;
            for (const PartEvent& event : part.events)
            {
                AddRun(p, face, event.face);
                face = event.face;
                if (event.kind == PartEvent::kGroup)
                    SelectGroup(event.name);
                else if (event.kind == PartEvent::kMaterial)
                {
                    const auto found = m_MaterialIndex.find(std::string(event.name));
                    m_iMaterial = found == m_MaterialIndex.end() ? -1 : found->second;
                }
                else
                    ReadLibrary(event.name);
            }
            AddRun(p, face, uint32_t(part.faceStarts.size()));
            std::vector<PartEvent>().swap(part.events);
            std::vector<uint8_t>().swap(part.relative);
        }
        return std::move(m_Obj);
    }

private:
    static void CountBack(ParsedPart& part, size_t positions, size_t texCoords, size_t normals)
    {
        if (part.relative.empty() || (positions == 0 && texCoords == 0 && normals == 0))
            return;
        auto add = [](int32_t& index, size_t count) { index = int32_t(int64_t(index) + int64_t(count)); };
        for (size_t c = 0; c < part.corners.size(); ++c)
        {
            const uint8_t relative = part.relative[c];
            Corner& corner = part.corners[c];
            if (relative & kRelativePosition)
                add(corner.p, positions);
            if (relative & kRelativeTexCoord)
                add(corner.t, texCoords);
            if (relative & kRelativeNormal)
                add(corner.n, normals);
        }
    }

    void AddRun(uint32_t part, uint32_t firstFace, uint32_t endFace)
    {
        if (firstFace == endFace)
            return;
        m_Obj.runs.push_back({m_uiGroup, m_iMaterial, part, firstFace, endFace});
        const ParsedPart& parsed = m_Obj.parts[part];
        size_t polygons = 0;
        for (uint32_t f = firstFace; f < endFace; ++f)
        {
            const size_t corners = (f + 1 < parsed.faceStarts.size() ? parsed.faceStarts[f + 1] : parsed.corners.size()) -
                                   parsed.faceStarts[f];
            polygons += corners > 4 ? corners - 2 : 1;
        }
        m_Obj.groups[m_uiGroup].polygonCount += polygons;
    }

    void SelectGroup(std::string_view name)
    {
        const auto entry = m_GroupIds.emplace(std::string(name), uint32_t(m_Obj.groups.size()));
        if (entry.second)
            m_Obj.groups.push_back({entry.first->first});
        m_uiGroup = entry.first->second;
        m_Obj.groups[m_uiGroup].named = true;
    }

    void ReadLibrary(std::string_view name)
    {
        std::vector<MtlMaterial> library;
        try
        {
            library = ReadMaterialLibrary(m_sDirectory, name);
        }
        catch (const std::exception&)
        {
            // A library that cannot be read contributes no materials; the mesh is read on.
            return;
        }
        for (MtlMaterial& material : library)
        {
            m_MaterialIndex.emplace(material.name, int32_t(m_Obj.materials.size()));
            m_Obj.materials.push_back(std::move(material));
        }
    }

    std::wstring m_sDirectory;
    ParsedObj m_Obj;
    uint32_t m_uiGroup = 0;
    int32_t m_iMaterial = -1;
    std::unordered_map<std::string, uint32_t> m_GroupIds;
    // The first material of each name, as "usemtl" picks it.
    std::unordered_map<std::string, int32_t> m_MaterialIndex;
};

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

inline uint64_t MixBits(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

struct CornerHash
{
    size_t operator()(const Corner& c) const
    {
        return size_t(MixBits((uint64_t(uint32_t(c.p)) << 32 | uint32_t(c.t)) ^ MixBits(uint32_t(c.n))));
    }
};
struct PositionHash
{
    size_t operator()(int32_t p) const { return size_t(MixBits(uint32_t(p))); }
};
inline bool operator==(const Corner& a, const Corner& b) { return a.p == b.p && a.t == b.t && a.n == b.n; }

// An index for each key, with open addressing; the table stays at most half full.
template <typename Key, typename Hash>
class IndexTable
{
public:
    // The index stored for the key; a new key gets `index`, and `inserted` tells which happened.
    uint32_t FindOrInsert(const Key& key, uint32_t index, bool& inserted)
    {
        if ((m_uiCount + 1) * 2 > m_Slots.size())
            Grow();
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = Hash()(key) & mask;; i = (i + 1) & mask)
        {
            Slot& slot = m_Slots[i];
            if (slot.index == kNone)
            {
                slot = {key, index};
                ++m_uiCount;
                inserted = true;
                return index;
            }
            if (slot.key == key)
            {
                inserted = false;
                return slot.index;
            }
        }
    }

    uint32_t Find(const Key& key) const
    {
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = Hash()(key) & mask;; i = (i + 1) & mask)
            if (m_Slots[i].index == kNone || m_Slots[i].key == key)
                return m_Slots[i].index;
    }

private:
    struct Slot
    {
        Key key{};
        uint32_t index = kNone;
    };

    void Grow()
    {
        std::vector<Slot> old(std::max<size_t>(16, m_Slots.size() * 2));
        old.swap(m_Slots);
        const size_t mask = m_Slots.size() - 1;
        for (const Slot& slot : old)
        {
            if (slot.index == kNone)
                continue;
            size_t i = Hash()(slot.key) & mask;
            while (m_Slots[i].index != kNone)
                i = (i + 1) & mask;
            m_Slots[i] = slot;
        }
    }

    std::vector<Slot> m_Slots;
    size_t m_uiCount = 0;
};

// One vertex per distinct corner triple, numbered in the order of first use. The vertices made
// from one file position form a chain in that order. A chain is searched step by step while it is
// short, which stays within the few cache lines that the neighbouring faces of a mesh touch; a
// position with many vertices is found through a table of triples instead, so that no file makes
// the search quadratic.
class VertexTable
{
public:
    explicit VertexTable(size_t positionCount) : m_Chains(positionCount) {}

    uint32_t Resolve(const Corner& corner)
    {
        Chain& chain = ChainOf(corner.p);
        if (chain.length <= kShortChain)
        {
            for (uint32_t vertex = chain.first; vertex != kNone; vertex = m_Next[vertex])
                if (m_Keys[vertex].t == corner.t && m_Keys[vertex].n == corner.n)
                    return vertex;
        }
        else
        {
            const uint32_t vertex = m_Triples.Find(corner);
            if (vertex != kNone)
                return vertex;
        }
        const uint32_t vertex = uint32_t(m_Keys.size());
        m_Keys.push_back(corner);
        m_Next.push_back(kNone);
        if (chain.first == kNone)
            chain.first = vertex;
        else
            m_Next[chain.last] = vertex;
        chain.last = vertex;
        if (++chain.length > kShortChain)
        {
            // The chain has just grown long: from now on all its vertices are found by triple.
            bool inserted;
            for (uint32_t v = chain.length == kShortChain + 1 ? chain.first : vertex; v != kNone; v = m_Next[v])
                m_Triples.FindOrInsert(m_Keys[v], v, inserted);
        }
        return vertex;
    }

    size_t Count() const { return m_Keys.size(); }
    const Corner& Key(uint32_t vertex) const { return m_Keys[vertex]; }

    // The same-position links: each vertex links to the next of its chain, the last one back to
    // the first, so that every chain is a ring.
    uint32_t Link(uint32_t vertex)
    {
        const uint32_t next = m_Next[vertex];
        return next != kNone ? next : ChainOf(m_Keys[vertex].p).first;
    }

private:
    static constexpr uint32_t kShortChain = 8;

    struct Chain
    {
        uint32_t first = kNone;
        uint32_t last = kNone;
        uint32_t length = 0;
    };

    // The chain of a 1-based file position; positions outside the file have chains of their own.
    Chain& ChainOf(int32_t position)
    {
        if (position >= 1 && size_t(position) <= m_Chains.size())
            return m_Chains[size_t(position) - 1];
        bool inserted;
        const uint32_t index = m_OtherChainIds.FindOrInsert(position, uint32_t(m_OtherChains.size()), inserted);
        if (inserted)
            m_OtherChains.emplace_back();
        return m_OtherChains[index];
    }

    std::vector<Chain> m_Chains;
    std::vector<Chain> m_OtherChains;
    IndexTable<int32_t, PositionHash> m_OtherChainIds;
    IndexTable<Corner, CornerHash> m_Triples;
    std::vector<Corner> m_Keys;    // the triple of each vertex
    std::vector<uint32_t> m_Next;  // the next vertex of the same position, kNone at the chain's end
};

using PositionLink = IndexBasedHandleT<unsigned int, -1>;

template <typename T>
T ElementOr(const std::vector<T>& values, int64_t index, const T& fallback)
{
    return index >= 0 && size_t(index) < values.size() ? values[size_t(index)] : fallback;
}

// Appends the polygon of a face: its corners' vertices, or a fan of triangles around the first
// corner when it has more than four. The fan's vertices come in corner order, as they would
// triangle by triangle.
void AddPolygon(MeshGroup& group, int32_t material, const Corner* corners, size_t count, VertexTable& vertices)
{
    if (count <= 4)
    {
        int indices[4];
        for (size_t i = 0; i < count; ++i)
            indices[i] = int(vertices.Resolve(corners[i]));
        MeshFace& face = group.vFaces.emplace_back();
        face.iMaterial = material;
        face.vIndices.assign(indices, indices + count);
        return;
    }
    const int first = int(vertices.Resolve(corners[0]));
    int previous = int(vertices.Resolve(corners[1]));
    for (size_t i = 2; i < count; ++i)
    {
        const int next = int(vertices.Resolve(corners[i]));
        MeshFace& face = group.vFaces.emplace_back();
        face.iMaterial = material;
        face.vIndices = {first, previous, next};
        previous = next;
    }
}

std::unique_ptr<Mesh> BuildMesh(ParsedObj& obj)
{
    auto mesh = std::make_unique<Mesh>();

    // Groups in name order: those a "g" line named and the one of the faces before the first "g".
    std::vector<uint32_t> groupOrder;
    for (uint32_t id = 0; id < obj.groups.size(); ++id)
        if (obj.groups[id].named || obj.groups[id].polygonCount > 0)
            groupOrder.push_back(id);
    std::sort(groupOrder.begin(), groupOrder.end(),
              [&](uint32_t a, uint32_t b) { return obj.groups[a].name < obj.groups[b].name; });

    // The runs of each group, in file order.
    std::vector<uint32_t> runStarts(obj.groups.size() + 1, 0);
    for (const FaceRun& run : obj.runs)
        ++runStarts[run.group + 1];
    for (size_t g = 1; g < runStarts.size(); ++g)
        runStarts[g] += runStarts[g - 1];
    std::vector<uint32_t> runsByGroup(obj.runs.size());
    {
        std::vector<uint32_t> fill(runStarts.begin(), runStarts.end() - 1);
        for (uint32_t r = 0; r < obj.runs.size(); ++r)
            runsByGroup[fill[obj.runs[r].group]++] = r;
    }

    VertexTable vertices(obj.positions.size());
    mesh->vGroups.reserve(groupOrder.size());
    for (uint32_t id : groupOrder)
    {
        MeshGroup& group = mesh->vGroups.emplace_back();
        group.strName = std::move(obj.groups[id].name);
        group.vFaces.reserve(obj.groups[id].polygonCount);
        for (uint32_t i = runStarts[id]; i < runStarts[id + 1]; ++i)
        {
            const FaceRun& run = obj.runs[runsByGroup[i]];
            const ParsedPart& part = obj.parts[run.part];
            const size_t faceCount = part.faceStarts.size();
            for (size_t f = run.firstFace; f < run.endFace; ++f)
            {
                const Corner* const begin = part.corners.data() + part.faceStarts[f];
                const Corner* const end =
                    part.corners.data() + (f + 1 < faceCount ? part.faceStarts[f + 1] : part.corners.size());
                // The corner list ends at the first corner without a position.
                const Corner* const last = std::find_if(begin, end, [](const Corner& c) { return c.p == 0; });
                AddPolygon(group, run.material, begin, size_t(last - begin), vertices);
            }
        }
    }
    // The parsed faces are no longer needed; free them before the vertex arrays are made.
    std::vector<ParsedPart>().swap(obj.parts);

    const size_t vertexCount = vertices.Count();
    const bool hasNormals = !obj.normals.empty();
    const bool hasTexCoords = !obj.texCoords.empty();
    const VectorT<float, 3> noPosition{};
    const VectorT<float, 2> noTexCoord{};
    const VectorT<float, 3> noNormal{{1.0f, 0.0f, 0.0f}};
    mesh->vPositions.reserve(vertexCount);
    if (hasTexCoords)
        mesh->vTexCoords.reserve(vertexCount);
    if (hasNormals)
        mesh->vNormals.reserve(vertexCount);
    mesh->vPositionLinks.reserve(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const Corner& key = vertices.Key(v);
        mesh->vPositions.push_back(ElementOr(obj.positions, int64_t(key.p) - 1, noPosition));
        if (hasTexCoords)
            mesh->vTexCoords.push_back(ElementOr(obj.texCoords, int64_t(key.t) - 1, noTexCoord));
        if (hasNormals)
            mesh->vNormals.push_back(ElementOr(obj.normals, int64_t(key.n) - 1, noNormal));
        mesh->vPositionLinks.emplace_back().SetIndex(vertices.Link(v));
    }

    mesh->vMaterials.reserve(obj.materials.size());
    for (MtlMaterial& record : obj.materials)
    {
        auto material = std::make_shared<MaterialT<float>>();
        material->Name = record.name;
        material->Ambient = record.ambient;
        material->Diffuse = record.diffuse;
        material->Specular = record.specular;
        material->Emissive = record.emissive;
        material->Textures = std::move(record.textures);
        mesh->vMaterials.push_back(std::move(material));
    }
    return mesh;
}
} // namespace

std::unique_ptr<Mesh> ReadObjMeshInParts(const char* bytes, unsigned int size, const std::filesystem::path& directory,
                                         unsigned int parts)
{
    const char* const end = bytes ? bytes + size : bytes;
    ParsedObj obj = PartJoiner(directory).Join(ParseParts(bytes, end, std::max(parts, 1u)));
    return BuildMesh(obj);
}

std::unique_ptr<Mesh> ReadObjMesh(const char* bytes, unsigned int size, const std::filesystem::path& directory)
{
    const size_t threads = std::max(std::thread::hardware_concurrency(), 1u);
    const size_t parts = std::min<size_t>(threads, bytes ? size / kMinPartBytes : 0);
    return ReadObjMeshInParts(bytes, size, directory, unsigned(std::max<size_t>(parts, 1)));
}
} // namespace GFX
} // namespace Ulvo

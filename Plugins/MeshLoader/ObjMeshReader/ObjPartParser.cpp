// The threaded parse of an OBJ text: the text split at line starts into parts, which are parsed
// side by side into flat arrays of what each part's lines give.
#include "Plugins/MeshLoader/ObjMeshReader/ObjPartParser.h"

#include "Plugins/MeshLoader/ObjMeshReader/ObjText.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>
#include <thread>

namespace Ulvo
{
namespace GFX
{
namespace Obj
{
namespace
{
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
} // namespace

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
} // namespace Obj
} // namespace GFX
} // namespace Ulvo

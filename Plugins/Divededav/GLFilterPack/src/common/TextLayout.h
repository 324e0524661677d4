// How the text renderer lays a string out: lines, and the glyph indices of one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace DivededavGLFilterPack
{
namespace TextLayout
{
// Room in the glyph buffer: one line draws at most this many cells.
constexpr std::size_t MaxGlyphEntries = 1024;
// A tab advances by this many blank cells.
constexpr std::size_t TabCells = 4;

// The lines of the text. Any run of '\n' and '\r' is one break, so "\r\n" and empty lines break
// once, and leading and trailing breaks give no line.
inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    const char* const separators = "\n\r";
    std::size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos)
    {
        const std::size_t end = text.find_first_of(separators, start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    return lines;
}

// Writes the glyph indices of the line into entries (room for MaxGlyphEntries) and returns how
// many it wrote. A character's index is its code as a signed byte minus 32, so the codes 32 to
// 126 give the glyphs 0 to 94 and every other byte (control codes, the bytes of UTF-8 sequences)
// an index the shader draws nothing for; a tab writes TabCells zeros (spaces), as many as fit.
inline std::size_t FillGlyphEntries(const std::string& line, std::int32_t* entries)
{
    std::size_t count = 0;
    for (const char c : line)
    {
        if (count == MaxGlyphEntries)
            break;
        if (c == '\t')
            for (std::size_t cell = 0; cell < TabCells && count < MaxGlyphEntries; ++cell)
                entries[count++] = 0;
        else
            entries[count++] = static_cast<std::int32_t>(static_cast<signed char>(c)) - 32;
    }
    return count;
}
} // namespace TextLayout
} // namespace DivededavGLFilterPack

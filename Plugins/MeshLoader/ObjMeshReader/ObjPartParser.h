// The threaded parse of an OBJ text: the text split at line starts into parts, which are parsed
// side by side into flat arrays of what each part's lines give.
#pragma once

#include "DiveDedav/VectorT.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Ulvo
{
namespace GFX
{
namespace Obj
{
// A face corner as stored: 1-based position, texture-coordinate and normal index, 0 for absent.
struct Corner
{
    int32_t p = 0;
    int32_t t = 0;
    int32_t n = 0;
};
inline bool operator==(const Corner& a, const Corner& b) { return a.p == b.p && a.t == b.t && a.n == b.n; }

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

// Below this many bytes a text is parsed on the calling thread alone.
constexpr size_t kMinPartBytes = size_t(1) << 20;

// The text split at line starts into at most `count` parts, parsed side by side. The first
// malformed field in file order leaves with its error (std::invalid_argument or std::out_of_range).
std::vector<ParsedPart> ParseParts(const char* begin, const char* end, unsigned int count);
} // namespace Obj
} // namespace GFX
} // namespace Ulvo

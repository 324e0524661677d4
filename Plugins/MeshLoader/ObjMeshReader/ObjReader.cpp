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
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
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
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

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
    bool Float(float& value)
    {
        SkipSpace();
        const char* p = m_pPos;
        if (p != m_pEnd && *p == '+')
            ++p;
        // Only digits and a point start a number, as in stream extraction (no "inf" or "nan").
        const char* digits = (p != m_pEnd && *p == '-') ? p + 1 : p;
        if (digits == m_pEnd || !((*digits >= '0' && *digits <= '9') || *digits == '.'))
            return false;
        if (p != m_pPos && *p == '-')
            return false;
        const std::from_chars_result result = std::from_chars(p, m_pEnd, value);
        if (result.ec != std::errc())
            return false;
        m_pPos = result.ptr;
        return true;
    }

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

// A face index field, read as std::stoi reads it: optional sign, decimal digits, the rest ignored.
int32_t ParseIndex(const char* begin, const char* end)
{
    const char* p = begin;
    while (p != end && IsSpace(*p))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    if (p == end || *p < '0' || *p > '9')
        throw std::invalid_argument("stoi");
    int64_t value = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + (*p - '0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            throw std::out_of_range("stoi");
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        throw std::out_of_range("stoi");
    return int32_t(value);
}

// A negative index counts back from the entries read so far; 0 stays "absent".
int32_t ResolveIndex(int32_t index, size_t count)
{
    if (index >= 0)
        return index;
    const int64_t resolved = int64_t(index) + int64_t(count) + 1;
    return int32_t(std::max<int64_t>(resolved, std::numeric_limits<int32_t>::min()));
}

struct Corner
{
    int32_t p = 0;
    int32_t t = 0;
    int32_t n = 0;
};

struct Face
{
    Corner corners[4];
    int32_t material = -1;
};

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

// The parsed file: vertex arrays, materials and the faces of each group.
struct ParsedObj
{
    std::vector<VectorT<float, 3>> positions;
    std::vector<VectorT<float, 3>> normals;
    std::vector<VectorT<float, 2>> texCoords;
    std::vector<MtlMaterial> materials;
    std::map<std::string, std::vector<Face>> groups;
};

class ObjParser
{
public:
    explicit ObjParser(const std::filesystem::path& directory) : m_sDirectory(Platform::WideFromPath(directory))
    {
        m_Obj.positions.reserve(1000);
        m_Obj.normals.reserve(1000);
        m_Obj.texCoords.reserve(1000);
    }

    ParsedObj Parse(const char* bytes, size_t size)
    {
        ForEachLine(bytes, size, [this](const char* begin, const char* end) { ParseLine(begin, end); });
        if (!m_DefaultFaces.empty())
        {
            // Faces before the first group came first in the file; a group of the same
            // name keeps its own faces after them.
            std::vector<Face>& group = m_Obj.groups[kDefaultGroupName];
            group.insert(group.begin(), m_DefaultFaces.begin(), m_DefaultFaces.end());
        }
        return std::move(m_Obj);
    }

private:
    void ParseLine(const char* begin, const char* end)
    {
        LineReader line(begin, end);
        const std::string_view keyword = line.Word();
        if (keyword == "v")
            ReadVector3(line, m_Obj.positions);
        else if (keyword == "vn")
            ReadVector3(line, m_Obj.normals);
        else if (keyword == "vt")
        {
            VectorT<float, 2> value;
            if (line.Float(value[0]) && line.Float(value[1]))
                m_Obj.texCoords.push_back(value);
        }
        else if (keyword == "f")
            ReadFace(line);
        else if (keyword == "g")
            m_pCurrentFaces = &m_Obj.groups[std::string(line.Rest())];
        else if (keyword == "usemtl")
        {
            auto found = m_MaterialIndex.find(std::string(line.Rest()));
            m_iCurrentMaterial = found == m_MaterialIndex.end() ? -1 : found->second;
        }
        else if (keyword == "mtllib")
            ReadLibrary(line.Rest());
    }

    static void ReadVector3(LineReader& line, std::vector<VectorT<float, 3>>& target)
    {
        VectorT<float, 3> value;
        if (line.Float(value[0]) && line.Float(value[1]) && line.Float(value[2]))
            target.push_back(value);
    }

    Corner ReadCorner(std::string_view token) const
    {
        const char* begin = token.data();
        const char* end = begin + token.size();
        const char* firstSlash = std::find(begin, end, '/');
        Corner corner;
        corner.p = ResolveIndex(ParseIndex(begin, firstSlash), m_Obj.positions.size());
        if (firstSlash == end)
            return corner;
        const char* secondSlash = std::find(firstSlash + 1, end, '/');
        // "p/t" is a position and a texture coordinate; "p//n" has no texture coordinate.
        if (secondSlash == end || secondSlash != firstSlash + 1)
            corner.t = ResolveIndex(ParseIndex(firstSlash + 1, secondSlash), m_Obj.texCoords.size());
        if (secondSlash != end)
            corner.n = ResolveIndex(ParseIndex(secondSlash + 1, end), m_Obj.normals.size());
        return corner;
    }

    void ReadFace(LineReader& line)
    {
        m_Corners.clear();
        for (std::string_view token = line.Word(); !token.empty(); token = line.Word())
            m_Corners.push_back(ReadCorner(token));
        // The corner list ends at the first corner without a position.
        auto absent = std::find_if(m_Corners.begin(), m_Corners.end(), [](const Corner& c) { return c.p == 0; });
        m_Corners.erase(absent, m_Corners.end());

        std::vector<Face>& faces = m_pCurrentFaces ? *m_pCurrentFaces : m_DefaultFaces;
        Face face;
        face.material = m_iCurrentMaterial;
        if (m_Corners.size() <= 4)
        {
            std::copy(m_Corners.begin(), m_Corners.end(), face.corners);
            faces.push_back(face);
            return;
        }
        // A polygon of more than four corners becomes a fan of triangles around its first corner.
        for (size_t i = 1; i + 1 < m_Corners.size(); ++i)
        {
            face.corners[0] = m_Corners[0];
            face.corners[1] = m_Corners[i];
            face.corners[2] = m_Corners[i + 1];
            faces.push_back(face);
        }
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
    std::vector<Face> m_DefaultFaces;
    std::vector<Face>* m_pCurrentFaces = nullptr;
    int32_t m_iCurrentMaterial = -1;
    // The first material of each name, as "usemtl" picks it.
    std::unordered_map<std::string, int32_t> m_MaterialIndex;
    std::vector<Corner> m_Corners;
};

// Vertex index by stored corner triple, with open addressing (the build is linear in the corners).
class CornerTable
{
public:
    CornerTable() : m_Slots(1024) {}

    // The vertex of the triple, or -1 after storing the given new index for it.
    int32_t FindOrInsert(const Corner& c, int32_t newIndex)
    {
        if ((m_uiCount + 1) * 2 > m_Slots.size())
            Grow();
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = Hash(c) & mask;; i = (i + 1) & mask)
        {
            Slot& slot = m_Slots[i];
            if (slot.vertex < 0)
            {
                slot.corner = c;
                slot.vertex = newIndex;
                ++m_uiCount;
                return -1;
            }
            if (slot.corner.p == c.p && slot.corner.t == c.t && slot.corner.n == c.n)
                return slot.vertex;
        }
    }

private:
    struct Slot
    {
        Corner corner;
        int32_t vertex = -1;
    };

    static size_t Hash(const Corner& c)
    {
        uint64_t h = uint64_t(uint32_t(c.p)) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(uint32_t(c.t)) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
        h ^= uint64_t(uint32_t(c.n)) * 0x165667B19E3779F9ull + (h >> 31);
        return size_t(h ^ (h >> 32));
    }

    void Grow()
    {
        std::vector<Slot> old(m_Slots.size() * 2);
        old.swap(m_Slots);
        const size_t mask = m_Slots.size() - 1;
        for (const Slot& slot : old)
        {
            if (slot.vertex < 0)
                continue;
            size_t i = Hash(slot.corner) & mask;
            while (m_Slots[i].vertex >= 0)
                i = (i + 1) & mask;
            m_Slots[i] = slot;
        }
    }

    std::vector<Slot> m_Slots;
    size_t m_uiCount = 0;
};

using PositionLink = IndexBasedHandleT<unsigned int, -1>;

PositionLink MakeLink(unsigned int vertex)
{
    PositionLink link;
    link.SetIndex(vertex);
    return link;
}

// The chain of vertices made from each file position: first and last vertex so far.
class PositionChains
{
public:
    explicit PositionChains(size_t positionCount) : m_InRange(positionCount) {}

    // Links the previous last vertex of the position to the new one.
    void Add(int64_t position, unsigned int vertex, std::vector<PositionLink>& links)
    {
        Chain& chain = position >= 0 && size_t(position) < m_InRange.size() ? m_InRange[size_t(position)]
                                                                            : m_OutOfRange[position];
        if (chain.first < 0)
            chain.first = vertex;
        else
            links[size_t(chain.last)] = MakeLink(vertex);
        chain.last = vertex;
    }

    // Closes every chain into a ring; a vertex alone in its chain links to itself.
    void Close(std::vector<PositionLink>& links) const
    {
        for (const Chain& chain : m_InRange)
            if (chain.first >= 0)
                links[size_t(chain.last)] = MakeLink(unsigned(chain.first));
        for (const auto& entry : m_OutOfRange)
            links[size_t(entry.second.last)] = MakeLink(unsigned(entry.second.first));
    }

private:
    struct Chain
    {
        int64_t first = -1;
        int64_t last = -1;
    };
    std::vector<Chain> m_InRange;
    std::unordered_map<int64_t, Chain> m_OutOfRange;
};

template <typename T>
T ElementOr(const std::vector<T>& values, int64_t index, const T& fallback)
{
    return index >= 0 && size_t(index) < values.size() ? values[size_t(index)] : fallback;
}

std::unique_ptr<Mesh> BuildMesh(ParsedObj& obj)
{
    auto mesh = std::make_unique<Mesh>();
    const bool hasNormals = !obj.normals.empty();
    const bool hasTexCoords = !obj.texCoords.empty();
    const VectorT<float, 3> noPosition{};
    const VectorT<float, 2> noTexCoord{};
    const VectorT<float, 3> noNormal{{1.0f, 0.0f, 0.0f}};

    size_t faceCount = 0;
    for (const auto& group : obj.groups)
        faceCount += group.second.size();
    mesh->vPositions.reserve(std::min(faceCount * 4, obj.positions.size() + faceCount / 2));

    CornerTable corners;
    PositionChains chains(obj.positions.size());
    mesh->vGroups.reserve(obj.groups.size());
    for (auto& group : obj.groups)
    {
        mesh->vGroups.emplace_back();
        MeshGroup& meshGroup = mesh->vGroups.back();
        meshGroup.strName = group.first;
        meshGroup.vFaces.reserve(group.second.size());
        for (const Face& face : group.second)
        {
            MeshFace meshFace;
            meshFace.iMaterial = face.material;
            int count = 0;
            while (count < 4 && face.corners[count].p != 0)
                ++count;
            meshFace.vIndices.reserve(size_t(count));
            for (int i = 0; i < count; ++i)
            {
                const Corner& corner = face.corners[i];
                const int64_t p = int64_t(corner.p) - 1;
                const int32_t newIndex = int32_t(mesh->vPositions.size());
                int32_t vertex = corners.FindOrInsert(corner, newIndex);
                if (vertex < 0)
                {
                    vertex = newIndex;
                    mesh->vPositions.push_back(ElementOr(obj.positions, p, noPosition));
                    if (hasTexCoords)
                        mesh->vTexCoords.push_back(ElementOr(obj.texCoords, int64_t(corner.t) - 1, noTexCoord));
                    if (hasNormals)
                        mesh->vNormals.push_back(ElementOr(obj.normals, int64_t(corner.n) - 1, noNormal));
                    mesh->vPositionLinks.emplace_back();
                    chains.Add(p, unsigned(vertex), mesh->vPositionLinks);
                }
                meshFace.vIndices.push_back(vertex);
            }
            meshGroup.vFaces.push_back(std::move(meshFace));
        }
        // The parsed faces are no longer needed; free them while the mesh grows.
        std::vector<Face>().swap(group.second);
    }
    chains.Close(mesh->vPositionLinks);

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

std::unique_ptr<Mesh> ReadObjMesh(const char* bytes, unsigned int size, const std::filesystem::path& directory)
{
    ObjParser parser(directory);
    ParsedObj obj = parser.Parse(bytes, bytes ? size : 0);
    return BuildMesh(obj);
}
} // namespace GFX
} // namespace Ulvo

// The join of an OBJ text's parsed parts in file order into one parsed file, with the materials of
// the libraries that its "mtllib" lines name.
#include "Plugins/MeshLoader/ObjMeshReader/ObjPartJoiner.h"

#include "Platform/Utf8.h"

#include <exception>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Ulvo
{
namespace GFX
{
namespace Obj
{
namespace
{
// Turns the separately parsed parts into one file whose faces are grouped into runs of equal group
// and material. Negative indices are rebased first, while each part still knows how many entries
// it has; then the parts' vertex arrays are gathered and their events replayed in file order. The
// selected group and material carry over from one part to the next, so a split does not change
// what a face belongs to. A joiner serves one join, since the result is moved out of it.
const char* const kDefaultGroupName = "__UlvoDefaultGroup__";

// Moves the entries of source to the end of target.
template <typename T>
void Append(std::vector<T>& target, std::vector<T>& source)
{
    // With a single part nothing was reserved, so its array is taken over whole instead of being
    // copied.
    if (target.capacity() == 0)
        target.swap(source);
    else
        target.insert(target.end(), source.begin(), source.end());
    // Swapping with a temporary releases the memory at once, where clear() would keep the
    // capacity.
    std::vector<T>().swap(source);
}

// A join in progress: the parsed file so far, and the group and material that the lines replayed so
// far have selected.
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
            // Comes before this part's own sizes are added, as the parser has already counted
            // those in. With 100 positions in earlier parts and 8 here, "-1" was parsed as 8 and
            // becomes 108.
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
                // The faces before the event still belong to the old selection, so their run is
                // closed before the event changes it. Events at faces 0 and 3 of five faces give
                // the runs 0 to 3 and 3 to 5, end excluded.
                AddRun(p, face, event.face);
                face = event.face;
                if (event.kind == PartEvent::kGroup)
                    SelectGroup(event.name);
                else if (event.kind == PartEvent::kMaterial)
                {
                    const auto found = m_MaterialIndex.find(std::string(event.name));
                    // A name that no library read so far has defined selects no material, not the
                    // previous one.
                    m_iMaterial = found == m_MaterialIndex.end() ? -1 : found->second;
                }
                else
                    ReadLibrary(event.name);
            }
            AddRun(p, face, uint32_t(part.faceStarts.size()));
            // The corners and face starts stay in the part, because the runs refer to them by part
            // and face number.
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
        // The result may still be 0 or less when an index reaches back past the first entry of the
        // file.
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
            // A hexagon counts as 4 triangles; a face of up to four corners counts as one.
            polygons += corners > 4 ? corners - 2 : 1;
        }
        m_Obj.groups[m_uiGroup].polygonCount += polygons;
    }

    void SelectGroup(std::string_view name)
    {
        // The id is the group's place in the list. A name seen before keeps its id, so its later
        // faces join the same group.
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
            // The index is taken before the material is appended. A repeated name keeps its first
            // index, though its material is still stored.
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
} // namespace

ParsedObj JoinParts(std::vector<ParsedPart> parts, const std::filesystem::path& directory)
{
    return PartJoiner(directory).Join(std::move(parts));
}
} // namespace Obj
} // namespace GFX
} // namespace Ulvo

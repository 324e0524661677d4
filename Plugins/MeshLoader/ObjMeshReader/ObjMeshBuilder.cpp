// The mesh of a parsed OBJ file, with one vertex per distinct corner triple.
#include "Plugins/MeshLoader/ObjMeshReader/ObjMeshBuilder.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace GFX
{
namespace Obj
{
namespace
{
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
    std::vector<Corner> m_Keys; // the triple of each vertex
    std::vector<uint32_t> m_Next; // the next vertex of the same position, kNone at the chain's end
};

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
} // namespace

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
} // namespace Obj
} // namespace GFX
} // namespace Ulvo

// "Mesh.Combine": one mesh made of two, the second's vertices, materials and groups after the first's.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Combines whenever a port of it is flagged valid and flags its output in that run only; it hands
// on nothing before its first combination. Neither input is changed.
class FilterMeshCombine : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterMeshCombine(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMeshCombine() override {}

    void CreatePorts() override
    {
        AddPort(hInMesh0, std::make_unique<Ulvo::GFX::MeshPort>(PortSettings(Receiving, "Mesh 0")));
        AddPort(hInMesh1, std::make_unique<Ulvo::GFX::MeshPort>(PortSettings(Receiving, "Mesh 1")));
        AddPort(hOutMesh, std::make_unique<Ulvo::GFX::MeshPort>(PortSettings(Source, "Mesh Combined")));
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hInMesh0", hInMesh0);
        serializer.Serialize("hInMesh1", hInMesh1);
        serializer.Serialize("hOutMesh", hOutMesh);
    }

    void Execute(ScopeExecuter&) override
    {
        if (!HaveData(hInMesh0, hInMesh1))
            return;
        const bool bChanged = HasChangedPorts();
        if (bChanged)
            m_pCombined = Combine(*hInMesh0->GetData(), *hInMesh1->GetData());
        hOutMesh->SetData(m_pCombined.get(), bChanged);
    }

    // A copy of A followed by B: B's positions, normals, texture coordinates and links after A's
    // (links and face corners moved up by A's vertex count), its material pointers after A's
    // (shared, face materials moved up by A's material count), its groups appended as they are.
    // Each per-vertex list stays empty or as long as the positions: where only one mesh has
    // normals or texture coordinates, the other's vertices get zeros, and missing links are
    // -1. Whatever stands for "none" or lies outside its own mesh (-1 links, corners and
    // materials, other out-of-range values) becomes -1, so it never names a vertex or material
    // of the other mesh.
    static std::unique_ptr<Ulvo::GFX::Mesh> Combine(const Ulvo::GFX::Mesh& A, const Ulvo::GFX::Mesh& B)
    {
        const std::size_t nA = A.vPositions.size();
        const std::size_t nB = B.vPositions.size();
        auto R = std::make_unique<Ulvo::GFX::Mesh>(A);
        R->vPositions.insert(R->vPositions.end(), B.vPositions.begin(), B.vPositions.end());
        AppendPerVertex(R->vNormals, nA, B.vNormals, nB);
        R->vMaterials.insert(R->vMaterials.end(), B.vMaterials.begin(), B.vMaterials.end());
        AppendPerVertex(R->vTexCoords, nA, B.vTexCoords, nB);

        if (!A.vPositionLinks.empty() || !B.vPositionLinks.empty())
        {
            for (Link& link : R->vPositionLinks)
                link = MovedLink(link, 0, nA);
            R->vPositionLinks.resize(nA, NoLink());
            for (std::size_t i = 0; i < nB; ++i)
                R->vPositionLinks.push_back(i < B.vPositionLinks.size() ? MovedLink(B.vPositionLinks[i], nA, nB)
                                                                        : NoLink());
        }

        const std::size_t mA = A.vMaterials.size();
        R->vGroups.reserve(A.vGroups.size() + B.vGroups.size());
        for (const Ulvo::GFX::MeshGroup& group : B.vGroups)
        {
            R->vGroups.push_back(group);
            for (Ulvo::GFX::MeshFace& face : R->vGroups.back().vFaces)
            {
                face.iMaterial = MovedMaterial(face.iMaterial, mA);
                for (int& index : face.vIndices)
                    index = MovedIndex(index, nA, nB);
            }
        }
        return R;
    }

private:
    using Link = Ulvo::IndexBasedHandleT<unsigned int, -1>;

    // The first mesh's list brought to its vertex count (zeros for missing entries), then the
    // second's likewise; both empty stays empty.
    template <typename V>
    static void AppendPerVertex(std::vector<V>& combined, std::size_t nA, const std::vector<V>& b, std::size_t nB)
    {
        if (combined.empty() && b.empty())
            return;
        combined.resize(nA);
        combined.insert(combined.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(nB, b.size())));
        combined.resize(nA + nB);
    }

    static Link NoLink() { return Link(); }

    // A link of a mesh of count vertices, moved up by offset; -1 or a link outside the mesh
    // (or one the moved value cannot hold) becomes -1.
    static Link MovedLink(const Link& link, std::size_t offset, std::size_t count)
    {
        const std::size_t index = link.GetIndex();
        Link moved;
        if (index < count && offset + index < Link::ms_EmptyIndex)
            moved.SetIndex(static_cast<unsigned int>(offset + index));
        return moved;
    }

    static int MovedIndex(int index, std::size_t offset, std::size_t count)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= count || offset + index > std::size_t(INT_MAX))
            return -1;
        return static_cast<int>(offset + index);
    }

    // A face material moved up by the first mesh's material count; -1 (none) and other negative
    // values stay -1. An index beyond the second mesh's list stays beyond the combined one.
    static int MovedMaterial(int material, std::size_t offset)
    {
        if (material < 0 || offset + material > std::size_t(INT_MAX))
            return -1;
        return static_cast<int>(offset + material);
    }

    PortHandle<Ulvo::GFX::MeshPort> hOutMesh;
    PortHandle<Ulvo::GFX::MeshPort> hInMesh0;
    PortHandle<Ulvo::GFX::MeshPort> hInMesh1;
    std::unique_ptr<Ulvo::GFX::Mesh> m_pCombined;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Mesh.Combine", "src\\FilterMeshCombine",
                                             "Combine 2 meshes to a new one. This combines them statically",
                                             "Mesh;Transform;", MakeFilterFactory<FilterMeshCombine>()));
} // namespace
} // namespace DivededavSceneFilterPack

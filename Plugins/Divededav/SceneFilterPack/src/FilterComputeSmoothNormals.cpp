// "Mesh.ComputeSmoothNormals": one smooth normal per vertex of a mesh, shared by the vertices
// made from one file position.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "MeshVectorMath.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Computes when its input arrives flagged valid and flags its output in that run only. The mesh
// is not trusted: faces with a corner outside the vertices are skipped and a link outside them
// ends a vertex's path, so a faulty mesh never makes it read out of range or walk forever.
class FilterComputeSmoothNormals : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterComputeSmoothNormals(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterComputeSmoothNormals() override {}

    void CreatePorts() override
    {
        AddPort(In0, std::make_unique<Ulvo::GFX::MeshPort>(PortSettings(Receiving, "Mesh")));
        AddPort(Out0, std::make_unique<Ulvo::VecOfVec3fPort>(PortSettings(Source, "SmoothNormals")));
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("In0", In0);
        serializer.Serialize("Out0", Out0);
    }

    // A result that is not finite (a mesh with infinite or NaN positions, or areas beyond the
    // float range) is not handed on: the previous normals stay, unflagged.
    void Execute(ScopeExecuter&) override
    {
        if (!HaveData(In0))
            return;
        bool bComputed = false;
        if (In0->IsValid())
        {
            std::vector<Ulvo::Vector3f> normals = ComputeNormals(*In0->GetData());
            if (AllFinite(normals))
            {
                m_vNormals.swap(normals);
                bComputed = true;
            }
        }
        Out0->SetData(&m_vNormals, bComputed);
    }

    // Every face adds its unnormalised cross product (so its weight is its area) to the
    // accumulators of its corners, a quad as the triangles 0-1-2 and 0-2-3; faces of other sizes
    // add nothing. Each vertex then receives the sum of the accumulators of every vertex whose link
    // path reaches it (its own included, each once), and the sums are normalised. On a ring of
    // links (the vertices of one file position) every member receives the ring's sum, added up in
    // ascending vertex order; a vertex without link keeps its own accumulator. Linear in the size
    // of the mesh, whatever its links are.
    static std::vector<Ulvo::Vector3f> ComputeNormals(const Ulvo::GFX::Mesh& mesh)
    {
        std::vector<Ulvo::Vector3f> sums = Accumulate(mesh);
        if (!NormalsAroundRings(mesh, sums))
        {
            ShareAlongLinks(mesh, sums);
            for (Ulvo::Vector3f& sum : sums)
                sum = NormalizedOrZero(sum);
        }
        return sums;
    }

private:
    using Vec3 = Ulvo::Vector3f;

    static Vec3 Cross(const Vec3& a, const Vec3& b)
    {
        Vec3 c;
        c[0] = a[1] * b[2] - a[2] * b[1];
        c[1] = a[2] * b[0] - a[0] * b[2];
        c[2] = a[0] * b[1] - a[1] * b[0];
        return c;
    }
    static Vec3 Minus(const Vec3& a, const Vec3& b)
    {
        Vec3 c;
        for (int i = 0; i < 3; ++i)
            c[i] = a[i] - b[i];
        return c;
    }
    static void Add(Vec3& target, const Vec3& v)
    {
        for (int i = 0; i < 3; ++i)
            target[i] += v[i];
    }

    static std::vector<Vec3> Accumulate(const Ulvo::GFX::Mesh& mesh)
    {
        const std::vector<Vec3>& P = mesh.vPositions;
        const std::size_t n = P.size();
        std::vector<Vec3> accumulators(n);
        for (const Ulvo::GFX::MeshGroup& group : mesh.vGroups)
            for (const Ulvo::GFX::MeshFace& face : group.vFaces)
            {
                const std::vector<int>& c = face.vIndices;
                if (c.size() != 3 && c.size() != 4)
                    continue;
                bool inside = true;
                for (int index : c)
                    inside = inside && index >= 0 && static_cast<std::size_t>(index) < n;
                if (!inside)
                    continue;
                const Vec3 f1 = Cross(Minus(P[c[1]], P[c[0]]), Minus(P[c[2]], P[c[0]]));
                Add(accumulators[c[0]], f1);
                Add(accumulators[c[1]], f1);
                Add(accumulators[c[2]], f1);
                if (c.size() == 4)
                {
                    const Vec3 f2 = Cross(Minus(P[c[2]], P[c[0]]), Minus(P[c[3]], P[c[0]]));
                    Add(accumulators[c[0]], f2);
                    Add(accumulators[c[2]], f2);
                    Add(accumulators[c[3]], f2);
                }
            }
        return accumulators;
    }

    // The usual case: every vertex lies on a ring of links (a vertex without link, that no other
    // vertex links to, is a ring of one). Each ring is labelled by walking it once from its lowest
    // vertex; its sum is added up in ascending vertex order, which is what a walk around the ring
    // from each of its vertices adds to each, in the same order; it is normalised once and given
    // to every member. Answers false, leaving the accumulators as they are, when some link path
    // is not a ring.
    static bool NormalsAroundRings(const Ulvo::GFX::Mesh& mesh, std::vector<Vec3>& accumulators)
    {
        constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();
        const std::size_t n = accumulators.size();
        if (n >= None)
            return false;
        const std::size_t links = std::min(n, mesh.vPositionLinks.size());
        auto next = [&](std::size_t j) -> std::uint32_t {
            const std::size_t link = j < links ? mesh.vPositionLinks[j].GetIndex() : None;
            return link < n ? static_cast<std::uint32_t>(link) : None;
        };

        std::vector<std::uint32_t> ringOf(n, None);
        std::uint32_t rings = 0;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            if (ringOf[i] != None)
                continue;
            std::uint32_t j = i;
            std::size_t length = 0;
            do
            {
                ringOf[j] = rings;
                ++length;
                j = next(j);
            } while (j != i && j != None && ringOf[j] == None);
            if (j != i && !(j == None && length == 1))
                return false;
            ++rings;
        }

        std::vector<Vec3> normals(rings);
        for (std::size_t i = 0; i < n; ++i)
            Add(normals[ringOf[i]], accumulators[i]);
        for (Vec3& normal : normals)
            normal = NormalizedOrZero(normal);
        for (std::size_t i = 0; i < n; ++i)
            accumulators[i] = normals[ringOf[i]];
        return true;
    }

    // Any links: they form a graph in which every vertex has at most one successor: rings, and trees
    // of paths that end at a vertex without link or run into a ring. A vertex on a ring is
    // reached from every vertex of the ring and of the trees that run into it; a vertex on a
    // tree from the vertices above it. So: tree sums first, leaves upwards, then one sum per
    // ring over its members in ascending order, which for a ring without trees (every well-formed
    // mesh) adds exactly what a walk around the ring from each vertex would add, in the same order.
    static void ShareAlongLinks(const Ulvo::GFX::Mesh& mesh, std::vector<Vec3>& sums)
    {
        constexpr std::size_t None = std::numeric_limits<std::size_t>::max();
        const std::size_t n = sums.size();
        std::vector<std::size_t> next(n, None);
        const std::size_t links = std::min(n, mesh.vPositionLinks.size());
        for (std::size_t i = 0; i < links; ++i)
        {
            const std::size_t link = mesh.vPositionLinks[i].GetIndex();
            if (link < n)
                next[i] = link;
        }

        // The rings: follow each unseen path until it ends or meets a vertex seen before; meeting
        // one of its own vertices closes a new ring.
        enum : std::uint8_t
        {
            Unseen,
            OnPath,
            Done
        };
        std::vector<std::uint8_t> state(n, Unseen);
        std::vector<std::size_t> ringOf(n, None);
        std::size_t rings = 0;
        for (std::size_t start = 0; start < n; ++start)
        {
            std::size_t j = start;
            while (j != None && state[j] == Unseen)
            {
                state[j] = OnPath;
                j = next[j];
            }
            if (j != None && state[j] == OnPath)
            {
                std::size_t k = j;
                do
                {
                    ringOf[k] = rings;
                    k = next[k];
                } while (k != j);
                ++rings;
            }
            for (j = start; j != None && state[j] == OnPath; j = next[j])
                state[j] = Done;
        }

        // Tree sums, leaves first: a vertex is final once all vertices linking to it are.
        std::vector<std::size_t> waiting(n, 0);
        for (std::size_t i = 0; i < n; ++i)
            if (ringOf[i] == None && next[i] != None)
                ++waiting[next[i]];
        std::vector<std::size_t> ready;
        for (std::size_t i = 0; i < n; ++i)
            if (ringOf[i] == None && waiting[i] == 0)
                ready.push_back(i);
        while (!ready.empty())
        {
            const std::size_t i = ready.back();
            ready.pop_back();
            const std::size_t parent = next[i];
            if (parent == None)
                continue;
            Add(sums[parent], sums[i]);
            if (ringOf[parent] == None && --waiting[parent] == 0)
                ready.push_back(parent);
        }

        if (rings == 0)
            return;
        std::vector<Vec3> ringSums(rings);
        for (std::size_t i = 0; i < n; ++i)
            if (ringOf[i] != None)
                Add(ringSums[ringOf[i]], sums[i]);
        for (std::size_t i = 0; i < n; ++i)
            if (ringOf[i] != None)
                sums[i] = ringSums[ringOf[i]];
    }

    PortHandle<Ulvo::GFX::MeshPort> In0;
    PortHandle<Ulvo::VecOfVec3fPort> Out0;
    std::vector<Ulvo::Vector3f> m_vNormals;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Mesh.ComputeSmoothNormals", "src\\FilterComputeSmoothNormals",
                                             "For computing smooth normals given a mesh", "Mesh;Normals;",
                                             MakeFilterFactory<FilterComputeSmoothNormals>()));
} // namespace
} // namespace DivededavSceneFilterPack

// Faulty meshes through "Mesh.ComputeSmoothNormals" and "Mesh.Combine": links that never lead back,
// links and face corners outside the vertices, lists of the wrong length. Each run finishes with
// the result worked out by hand. This program is built twice, the second time with the address
// and undefined-behaviour sanitizers against the plug-in built likewise, so that any access out of
// range fails it.
#include "Plugins/Divededav/SceneFilterPack/tests/support/MeshFilterTestSupport.h"

#include <climits>

namespace
{
using namespace SceneFilterPackTest;
using Ulvo::Vector3f;

// clang-format off
constexpr float R2 = 0.70710678f;  // 1 / sqrt 2
// clang-format on
constexpr float R10 = 0.31622777f; // 1 / sqrt 10

// Triangle 0, 1, 2 in z = 0 (cross product (0, 0, 1)) and triangle 3, 4, 5 in x = 0 ((1, 0, 0)),
// with faces that name corners outside the six vertices (all skipped) and the given links.
Mesh SixVertices(std::initializer_list<long long> links)
{
    return MeshBuilder()
        // clang-format off
        .Position({0, 0, 0}).Position({1, 0, 0}).Position({0, 1, 0})
        .Position({0, 0, 0}).Position({0, 1, 0}).Position({0, 0, 1})
        // clang-format on
        .Links(links)
        .Triangle(-1, 0, 1, 2)
        .Triangle(-1, 3, 4, 5)
        .Triangle(-1, -1, 0, 1)
        .Triangle(-1, 0, 1, 6)
        .Quad(-1, 2, 1, 0, -1)
        .Triangle(-1, INT_MIN, 4, 5)
        .Quad(-1, 3, 4, 5, INT_MAX)
        .Face(-1, {})
        .Build();
}

class HostileMesh : public MeshFilterTest
{
};

TEST_F(HostileMesh, SmoothNormalsFinishWithEveryLinkAndFaceOutOfPlace)
{
    const Vector3f z = V3(0, 0, 1), x = V3(1, 0, 0), xz = V3(R2, 0, R2);
    const struct
    {
        const char* name;
        Mesh mesh;
        std::vector<Vector3f> normals;
    } cases[] = {
        // 0 links to 3, which links to itself: a path from 0 never comes back. 1 and 2 link out
        // of range, 4 to -1, 5 has no link at all.
        {"self-linked-neighbour", SixVertices({3, 1000000, 6, 3, -1}), {z, z, z, xz, x, x}},
        // 0 -> 3 -> 1 <-> 2: 0 keeps its own, 3 gets 0's and its own, the ring 1, 2 everything.
        // clang-format off
        {"path-into-a-ring", SixVertices({3, 2, 1, 1, -1, -1}),
         {z, V3(R10, 0, 3 * R10), V3(R10, 0, 3 * R10), xz, x, x}},
        // clang-format on
        // 0 -> 3 -> none: a path, not a ring; 3 gets 0's and its own.
        {"path-to-an-end", SixVertices({3, 1, 2, -1, 4, 5}), {z, z, z, xz, x, x}},
        {"links-at-and-beyond-the-count", SixVertices({6, 7, 0xFFFFFFFE, 0x7FFFFFFF, 6, 5}), {z, z, z, x, x, x}},
        {"no-links", SixVertices({}), {z, z, z, x, x, x}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        Staged staged = Stage("Mesh.ComputeSmoothNormals", {each.mesh});
        SourcesFlagNew(staged, true);
        Run();
        ASSERT_TRUE(LastFlagged(staged));
        ExpectSameVectors(each.normals, staged.normalsProbe->m_vSeen.back().m_Value, "normal");
    }
}

TEST_F(HostileMesh, CombineKeepsWhatNamesNothingFromNamingTheOtherMesh)
{
    const auto m0 = std::make_shared<Ulvo::GFX::MaterialT<float>>();
    // Two vertices with three normals, a link out of range, no texture coordinates.
    const Mesh a = MeshBuilder()
                       // clang-format off
                       .Position({0, 0, 0}).Position({1, 0, 0})
                       .Normal({0, 0, 1}).Normal({0, 1, 0}).Normal({1, 0, 0})
                       .Links({2, 0})
                       .Material(m0)
                       .Group("a").Triangle(0, 0, 1, 1)
                       .Build();
    // Two vertices with one normal and three links; corners -1 and 2 (out of range), materials
    // -3 (none) and 7 (beyond its list), a link of a million, a link of -1.
    const Mesh b = MeshBuilder()
                       .Position({5, 0, 0}).Position({6, 0, 0})
                       .Normal({0, 0, -1})
                       .Links({1000000, -1, 1})
                       .Group("b").Triangle(-3, -1, 0, 1).Triangle(7, 0, 1, 2).Triangle(-1, 1, 0, INT_MAX)
                       .Build();
    const Mesh expected = MeshBuilder()
                              .Position({0, 0, 0}).Position({1, 0, 0}).Position({5, 0, 0}).Position({6, 0, 0})
                              .Normal({0, 0, 1}).Normal({0, 1, 0}).Normal({0, 0, -1}).Normal({0, 0, 0})
                              .Links({-1, 0, -1, -1})
                              .Material(m0)
                              .Group("a").Triangle(0, 0, 1, 1)
                              .Group("b").Triangle(-1, -1, 2, 3).Triangle(8, 2, 3, -1).Triangle(-1, 3, 2, -1)
                              .Build();
    // clang-format on

    Staged staged = Stage("Mesh.Combine", {a, b});
    SourcesFlagNew(staged, true);
    Run();
    ASSERT_TRUE(LastFlagged(staged));
    ExpectSameMesh(expected, staged.meshProbe->m_vSeen.back().m_Value);

    // The combination of faulty meshes goes on through the smooth normals without harm.
    std::shared_ptr<Filter> normals = Add("Mesh.ComputeSmoothNormals");
    Connect(*staged.filter, "Mesh Combined", *normals, "Mesh");
    auto probe = ProbeOn<NormalsProbe>(*normals, "SmoothNormals", "VecOfVec3f");
    Run();
    ASSERT_EQ(1u, probe->m_vSeen.size());
    ExpectSameVectors(std::vector<Vector3f>(4, V3(0, 0, 0)), probe->m_vSeen[0].m_Value, "normal");
}
} // namespace

// "Mesh.ComputeSmoothNormals", "Mesh.Combine", "Mesh.ScaleToUnitCube" and "Mesh.ApplyTransform":
// small meshes with results worked out by hand, when each recomputes and flags, failures and
// inputs without data, the panes, the blueprint round trip, and the smooth normals against the
// plain walk around every link ring.
#include "Plugins/Divededav/SceneFilterPack/tests/support/MeshFilterTestSupport.h"
#include "support/ErrorText.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
using namespace SceneFilterPackTest;
using Ulvo::Vector3f;
using UlvoTest::Vec3;

// Either component of the unit normal halfway between two perpendicular axes: (0, -1, 1) has
// length sqrt 2 and becomes (0, -HalfRoot2, HalfRoot2).
constexpr float HalfRoot2 = 0.70710678f; // 1 / sqrt 2
// Needed where both triangles of the bent quad meet: (0, -1, 1) + (-1, 0, 1) = (-1, -1, 2), whose
// length is sqrt 6, so the normal is (-R6, -R6, 2 * R6).
constexpr float R6 = 0.40824829f; // 1 / sqrt 6

// The triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) with an unused vertex 3.
Mesh Triangle(bool reversed)
{
    MeshBuilder builder;
    // No face uses vertex 3, so its smooth normal is expected to be (0, 0, 0). It still counts for
    // the bounding box, which then spans 0 to 5 on each axis; the scale test relies on that.
    builder.Position({0, 0, 0}).Position({1, 0, 0}).Position({0, 1, 0}).Position({5, 5, 5});
    // The first argument is the face's material index, -1 for none. The order 0, 2, 1 turns the
    // cross product from (0, 0, 1) to (0, 0, -1).
    return (reversed ? builder.Triangle(-1, 0, 2, 1) : builder.Triangle(-1, 0, 1, 2)).Build();
}

// Triangle 0, 1, 2 in z = 0 (cross product (0, 0, 1)) and triangle 3, 4, 5 in x = 0 ((1, 0, 0));
// vertices 0 and 3 lie at one position, as do 2 and 4. With links, 0 and 3 are one position's ring
// (a texture seam) and every other vertex is a ring of its own; 2 and 4 are not linked.
Mesh Seam(bool linked)
{
    MeshBuilder builder;
    builder.Position({0, 0, 0}).Position({1, 0, 0}).Position({0, 1, 0});
    builder.Position({0, 0, 0}).Position({0, 1, 0}).Position({0, 0, 1});
    // A link names the next vertex of the ring: 0 leads to 3 and 3 back to 0, while 1, 2, 4 and 5
    // name themselves. With the links, vertices 0 and 3 share (0, 0, 1) + (1, 0, 0). Vertices 2
    // and 4 keep different normals although they lie at one position, so it is the links and not
    // equal coordinates that join normals.
    if (linked)
        builder.Links({3, 1, 2, 0, 4, 5});
    return builder.Triangle(-1, 0, 1, 2).Triangle(-1, 3, 4, 5).Build();
}

// One row for any of the four filters. The helpers below fill it by position, so a field added or
// moved here has to be added or moved in each of their return lists as well.
struct Case
{
    const char* name;
    const char* type;
    // In the order of the filter's mesh inputs; Check compares them by index with the staged
    // sources after the runs.
    std::vector<Mesh> inputs;
    // Left empty, the expected results have a largest extent of 1, as in the box from -2 to 2 that
    // ends at -0.5 to 0.5.
    std::optional<float> scale;
    std::optional<Ulvo::Matrix44f> matrix;
    // Check passes this on for "Mesh.ScaleToUnitCube" alone; the other helpers just fill the place
    // with true.
    bool centre;
    Mesh expected; // what a mesh filter hands on
    std::vector<Vector3f> normals; // what the smooth-normal filter hands on
};

// Leaves the expected mesh empty, since Check compares the vectors when the filter hands on
// normals.
Case Normals(const char* name, Mesh mesh, std::vector<Vector3f> normals)
{
    return {name, "Mesh.ComputeSmoothNormals", {std::move(mesh)}, {}, {}, true, {}, std::move(normals)};
}
// The order of a and b matters: in the expected mesh a's vertices, materials and groups come
// first, and b's indices are shifted behind them.
Case Combined(const char* name, Mesh a, Mesh b, Mesh expected)
{
    return {name, "Mesh.Combine", {std::move(a), std::move(b)}, {}, {}, true, std::move(expected), {}};
}
// The scale is the wanted length of the largest extent, not a factor: 2 on a box that is 2 wide
// leaves its size as it was.
Case Scaled(const char* name, Mesh mesh, std::optional<float> scale, bool centre, Mesh expected)
{
    return {name, "Mesh.ScaleToUnitCube", {std::move(mesh)}, scale, {}, centre, std::move(expected), {}};
}
// Without a matrix the positions are expected unchanged, but the normals are still brought to
// length 1.
Case Transformed(const char* name, Mesh mesh, std::optional<Ulvo::Matrix44f> matrix, Mesh expected)
{
    return {name, "Mesh.ApplyTransform", {std::move(mesh)}, {}, matrix, true, std::move(expected), {}};
}

// Builds the whole table anew at each call. Inputs and expected meshes come from the same builders
// and lambdas where they should agree, so a row differs just in what its filter is meant to
// change.
std::vector<Case> Cases()
{
    // The inputs and the expected meshes are given these same three objects, so a combined mesh is
    // expected to go on using its inputs' materials.
    const auto m0 = std::make_shared<Ulvo::GFX::MaterialT<float>>();
    const auto m1 = std::make_shared<Ulvo::GFX::MaterialT<float>>();
    const auto m2 = std::make_shared<Ulvo::GFX::MaterialT<float>>();

    // Eight vertices (a cube's corners), each a ring of its own, two materials, one quad.
    MeshBuilder eight;
    // The bits of i are the coordinates: 5 is binary 101 and gives (1, 0, 1). The second texture
    // coordinate is i itself, so vertices that change places show up.
    for (int i = 0; i < 8; ++i)
        eight.Vertex({float(i & 1), float((i >> 1) & 1), float(i >> 2)}, {0, 0, 1}, {0.5f, float(i)}).Link(i);
    // Material index 1 is m1. The corners 0, 1, 3, 2 go around the side z = 0; in plain counting
    // order the quad would cross itself.
    eight.Material(m0).Material(m1).Group("a").Quad(1, 0, 1, 3, 2);
    // Four vertices: a ring of three and one without link; a face without material.
    auto fourVertices = [](MeshBuilder& builder) -> MeshBuilder& {
        // Adds vertices only. Links, materials and faces hold indices that depend on what the
        // builder already contains, so each user adds its own.
        return builder.Vertex({9, 0, 0}, {1, 0, 0}, {0, 0})
            .Vertex({9, 1, 0}, {1, 0, 0}, {1, 0})
            .Vertex({9, 0, 1}, {1, 0, 0}, {0, 1})
            .Vertex({9, 1, 1}, {1, 0, 0}, {1, 1});
    };
    MeshBuilder four;
    // The links run 0, 1, 2 and back to 0, and -1 marks vertex 3 as unlinked. Both faces are in
    // one group, the first with material 0 and the second with none.
    fourVertices(four).Links({1, 2, 0, -1}).Material(m2).Group("b").Triangle(0, 0, 1, 2).Triangle(-1, 2, 1, 3);
    // A copy of the builder, so the additions for the expected result do not reach the input mesh
    // built from eight.
    MeshBuilder combined = eight;
    // Eight vertices and two materials come before these. Links 1, 2, 0 become 9, 10, 8, face
    // indices 2, 1, 3 become 10, 9, 11, and material 0 becomes 2. The -1 of a missing link or
    // material must stay -1: shifted like the others it would name vertex 7 or material 1.
    fourVertices(combined).Links({9, 10, 8, -1}).Material(m2).Group("b").Triangle(2, 8, 9, 10).Triangle(-1, 10, 9, 11);

    // One mesh with texture coordinates only, one with normals only.
    const Mesh texturedOnly = MeshBuilder()
                                  .Position({0, 0, 0})
                                  .TexCoord({0.25f, 0.5f})
                                  .Position({1, 0, 0})
                                  .TexCoord({0.75f, 0.5f})
                                  .Position({0, 1, 0})
                                  .TexCoord({0.25f, 1})
                                  .Group("t")
                                  .Triangle(-1, 0, 1, 2)
                                  .Build();
    // The triangle names vertex 1 twice. Combining only shifts indices, so such a face is expected
    // to come through like any other.
    const Mesh normalsOnly = MeshBuilder()
                                 .Position({0, 0, 2})
                                 .Normal({0, 1, 0})
                                 .Position({1, 0, 2})
                                 .Normal({0, 0, 1})
                                 .Group("n")
                                 .Triangle(-1, 1, 0, 1)
                                 .Build();
    // When just one input has an attribute, the other's vertices get zeros for it, which keeps the
    // arrays as long as the positions. The first three vertices get normal (0, 0, 0) and the last
    // two texture coordinate (0, 0). Three vertices come first, so indices 1, 0, 1 become 4, 3, 4.
    const Mesh mixed = MeshBuilder()
                           .Position({0, 0, 0})
                           .Normal({0, 0, 0})
                           .TexCoord({0.25f, 0.5f})
                           .Position({1, 0, 0})
                           .Normal({0, 0, 0})
                           .TexCoord({0.75f, 0.5f})
                           .Position({0, 1, 0})
                           .Normal({0, 0, 0})
                           .TexCoord({0.25f, 1})
                           .Position({0, 0, 2})
                           .Normal({0, 1, 0})
                           .TexCoord({0, 0})
                           .Position({1, 0, 2})
                           .Normal({0, 0, 1})
                           .TexCoord({0, 0})
                           .Group("t")
                           .Triangle(-1, 0, 1, 2)
                           .Group("n")
                           .Triangle(-1, 4, 3, 4)
                           .Build();

    // Spanning (-2..2, 0..1, 0..1): the largest extent is 4, the centre (0, 0.5, 0.5).
    auto box = [m0](std::vector<Vec3> corners) {
        MeshBuilder builder;
        // Input and expected box get the same normal (0, 0, 3), texture coordinate and missing
        // link. The normal's length of 3 shows that scaling touches positions only and does not
        // normalise.
        for (const Vec3& p : corners)
            builder.Position(p).Normal({0, 0, 3}).TexCoord({1, 2}).Link(-1);
        return builder.Material(m0).Group("box").Triangle(0, 0, 1, 2).Build();
    };

    // Positions and normals through a matrix; texture coordinates, links, materials and groups stay.
    auto moved = [m1](std::vector<Vec3> positions, std::vector<Vec3> normals) {
        MeshBuilder builder;
        // The two vertices link to each other. Positions and normals are paired by index, so both
        // lists need the same length.
        for (size_t i = 0; i < positions.size(); ++i)
            builder.Position(positions[i]).Normal(normals[i]).TexCoord({0.5f, float(i)}).Link(i == 0 ? 1 : 0);
        return builder.Material(m1).Group("moved").Triangle(0, 0, 1, 1).Build();
    };
    // Row 3 is (1, 0, 0, -1): w = x - 1, 0 at x = 1; the matrix is its own inverse, whose upper
    // left block is the identity.
    Ulvo::Matrix44f wIsXMinusOne = Ulvo::Matrix44f::Identity();
    // The flat index runs down the columns: element 3 is row 3 of column 0, and element 15 is row
    // 3 of column 3.
    wIsXMinusOne[3] = 1;
    wIsXMinusOne[15] = -1;

    // Faces with five or two indices add nothing to the normals, so vertices 3 and 4 of
    // "five-index-face" stay (0, 0, 0). A box of one point has extent 0 and is not scaled;
    // centring still moves (3, 3, 3) to the origin. In "w-zero" the point (1, 5, 7) has w = 0 and
    // stays undivided, while (3, 4, 6) has w = 2 and becomes (1.5, 2, 3). For "scale-2-1-1" the
    // inverse transpose turns (1, 1, 0) into (0.5, 1, 0), which normalised is (0.447, 0.894, 0).
    return {
        Normals("triangle", Triangle(false), {V3(0, 0, 1), V3(0, 0, 1), V3(0, 0, 1), V3(0, 0, 0)}),
        Normals("reversed-triangle", Triangle(true), {V3(0, 0, -1), V3(0, 0, -1), V3(0, 0, -1), V3(0, 0, 0)}),
        // Bent quad: triangle 0-1-2 gives (0, -1, 1), triangle 0-2-3 gives (-1, 0, 1).
        Normals("quad",
                MeshBuilder().Position({0, 0, 0}).Position({1, 0, 0}).Position({1, 1, 1}).Position({0, 1, 0}).Quad(-1, 0, 1, 2, 3).Build(),
                {V3(-R6, -R6, 2 * R6), V3(0, -HalfRoot2, HalfRoot2), V3(-R6, -R6, 2 * R6), V3(-HalfRoot2, 0, HalfRoot2)}),
        Normals("seam-linked", Seam(true),
                {V3(HalfRoot2, 0, HalfRoot2), V3(0, 0, 1), V3(0, 0, 1), V3(HalfRoot2, 0, HalfRoot2), V3(1, 0, 0), V3(1, 0, 0)}),
        Normals("seam-without-links", Seam(false),
                {V3(0, 0, 1), V3(0, 0, 1), V3(0, 0, 1), V3(1, 0, 0), V3(1, 0, 0), V3(1, 0, 0)}),
        Normals("five-index-face",
                MeshBuilder().Position({0, 0, 0}).Position({1, 0, 0}).Position({0, 1, 0}).Position({7, 0, 3}).Position({2, 9, 1}).Triangle(-1, 0, 1, 2).Face(-1, {0, 1, 2, 3, 4}).Face(-1, {3, 4}).Build(),
                {V3(0, 0, 1), V3(0, 0, 1), V3(0, 0, 1), V3(0, 0, 0), V3(0, 0, 0)}),
        Normals("empty", Mesh(), {}),

        Combined("eight-vertices-two-materials", eight.Build(), four.Build(), combined.Build()),
        Combined("textures-and-normals-on-one-side-each", texturedOnly, normalsOnly, mixed),
        Combined("with-an-empty-mesh", Mesh(), four.Build(),
                 [&] {
                     MeshBuilder builder;
                     fourVertices(builder).Links({1, 2, 0, -1}).Material(m2).Group("b");
                     return builder.Triangle(0, 0, 1, 2).Triangle(-1, 2, 1, 3).Build();
                 }()),

        Scaled("centred", box({{-2, 0, 0}, {2, 1, 1}, {0, 0.5f, 0.2f}}), {}, true,
               box({{-0.5f, -0.125f, -0.125f}, {0.5f, 0.125f, 0.125f}, {0, 0, -0.075f}})),
        Scaled("not-centred", box({{-2, 0, 0}, {2, 1, 1}, {0, 0.5f, 0.2f}}), {}, false,
               box({{-0.5f, 0, 0}, {0.5f, 0.25f, 0.25f}, {0, 0.125f, 0.05f}})),
        // x from -3 to -1: extent 2, so Scale 2 keeps the size; the centre is (-2, 0.5, 0.5).
        Scaled("negative-coordinates", box({{-3, 0, 0}, {-1, 1, 1}, {-2, 1, 0}}), 2.0f, true,
               box({{-1, -0.5f, -0.5f}, {1, 0.5f, 0.5f}, {0, 0.5f, -0.5f}})),
        Scaled("one-point-centred", box({{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}), 5.0f, true,
               box({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}})),
        Scaled("one-point-not-centred", box({{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}), 5.0f, false,
               box({{3, 3, 3}, {3, 3, 3}, {3, 3, 3}})),
        Scaled("no-positions", MeshBuilder().Material(m0).Group("g").Triangle(0, 0, 1, 2).Build(), {}, true,
               MeshBuilder().Material(m0).Group("g").Triangle(0, 0, 1, 2).Build()),

        Transformed("no-matrix", moved({{1, 2, 3}, {-4, 5, 0.5f}}, {{0, 3, 4}, {0, 0, 0}}), {},
                    moved({{1, 2, 3}, {-4, 5, 0.5f}}, {{0, 0.6f, 0.8f}, {0, 0, 0}})),
        Transformed("translation", moved({{1, 2, 3}, {-4, 5, 0.5f}}, {{0, 3, 4}, {0, 0, 0}}), Translation(1, 2, 3),
                    moved({{2, 4, 6}, {-3, 7, 3.5f}}, {{0, 0.6f, 0.8f}, {0, 0, 0}})),
        Transformed("scale-2-1-1", moved({{1, 1, 1}, {0, 0, 0}}, {{1, 1, 0}, {0, 0, -2}}), Scaling(2, 1, 1),
                    moved({{2, 1, 1}, {0, 0, 0}}, {{0.4472136f, 0.8944272f, 0}, {0, 0, -1}})),
        Transformed("w-zero", moved({{1, 5, 7}, {3, 4, 6}}, {{0, 0, 2}, {0, -1, 0}}), wIsXMinusOne,
                    moved({{1, 5, 7}, {1.5f, 2, 3}}, {{0, 0, 1}, {0, -1, 0}})),
    };
}

class MeshProcessing : public MeshFilterTest
{
protected:
    // One case in a blueprint of its own; a failed assertion ends this case only.
    void Check(const Case& each)
    {
        Staged staged = Stage(each.type, each.inputs, each.scale, each.matrix);
        // Has to happen before the first run, which is the one whose result is compared. The other
        // filters have no check box with this label.
        if (std::string(each.type) == "Mesh.ScaleToUnitCube")
            PaneOf(*staged.filter)->Set<bool>("Center Around B-Box Center", each.centre);

        // The staged filter has one of two probes, depending on whether it hands on vectors or a
        // mesh; the other pointer is null.
        if (staged.normalsProbe)
        {
            const NormalsProbe::Seen* seen = RunNewThenOld(staged, *staged.normalsProbe);
            ASSERT_NE(nullptr, seen);
            ExpectSameVectors(each.normals, seen->m_Value, "normal");
        }
        else
        {
            const MeshProbe::Seen* seen = RunNewThenOld(staged, *staged.meshProbe);
            ASSERT_NE(nullptr, seen);
            // The comparison is followed by one of addresses: the result must not be a source's
            // own mesh, or a later change to the source would alter it.
            ExpectSameMesh(each.expected, seen->m_Value);
            for (const auto& source : staged.meshes)
                EXPECT_NE(&source->m_Value, seen->m_pData) << "a result of its own";
        }
        // The inputs of the row are compared with the sources after the runs, so a filter that
        // writes into the mesh it was handed fails here even when its result is right.
        for (size_t i = 0; i < each.inputs.size(); ++i)
            ExpectSameMesh(each.inputs[i], staged.meshes[i]->m_Value);
    }
};

// The assertions that end a case sit in Check, so a failing row returns there and the loop goes on
// with the next; the trace names the row.
TEST_F(MeshProcessing, EachCaseGivesItsResultFlaggedInItsFirstRunAndLeavesItsInputsAlone)
{
    for (const Case& each : Cases())
    {
        SCOPED_TRACE(each.name);
        Check(each);
    }
}

TEST_F(MeshProcessing, EachFilterRecomputesWhenAnInputArrivesNewAndOnlyThen)
{
    for (const char* type : {"Mesh.ComputeSmoothNormals", "Mesh.Combine", "Mesh.ScaleToUnitCube", "Mesh.ApplyTransform"})
    {
        SCOPED_TRACE(type);
        // Two meshes because "Mesh.Combine" has two mesh inputs; the other types have one.
        Staged staged = Stage(type, {Triangle(false), Seam(true)});
        // Done before the first run, so a flagged result there can only come from a recompute flag
        // the filter starts with.
        SourcesFlagNew(staged, false);
        Run();
        Run();
        // The first run computes without new input when the filter keeps a recompute flag.
        const bool flagsFirstRun =
            std::string(type) == "Mesh.ScaleToUnitCube" || std::string(type) == "Mesh.ApplyTransform";
        if (staged.meshProbe)
        {
            ASSERT_EQ(2u, staged.meshProbe->m_vSeen.size());
            EXPECT_EQ(flagsFirstRun, staged.meshProbe->m_vSeen[0].m_bValid);
        }
        else
        {
            ASSERT_EQ(2u, staged.normalsProbe->m_vSeen.size());
            EXPECT_FALSE(staged.normalsProbe->m_vSeen[0].m_bValid);
        }
        // The second run must be unflagged for all four types: a recompute flag that is set at the
        // start is used up by the first run.
        EXPECT_FALSE(LastFlagged(staged));

        // Every mesh input arriving new on its own makes the filter compute again.
        for (const auto& source : staged.meshes)
        {
            // The value is changed in place and then flagged by hand. The flag is taken back
            // before the second run, because that run is to show that an old input causes no
            // further work.
            source->m_Value.vPositions[0][0] += 0.5f;
            source->m_bValid = true;
            Run();
            source->m_bValid = false;
            EXPECT_TRUE(LastFlagged(staged));
            Run();
            EXPECT_FALSE(LastFlagged(staged));
        }
    }
}

TEST_F(MeshProcessing, TheOptionalInputsMakeTheirFiltersComputeWhenTheyArriveNew)
{
    Staged scale = Stage("Mesh.ScaleToUnitCube", {Triangle(false)}, 1.0f);
    Run();
    // From here on the mesh counts as old, so the recomputation further down can be caused by the
    // scale input alone.
    SourcesFlagNew(scale, false);
    Run();
    EXPECT_FALSE(LastFlagged(scale));
    // With 1 vertex 0 stood at (0 - 2.5) * 1 / 5 = -0.5 on each axis; with 10 it moves to (0 -
    // 2.5) * 10 / 5 = -5. A result kept from the first run would therefore be noticed.
    scale.scale->m_Value = 10.0f;
    scale.scale->m_bValid = true;
    Run();
    ASSERT_TRUE(LastFlagged(scale));
    // The triangle plus the vertex at (5, 5, 5) spans 5 on each axis, centred at (2.5, 2.5, 2.5).
    EXPECT_FLOAT_EQ(-5.0f, scale.meshProbe->m_vSeen.back().m_Value.vPositions[0][0]);

    Staged transform = Stage("Mesh.ApplyTransform", {Triangle(false)}, {}, Translation(0, 0, 0));
    Run();
    SourcesFlagNew(transform, false);
    Run();
    EXPECT_FALSE(LastFlagged(transform));
    // Vertex 0 starts at the origin, so its z becomes exactly the 4 of the translation; the first
    // matrix left it at 0.
    transform.matrix->m_Value = Translation(0, 0, 4);
    transform.matrix->m_bValid = true;
    Run();
    ASSERT_TRUE(LastFlagged(transform));
    EXPECT_FLOAT_EQ(4.0f, transform.meshProbe->m_vSeen.back().m_Value.vPositions[0][2]);
}

TEST_F(MeshProcessing, EitherCheckBoxRecomputesAtTheNextRunWithoutNewInput)
{
    const struct
    {
        const char* type;
        const char* label;
        Mesh input;
        Mesh afterTheChange; // the check box cleared
    } cases[] = {
        // Without centring the box (0..2, 0..1, 0..0) keeps its corner at the origin: scale 1/2.
        {"Mesh.ScaleToUnitCube", "Center Around B-Box Center",
         MeshBuilder().Position({0, 0, 0}).Position({2, 1, 0}).Build(),
         MeshBuilder().Position({0, 0, 0}).Position({1, 0.5f, 0}).Build()},
        // Without the normals flag the normals are copied, not normalised.
        {"Mesh.ApplyTransform", "Transform Normals (InvTransp)",
         MeshBuilder().Position({1, 2, 3}).Normal({0, 0, 5}).Build(),
         MeshBuilder().Position({1, 2, 3}).Normal({0, 0, 5}).Build()},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.type);
        Staged staged = Stage(each.type, {each.input});
        // With the sources marked old and the starting recompute flag used up by the two runs, the
        // check box is the one remaining reason to compute.
        SourcesFlagNew(staged, false);
        Run();
        Run();
        EXPECT_FALSE(LastFlagged(staged));

        PaneOf(*staged.filter)->Set<bool>(each.label, false);
        Run();
        // An assertion, not an expectation: without a flagged result the mesh compared next would
        // be the one from before the change.
        ASSERT_TRUE(LastFlagged(staged));
        ExpectSameMesh(each.afterTheChange, staged.meshProbe->m_vSeen.back().m_Value);
        Run();
        EXPECT_FALSE(LastFlagged(staged));

        // Setting it again recomputes as well.
        PaneOf(*staged.filter)->Set<bool>(each.label, true);
        Run();
        EXPECT_TRUE(LastFlagged(staged));
    }
}

TEST_F(MeshProcessing, ThePanesOfferTheirCheckBoxes)
{
    // The labels are compared as a complete list, so a control added to one of these panes has to
    // be added here too.
    const struct
    {
        const char* type;
        std::vector<std::string> labels;
    } cases[] = {
        {"Mesh.ComputeSmoothNormals", {}},
        {"Mesh.Combine", {}},
        {"Mesh.ScaleToUnitCube", {"Center Around B-Box Center"}},
        {"Mesh.ApplyTransform", {"Transform Normals (InvTransp)"}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.type);
        std::shared_ptr<Filter> filter = Add(each.type);
        std::unique_ptr<UlvoTest::RecordingInstrumenter> pane = PaneOf(*filter);
        EXPECT_EQ(each.labels, pane->Labels());
        for (const std::string& label : each.labels)
        {
            EXPECT_EQ("AddBool", pane->Row(label).m_sKind);
            // Both boxes start set. For the normals flag this is also the state after loading a
            // blueprint, since its value is not among the saved keys.
            EXPECT_TRUE(pane->Bound<bool>(label)) << "set at the start";
        }
    }
}

TEST_F(MeshProcessing, PortsAreMadeInTheirOrderWithTheirTypes)
{
    // The three lists of a row run in parallel: entry i of each describes the same port, in the
    // order in which the filter makes its ports.
    const struct
    {
        const char* type;
        std::vector<std::string> ports;
        std::vector<std::string> classes;
        std::vector<bool> optional;
    } cases[] = {
        {"Mesh.ComputeSmoothNormals",
         {"Mesh", "SmoothNormals"},
         {"Ulvo::GFX::MeshPort", "Ulvo::VecOfVec3fPort"},
         {false, false}},
        {"Mesh.Combine",
         {"Mesh 0", "Mesh 1", "Mesh Combined"},
         {"Ulvo::GFX::MeshPort", "Ulvo::GFX::MeshPort", "Ulvo::GFX::MeshPort"},
         {false, false, false}},
        {"Mesh.ScaleToUnitCube",
         {"Mesh", "Scale", "Mesh Scaled"},
         {"Ulvo::GFX::MeshPort", "Ulvo::FloatPort", "Ulvo::GFX::MeshPort"},
         {false, true, false}},
        {"Mesh.ApplyTransform",
         {"Mesh", "Transformation", "Mesh Transformed"},
         {"Ulvo::GFX::MeshPort", "Ulvo::Matrix44fPort", "Ulvo::GFX::MeshPort"},
         {false, true, false}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.type);
        std::shared_ptr<Filter> filter = Add(each.type);
        EXPECT_EQ(each.ports, UlvoTest::PortNames(*filter));
        for (size_t i = 0; i < each.ports.size(); ++i)
        {
            const PortHandle<Port> port = FindPort(*filter, each.ports[i]);
            EXPECT_EQ(each.classes[i], port->GetNameOfClass()) << each.ports[i];
            // The output is the last port in each row, so it alone is expected to be a source
            // port.
            EXPECT_EQ(i + 1 == each.ports.size(), port->IsSourcePort()) << each.ports[i];
            EXPECT_EQ(each.optional[i], port->IsOptional()) << each.ports[i];
        }
    }
}

TEST_F(MeshProcessing, ASingularMatrixThrowsAndKeepsTheMeshAndTheRecomputeFlag)
{
    Staged staged = Stage("Mesh.ApplyTransform", {Seam(true)}, {}, Translation(1, 0, 0));
    Run();
    const Mesh* previous = staged.meshProbe->m_vSeen.back().m_pData;
    ASSERT_NE(nullptr, previous);
    // A copy besides the pointer: the same address would not show that the failed run had
    // overwritten the mesh in place.
    const Mesh before = *previous;
    auto expectThePreviousMesh = [&] {
        EXPECT_EQ(previous, DataAt<Mesh>(*staged.filter, "Mesh Transformed"));
        ExpectSameMesh(before, *previous);
    };

    // A new singular matrix.
    staged.matrix->m_Value = Scaling(1, 0, 1);
    // Scaling y by 0 makes the determinant 0, so there is no inverse for the normals. The seam
    // mesh is built without normals and the run throws all the same: the check box decides, not
    // whether normals are there.
    EXPECT_EQ("Matrix is singular", UlvoTest::ErrorText<std::runtime_error>([this] { Run(); }));
    expectThePreviousMesh();

    // The check box set again while the matrix stays singular: the recompute flag is kept through
    // the failure, so the run after the matrix inverts again transforms without new input.
    SourcesFlagNew(staged, false);
    for (const char* input : {"Mesh", "Transformation"})
        FindPort(*staged.filter, input)->SetValid(false); // the run that threw left them flagged
    // The box is already set; setting it to the same value still asks for a recomputation.
    PaneOf(*staged.filter)->Set<bool>("Transform Normals (InvTransp)", true);
    EXPECT_EQ("Matrix is singular", UlvoTest::ErrorText<std::runtime_error>([this] { Run(); }));
    expectThePreviousMesh();
    // The new matrix is not flagged as new, so only the recompute flag kept through the failure
    // can make the next run work. Vertex 0 then moves from the origin to y = 2. Clearing that flag
    // before the inversion succeeded would leave the old mesh here.
    staged.matrix->m_Value = Translation(0, 2, 0);
    Run();
    ASSERT_TRUE(LastFlagged(staged));
    EXPECT_FLOAT_EQ(2.0f, staged.meshProbe->m_vSeen.back().m_Value.vPositions[0][1]);
    // Success uses the flag up, so one change gives one flagged run.
    Run();
    EXPECT_FALSE(LastFlagged(staged));

    // Without the normals to transform, the singular matrix is used as it is.
    PaneOf(*staged.filter)->Set<bool>("Transform Normals (InvTransp)", false);
    // Clearing the box is again what triggers the run. Vertex 2 of the seam is (0, 1, 0), and its
    // y is flattened to 0.
    staged.matrix->m_Value = Scaling(1, 0, 1);
    Run();
    ASSERT_TRUE(LastFlagged(staged));
    EXPECT_FLOAT_EQ(0.0f, staged.meshProbe->m_vSeen.back().m_Value.vPositions[2][1]);
}

TEST_F(MeshProcessing, AConnectedInputWithoutDataMakesNoWorkAndFlagsNothing)
{
    for (const char* type : {"Mesh.ComputeSmoothNormals", "Mesh.Combine", "Mesh.ScaleToUnitCube", "Mesh.ApplyTransform"})
        for (size_t empty = 0; empty < MeshInputsOf(type).size(); ++empty)
        {
            SCOPED_TRACE(std::string(type) + ", input " + std::to_string(empty));
            Staged staged = Stage(type, {Triangle(false), Triangle(true)});
            // The source stays connected but hands on a null pointer. Two runs follow so that a
            // filter with a recompute flag is also seen to produce nothing the second time.
            staged.meshes[empty]->m_pHandOn = nullptr;
            Run();
            Run();
            EXPECT_EQ(nullptr, LastData(staged));
            EXPECT_FALSE(LastFlagged(staged));

            // Once the producer delivers, the filter computes.
            staged.meshes[empty]->m_pHandOn = &staged.meshes[empty]->m_Value;
            Run();
            EXPECT_NE(nullptr, LastData(staged));
            EXPECT_TRUE(LastFlagged(staged));
        }

    // A combination that has not happened yet hands nothing on to the next mesh filter.
    m_pBlueprint = NewBlueprint();
    std::shared_ptr<Filter> combine = Add("Mesh.Combine");
    std::shared_ptr<Filter> transform = Add("Mesh.ApplyTransform");
    SourceInto<Mesh>(*combine, "Mesh 0", "Mesh");
    // One input has a mesh and the other none, so the combination cannot happen and its output
    // stays without data. The transform behind it has to cope with that null as its own input.
    SourceInto<Mesh>(*combine, "Mesh 1", "Mesh")->m_pHandOn = nullptr;
    Connect(*combine, "Mesh Combined", *transform, "Mesh");
    auto probe = ProbeOn<MeshProbe>(*transform, "Mesh Transformed", "Mesh");
    Run();
    // The probe ran, so the null pointer checked next was really handed on and is not just a
    // missing record.
    ASSERT_EQ(1u, probe->m_vSeen.size());
    EXPECT_EQ(nullptr, probe->m_vSeen[0].m_pData);
    EXPECT_FALSE(probe->m_vSeen[0].m_bValid);
}

TEST_F(MeshProcessing, ResultsThatWouldNotBeFiniteKeepThePreviousResultUnflagged)
{
    Ulvo::Matrix44f tinyW = Ulvo::Matrix44f::Identity();
    // The division gives 1e10 / 1e-30 = 1e40, beyond the largest float of about 3.4e38, so the
    // position would become infinite.
    tinyW[15] = 1e-30f; // above the math epsilon, so positions are divided by it
    const float nan = std::nanf("");
    // Each row is bad in its own way: an overflowing factor, a NaN in the input, an overflowing
    // division, or a difference such as 3e38 - (-3e38) = 6e38 that no float can hold.
    const struct
    {
        const char* name;
        const char* type;
        Mesh bad;
        std::optional<float> scale;
        std::optional<Ulvo::Matrix44f> matrix;
    } cases[] = {
        // FLT_MAX over the extent 0.5 is infinite.
        {"scale-beyond-float", "Mesh.ScaleToUnitCube", MeshBuilder().Position({0, 0, 0}).Position({0.5f, 0, 0}).Build(), FLT_MAX, {}},
        {"nan-position-scaled", "Mesh.ScaleToUnitCube", MeshBuilder().Position({0, 0, 0}).Position({nan, 1, 1}).Build(), {}, {}},
        {"tiny-w", "Mesh.ApplyTransform", MeshBuilder().Position({1e10f, 0, 0}).Build(), {}, tinyW},
        {"nan-normal-transformed", "Mesh.ApplyTransform", MeshBuilder().Position({0, 0, 0}).Normal({nan, 0, 1}).Build(), {}, {}},
        // Differences of positions beyond the float range.
        {"huge-smooth-normals", "Mesh.ComputeSmoothNormals", MeshBuilder().Position({-3e38f, 0, 0}).Position({3e38f, 0, 0}).Position({0, 3e38f, 0}).Triangle(-1, 0, 1, 2).Build(), {}, {}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        Staged staged = Stage(each.type, {Seam(true)});
        // The sources stay flagged over both runs, so the second one really tries to compute from
        // the bad mesh and does not merely skip old input.
        SourcesFlagNew(staged, true);
        Run();
        ASSERT_TRUE(LastFlagged(staged));
        const void* previous = LastData(staged);
        ASSERT_NE(nullptr, previous);

        // Connected after the good run, so the result to be kept was computed without this value.
        if (each.scale)
            SourceInto<float>(*staged.filter, "Scale", "Float")->m_Value = *each.scale;
        if (each.matrix)
            SourceInto<Ulvo::Matrix44f>(*staged.filter, "Transformation", "Matrix44f")->m_Value = *each.matrix;
        staged.meshes[0]->m_Value = each.bad;
        Run();
        EXPECT_FALSE(LastFlagged(staged));
        EXPECT_EQ(previous, LastData(staged));
        // The address alone would not reveal a result overwritten halfway. The probe's first
        // record still holds the values of the good run and is compared with what lies at that
        // address now.
        if (staged.meshProbe)
            ExpectSameMesh(staged.meshProbe->m_vSeen.front().m_Value, *static_cast<const Mesh*>(previous));
        else
            ExpectSameVectors(staged.normalsProbe->m_vSeen.front().m_Value,
                              *static_cast<const std::vector<Vector3f>*>(previous), "normal");
    }
}

TEST_F(MeshProcessing, SaveLoadAndRunKeepEveryKey)
{
    // The keys are compared in their order in the saved document. "Mesh.ApplyTransform" has none
    // for its check box.
    const struct
    {
        const char* type;
        std::vector<std::string> keys;
        std::optional<float> scale;
        std::optional<Ulvo::Matrix44f> matrix;
    } cases[] = {
        {"Mesh.ComputeSmoothNormals", {"In0", "Out0"}, {}, {}},
        {"Mesh.Combine", {"hInMesh0", "hInMesh1", "hOutMesh"}, {}, {}},
        {"Mesh.ScaleToUnitCube", {"hInMesh", "hScale", "hOutMesh", "bCenterAroundBoxCenter"}, 2.0f, {}},
        {"Mesh.ApplyTransform", {"hInMesh", "hTransformation", "hOutMesh"}, {}, Translation(0, 0, 1)},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.type);
        const std::string type = each.type;
        Staged staged = Stage(type, {Triangle(false), Seam(false)}, each.scale, each.matrix);
        // The check boxes cleared: the centring is stored, the normals flag is not.
        if (type == "Mesh.ScaleToUnitCube")
            PaneOf(*staged.filter)->Set<bool>("Center Around B-Box Center", false);
        if (type == "Mesh.ApplyTransform")
            PaneOf(*staged.filter)->Set<bool>("Transform Normals (InvTransp)", false);
        Run();

        TiXmlDocument document;
        SaveAndLoad(document);
        EXPECT_EQ(each.keys, SavedKeys(document, type));

        // Source values are not stored: the loaded sources get theirs again.
        Staged loaded = Restage(type);
        // The box spans 4, 2 and 2. The normals have length 3, so a normalised one can be told
        // from a copied one.
        loaded.meshes[0]->m_Value =
            MeshBuilder().Position({0, 0, 0}).Normal({0, 0, 3}).Position({4, 2, 2}).Normal({0, 0, 3}).Build();
        // Two vertices here and the seam's six give the 8 positions expected of the combination.
        if (loaded.meshes.size() > 1)
            loaded.meshes[1]->m_Value = Seam(true);
        if (each.scale)
        {
            loaded.scale = Neighbour<FloatSource>(*loaded.filter, "Scale");
            loaded.scale->m_Value = *each.scale;
        }
        if (each.matrix)
        {
            loaded.matrix = Neighbour<MatrixSource>(*loaded.filter, "Transformation");
            loaded.matrix->m_Value = *each.matrix;
        }

        if (loaded.normalsProbe)
        {
            const NormalsProbe::Seen* seen = RunNewThenOld(loaded, *loaded.normalsProbe);
            ASSERT_NE(nullptr, seen);
            // One normal for each vertex, even though this mesh has no faces.
            EXPECT_EQ(2u, seen->m_Value.size());
            continue;
        }
        const MeshProbe::Seen* seen = RunNewThenOld(loaded, *loaded.meshProbe);
        ASSERT_NE(nullptr, seen);
        const Mesh& result = seen->m_Value;
        if (type == "Mesh.Combine")
        {
            EXPECT_EQ(8u, result.vPositions.size());
        }
        if (type == "Mesh.ScaleToUnitCube")
        {
            // The stored value must come back as false, as the box starts set. The factor is 2 / 4
            // = 0.5, so vertex 1 goes from (4, 2, 2) to (2, 1, 1); with centring its x would be 1.
            EXPECT_FALSE(PaneOf(*loaded.filter)->Bound<bool>("Center Around B-Box Center"));
            // Scale 2 over the extent 4, not centred.
            EXPECT_FLOAT_EQ(2.0f, result.vPositions[1][0]);
            EXPECT_FLOAT_EQ(1.0f, result.vPositions[1][2]);
        }
        if (type == "Mesh.ApplyTransform")
        {
            // The box was cleared before saving, yet the loaded filter has it set, because the
            // value is not stored. The result agrees: z goes from 2 to 3 with the translation, and
            // the normal's 3 becomes 1.
            EXPECT_TRUE(PaneOf(*loaded.filter)->Bound<bool>("Transform Normals (InvTransp)"));
            EXPECT_FLOAT_EQ(3.0f, result.vPositions[1][2]);
            EXPECT_FLOAT_EQ(1.0f, result.vNormals[0][2]) << "normalised: the flag starts set";
        }
    }
}

TEST_F(MeshProcessing, SmoothNormalsOnLinkRingsAreThePlainWalksBitForBit)
{
    const Mesh grid = SeamGrid(12, 9);
    const std::vector<Vector3f> expected = WalkedNormals(grid);
    Staged staged = Stage("Mesh.ComputeSmoothNormals", {grid});
    Run();
    const std::vector<Vector3f>& normals = staged.normalsProbe->m_vSeen.back().m_Value;
    // An assertion, because the byte comparison below takes its length from one vector and would
    // read past the end of a shorter one.
    ASSERT_EQ(expected.size(), normals.size());
    // Float sums depend on the order of their terms, so equal bits require the triangles'
    // contributions to be added in the order of the plain walk. Even a zero of the other sign
    // would fail.
    EXPECT_EQ(0, std::memcmp(expected.data(), normals.data(), normals.size() * sizeof(Vector3f)));
    // The seams are really shared: the four vertices of the inner point (1, 1) agree.
    std::vector<Vector3f> atOneOne;
    // The exact comparison finds the point's vertices by position, independently of how the grid
    // numbers or links them.
    for (size_t i = 0; i < grid.vPositions.size(); ++i)
        if (grid.vPositions[i][0] == 1.0f && grid.vPositions[i][1] == 1.0f)
            atOneOne.push_back(normals[i]);
    ASSERT_EQ(4u, atOneOne.size());
    for (const Vector3f& each : atOneOne)
        EXPECT_EQ(0, std::memcmp(&atOneOne[0], &each, sizeof(Vector3f)));
}

TEST_F(MeshProcessing, OneRingOfAHundredThousandVerticesSharesOneNormal)
{
    // Walking the ring afresh for each vertex would take 100,000 * 100,000 = 10^10 steps, so this
    // size makes such a way of computing show in the running time.
    Staged staged = Stage("Mesh.ComputeSmoothNormals", {OneRingMesh(100000)});
    Run();
    const std::vector<Vector3f>& normals = staged.normalsProbe->m_vSeen.back().m_Value;
    ASSERT_EQ(100000u, normals.size());
    // 33,333 triangles: 16,667 add 3 (0, 0, 1) each, 16,666 add 3 (1, 0, 0) each.
    const double x = 3.0 * 16666, z = 3.0 * 16667, length = std::sqrt(x * x + z * z);
    // The sums 49,998 and 50,001 are whole numbers that a float holds exactly. They make x about
    // 0.70709 and z about 0.70713; a single lost triangle would shift them by about 2e-5, well
    // above the tolerance of 1e-6.
    for (const Vector3f& each : normals)
    {
        EXPECT_NEAR(x / length, each[0], 1e-6);
        // Neither kind of triangle has a y part, so nothing is rounded and an exact comparison
        // fits.
        EXPECT_EQ(0.0f, each[1]);
        EXPECT_NEAR(z / length, each[2], 1e-6);
    }
}
} // namespace

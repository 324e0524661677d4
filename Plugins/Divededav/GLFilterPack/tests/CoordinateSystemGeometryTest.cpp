// The arrows of the coordinate-system display: the counts of every primitive, the merged axes,
// and the vertices that pin down their placement.
#include "Plugins/Divededav/GLFilterPack/src/common/CoordinateSystemGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace DivededavGLFilterPack::CoordinateSystemGeometry;

const float Origin[3] = {0, 0, 0};

TEST(CoordinateSystemGeometryTest, EveryPrimitiveHasItsVertexAndTriangleCount)
{
    struct Case
    {
        const char* name;
        PrimitiveMesh mesh;
        size_t vertices;
        size_t triangles;
    };
    // The expected counts build on one another with 40 segments to a circle. A disc is a centre
    // plus 40 rim vertices, a tube two rings of 40. An arrow head adds up to a cone and a disc (80
    // + 41 = 121), a cylinder to a tube and two discs (80 + 82 = 162), and an arrow to a cylinder
    // and a head (162 + 121 = 283 vertices, 160 + 80 = 240 triangles).
    const Case cases[] = {{"disc", CreateDisc(Origin, true, 1), 41, 40},
                          {"tube", CreateTube(Origin, 1, 2), 80, 80},
                          {"cone", CreateCone(Origin, 1, 2), 80, 40},
                          {"arrow head", CreateArrowHead(Origin, 1, 2), 121, 80},
                          {"cylinder", CreateCylinder(Origin, 1, 2), 162, 160},
                          {"arrow", CreateArrow(), 283, 240}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.vertices, c.mesh.VertexCount());
        EXPECT_EQ(c.vertices * 3, c.mesh.normals.size());
        EXPECT_EQ(c.triangles * 3, c.mesh.indices.size());
        // Indices count from 0, so the largest must stay strictly below the vertex count.
        EXPECT_LT(*std::max_element(c.mesh.indices.begin(), c.mesh.indices.end()), c.vertices);
    }
}

TEST(CoordinateSystemGeometryTest, TheAxesAreThreeArrowsColouredRedGreenBlue)
{
    const Axes axes = CreateAxes();
    // Three arrows of 283 vertices and 240 triangles: 849 vertices and 2160 indices. A wrong size
    // stops the test here, before the fixed offsets below read past the end.
    ASSERT_EQ(849u, axes.mesh.VertexCount());
    EXPECT_EQ(2160u, axes.mesh.indices.size());
    ASSERT_EQ(849u * 3, axes.colors.size());

    // Vertex 0: the centre of the x shaft's bottom disc, its downward normal turned onto -x.
    EXPECT_NEAR(0.0f, axes.mesh.positions[0], 1e-7f);
    EXPECT_NEAR(0.0f, axes.mesh.positions[1], 1e-7f);
    EXPECT_NEAR(0.0f, axes.mesh.positions[2], 1e-7f);
    EXPECT_NEAR(-1.0f, axes.mesh.normals[0], 1e-6f);
    EXPECT_NEAR(0.0f, axes.mesh.normals[1], 1e-6f);
    EXPECT_NEAR(0.0f, axes.mesh.normals[2], 1e-6f);
    EXPECT_EQ(std::vector<float>({1, 0, 0}), std::vector<float>(axes.colors.begin(), axes.colors.begin() + 3));
    // Vertex 283 is the first of the second arrow, with three colour floats per vertex.
    EXPECT_EQ(std::vector<float>({0, 1, 0}), std::vector<float>(axes.colors.begin() + 3 * 283, axes.colors.begin() + 3 * 284));
    EXPECT_EQ(std::vector<float>({0, 0, 1}), std::vector<float>(axes.colors.end() - 3, axes.colors.end()));

    // The farthest point of each arrow along its axis is the tip at 1.0.
    for (int arrow = 0; arrow < 3; ++arrow)
    {
        // Starts below any expected coordinate, so that the first vertex replaces it.
        float far = -10;
        // Arrow n owns vertices 283 n to 283 n + 282 and points along component n.
        for (size_t v = 283u * arrow; v < 283u * (arrow + 1); ++v)
            far = std::max(far, axes.mesh.positions[3 * v + arrow]);
        EXPECT_NEAR(1.0f, far, 1e-6f) << arrow;
    }
    // A single arrow points along +y and its tip is exactly 1; the merged ones are compared with a
    // tolerance.
    const PrimitiveMesh y = CreateArrow();
    float tip = 0;
    for (size_t v = 0; v < y.VertexCount(); ++v)
        tip = std::max(tip, y.positions[3 * v + 1]);
    EXPECT_EQ(1.0f, tip);
}

TEST(CoordinateSystemGeometryTest, TheAnglesCloseWithAShortSegment)
{
    EXPECT_FLOAT_EQ(39.0f / 6.2331853f, Angle(39));
    // 39 steps of about 0.16043 reach 6.25683, which leaves 0.02635 of the full circle for the
    // closing segment.
    EXPECT_NEAR(0.02635, 2 * 3.14159265358979 - Angle(39), 1e-4);
    const PrimitiveMesh disc = CreateDisc(Origin, false, 2);
    EXPECT_EQ(-1.0f, disc.normals[1]);
    // Vertex 0 is the centre, so vertex 2 is the rim point of step 1, at radius 2.
    EXPECT_FLOAT_EQ(2 * Sin(1), disc.positions[3 * 2]);
    EXPECT_FLOAT_EQ(2 * Cos(1), disc.positions[3 * 2 + 2]);
}
} // namespace

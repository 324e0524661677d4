// The terms the temporal occlusion passes get from a frame's matrices, against values worked out
// by hand and double-precision products: the projection terms, the normal matrix, the
// reprojection into the previous frame, and the frames that must not run.
#include "Plugins/Divededav/FilterAmbientOcclusion/src/OcclusionFrameTerms.h"
#include "support/ErrorText.h"
#include "support/MatrixTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Ombrix::ComputeOcclusionFrameTerms;
using Ombrix::OcclusionFrameTerms;
using UlvoTest::FromRows;
using UlvoTest::Frustum;
using UlvoTest::Translation;

// Near 1, far 9, a 90 degree square frustum: P[0] = P[5] = 2 n / (r - l) = 2,
// P[10] = -(f + n) / (f - n) = -1.25, P[14] = -2 f n / (f - n) = -2.25.
const Ulvo::Matrix44f Projection = Frustum(-0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 9.0f);

// A turn by 90 degrees about y (x goes to -z), then a move by (1, 2, 3).
const Ulvo::Matrix44f TurnedAndMoved = FromRows(
    {{{0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 2.0f}, {-1.0f, 0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}});

using Vec4d = std::array<double, 4>;

Vec4d Times(const Ulvo::Matrix44f& m, const Vec4d& v)
{
    Vec4d result = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result[size_t(r)] += double(m(r, c)) * v[size_t(c)];
    return result;
}

TEST(OcclusionFrameTermsTest, ProjectionTermsAreTheReciprocalsAndTheNearAndFarProducts)
{
    OcclusionFrameTerms terms;
    ASSERT_TRUE(ComputeOcclusionFrameTerms(Translation(0, 0, -5), Projection, Ulvo::Matrix44f::Identity(), terms));
    // Q = (1 / P[0], 1 / P[5], 1 / P[14], P[10] / P[14]) = (1/2, 1/2, -(f - n) / 2fn, (f + n) / 2fn).
    EXPECT_FLOAT_EQ(0.5f, terms.m_Reciprocals[0]);
    EXPECT_FLOAT_EQ(0.5f, terms.m_Reciprocals[1]);
    EXPECT_FLOAT_EQ(float(-8.0 / 18.0), terms.m_Reciprocals[2]);
    EXPECT_FLOAT_EQ(float(10.0 / 18.0), terms.m_Reciprocals[3]);
    // D = (2 n f, f + n, n - f).
    EXPECT_FLOAT_EQ(18.0f, terms.m_DepthTerms[0]);
    EXPECT_FLOAT_EQ(10.0f, terms.m_DepthTerms[1]);
    EXPECT_FLOAT_EQ(-8.0f, terms.m_DepthTerms[2]);

    // The reciprocals are taken in double precision: 1 / 3 narrowed, not a float division.
    Ulvo::Matrix44f odd = Projection;
    odd[0] = 3.0f;
    ASSERT_TRUE(ComputeOcclusionFrameTerms(Ulvo::Matrix44f::Identity(), odd, Ulvo::Matrix44f::Identity(), terms));
    EXPECT_EQ(static_cast<float>(1.0 / 3.0), terms.m_Reciprocals[0]);
}

TEST(OcclusionFrameTermsTest, TheNormalMatrixTakesWorldNormalsIntoViewSpace)
{
    const struct
    {
        const char* name;
        Ulvo::Matrix44f view;
        std::vector<UlvoTest::Element> normal; // the 3x3 normal matrix, column by column
    } cases[] = {
        {"a move", Translation(4, -2, 7), {{0, 1.0}, {4, 1.0}, {8, 1.0}}},
        // A rotation is its own normal matrix: world x to view -z, world z to view x.
        {"a turn", TurnedAndMoved, {{2, -1.0}, {4, 1.0}, {6, 1.0}}},
        {"a scale", UlvoTest::Scaling(2, 4, 8), {{0, 0.5}, {4, 0.25}, {8, 0.125}}},
    };
    for (const auto& c : cases)
    {
        OcclusionFrameTerms terms;
        ASSERT_TRUE(ComputeOcclusionFrameTerms(c.view, Projection, Ulvo::Matrix44f::Identity(), terms)) << c.name;
        UlvoTest::ExpectMatrix(terms.m_NormalMatrix, c.normal, 1e-6, c.name);
    }
}

TEST(OcclusionFrameTermsTest, TheReprojectionTakesAViewSpacePointToThePreviousFramesClipSpace)
{
    const Ulvo::Matrix44f previous = Translation(1, 0, -5);
    OcclusionFrameTerms terms;
    ASSERT_TRUE(ComputeOcclusionFrameTerms(TurnedAndMoved, Projection, previous, terms));
    // A world point seen this frame: R applied to its view-space position must give where the
    // previous frame's camera saw it, P (Vprev w).
    for (const Vec4d& world : {Vec4d{0.3, -0.2, -1.0, 1.0}, Vec4d{-2.0, 1.5, 0.5, 1.0}, Vec4d{0.0, 0.0, 0.0, 1.0}})
    {
        const Vec4d seen = Times(TurnedAndMoved, world);
        const Vec4d reprojected = Times(terms.m_Reprojection, seen);
        const Vec4d expected = Times(Projection, Times(previous, world));
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(expected[i], reprojected[i], 1e-5 * (1.0 + std::fabs(expected[i]))) << i;
    }
    // An unmoved camera reprojects to the projection itself.
    ASSERT_TRUE(ComputeOcclusionFrameTerms(previous, Projection, previous, terms));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(Projection[i], terms.m_Reprojection[i], 1e-6) << i;
}

TEST(OcclusionFrameTermsTest, ADegenerateProjectionGivesFalseAndLeavesTheTermsAlone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        int element;
        float value;
    } cases[] = {{"P[10] = 1", 10, 1.0f}, {"P[10] = -1", 10, -1.0f}, {"P[0] = 0", 0, 0.0f}, {"P[5] = 0", 5, 0.0f}, {"P[14] = 0", 14, 0.0f}, {"NaN", 3, nan}, {"an infinite shift", 12, infinity}};
    for (const auto& c : cases)
    {
        Ulvo::Matrix44f projection = Projection;
        projection[c.element] = c.value;
        OcclusionFrameTerms terms;
        terms.m_DepthTerms[0] = 42.0f;
        EXPECT_FALSE(ComputeOcclusionFrameTerms(Translation(0, 0, -5), projection, Translation(0, 0, -4), terms))
            << c.name;
        EXPECT_EQ(42.0f, terms.m_DepthTerms[0]) << c.name;
    }
}

TEST(OcclusionFrameTermsTest, ASingularViewThrowsBeforeTheProjectionIsLookedAt)
{
    Ulvo::Matrix44f degenerate = Projection;
    degenerate[10] = 1.0f;
    for (const Ulvo::Matrix44f& projection : {Projection, degenerate})
    {
        OcclusionFrameTerms terms;
        EXPECT_EQ("Matrix is singular", UlvoTest::ErrorText<std::runtime_error>([&] {
                      ComputeOcclusionFrameTerms(UlvoTest::Scaling(1, 0, 1), projection, Ulvo::Matrix44f::Identity(),
                                                 terms);
                  }));
    }
}
} // namespace

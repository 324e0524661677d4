// The projection the layered drawing filters share (the render device's): its elements against the
// formula worked in double, and the depths that give none.
#include "GLRenderDevice/FilterKit/LayerMatrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Ulvo::Matrix44f;
using Ulvo::OpenGL::LayerProjection;

// Checks LayerProjection's contract from both sides: a true result with the matrix filled in, and
// a false one with the caller's matrix unchanged. Only the first and last depth matter, in the
// order given, and an empty list stands for 0.1 to 20.
TEST(LayerProjection, TakesNearAndFarFromTheFirstAndLastDepthAndScalesAsGiven)
{
    struct Case
    {
        float scaleX, scaleY;
        std::vector<float> depths;
        double nearDepth, farDepth;
    };
    // For 0.5 to 9, element 10 is 9.5 / -8.5 and element 14 is 9 / -8.5. The reversed list flips
    // the sign of both, and a near depth of 0 makes element 14 zero.
    for (const Case& c : std::vector<Case>{{1, 1, {}, 0.1, 20},
                                           {0.5f, 2, {0.5f, 3, 9}, 0.5, 9},
                                           {1.7320508f, 1.3f, {0, 1}, 0, 1},
                                           {1, 1, {9, 3, 0.5f}, 9, 0.5}})
    {
        SCOPED_TRACE(::testing::PrintToString(c.depths));
        Matrix44f projection = Matrix44f::Identity();
        ASSERT_TRUE(LayerProjection(c.scaleX, c.scaleY, c.depths, projection));
        for (int i = 0; i < 16; ++i)
        {
            double expected = 0;
            if (i == 0)
                expected = c.scaleX;
            else if (i == 5)
                expected = c.scaleY;
            else if (i == 10)
                expected = (c.farDepth + c.nearDepth) / (c.nearDepth - c.farDepth);
            else if (i == 11)
                expected = -1;
            else if (i == 14)
                expected = 2 * c.farDepth * c.nearDepth / (c.nearDepth - c.farDepth);
            // The tolerance is absolute up to a magnitude of 1 and relative above it.
            EXPECT_NEAR(expected, projection[i], 1e-6 * std::max(1.0, std::abs(expected))) << i;
        }
    }
}

TEST(LayerProjection, DepthsWithoutAFiniteProjectionLeaveItUntouched)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // {2} and {3, 1, 3} have equal ends, so far minus near is 0. In the last list the difference
    // is finite, but the product of the ends overflows a float.
    for (const std::vector<float>& depths : std::vector<std::vector<float>>{
             {2}, {3, 1, 3}, {1, infinity}, {std::nanf(""), 2}, {1e30f, -1e30f}})
    {
        SCOPED_TRACE(::testing::PrintToString(depths));
        Matrix44f projection = Matrix44f::Identity();
        EXPECT_FALSE(LayerProjection(1, 1, depths, projection));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, projection[i]) << i;
        EXPECT_FALSE(LayerProjection(infinity, 1, {0.5f, 9}, projection)) << "a scale that is not finite";
    }
}
} // namespace

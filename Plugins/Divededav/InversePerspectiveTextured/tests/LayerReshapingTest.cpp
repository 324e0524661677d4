// How the multi-object renderer reshapes its layers around one object, and where an object's box
// lies in eye space.
#include "Plugins/Divededav/InversePerspectiveTextured/src/LayerReshaping.h"

#include "support/MatrixTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace InversePerspectivewithTexture
{
namespace
{
using List = std::vector<float>;

// Symmetric lists from X, Y and Z.
LayerLists Layers(const List& x, const List& y, const List& z)
{
    const auto negated = [](List values) {
        for (float& value : values)
            value = -value;
        return values;
    };
    return {x, negated(x), y, negated(y), z};
}

struct ReshapeCase
{
    const char* what;
    LayerLists layers;
    EyeExtent object;
    float l, r;
    LayerLists expected;
};

TEST(LayerReshaping, ThePairAroundTheObjectMovesToItsDepthsAndNarrowsTowardsItsCentre)
{
    const List ones = {1, 1, 1, 1};
    const List z = {1, 2, 4, 8};
    const std::vector<ReshapeCase> cases = {
        {"l = r = 0.5", Layers(ones, ones, z), {3, 5, 0, 0}, 0.5f, 0.5f, {{1, 1, 1, 0.5f}, {-1, -1, -1, -0.5f}, {1, 1, 1, 0.5f}, {-1, -1, -1, -0.5f}, {1, 2, 3, 5}}},
        // Without fractions the cross-section behind the object is the one interpolated at its
        // far depth: 2 + (5 - 2) / (4 - 2) * (4 - 2) = 5.
        {"l = r = 0", Layers(z, z, z), {3, 5, 0, 0}, 0, 0, {{1, 2, 3, 5}, {-1, -2, -3, -5}, {1, 2, 3, 5}, {-1, -2, -3, -5}, {1, 2, 3, 5}}},
        // Right and top towards the centre by l, left and bottom by r.
        {"l = 1, r = 0, off centre", Layers(ones, ones, z), {3, 5, 0.25f, -0.5f}, 1, 0, {{1, 1, 1, 0.25f}, {-1, -1, -1, -1}, {1, 1, 1, -0.5f}, {-1, -1, -1, -1}, {1, 2, 3, 5}}},
        // Only the first pair: a later boundary beyond the object keeps its depth.
        {"one pair only", Layers({1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 2, 4, 8, 16}), {3, 5, 0, 0}, 0.5f, 0.5f, {{1, 1, 1, 0.5f, 1}, {-1, -1, -1, -0.5f, -1}, {1, 1, 1, 0.5f, 1}, {-1, -1, -1, -0.5f, -1}, {1, 2, 3, 5, 16}}},
        // A shorter X list is left as it is rather than overrun.
        {"short X", Layers({1, 1}, ones, z), {3, 5, 0, 0}, 0.5f, 0.5f, {{1, 1}, {-1, -1}, {1, 1, 1, 0.5f}, {-1, -1, -1, -0.5f}, {1, 2, 3, 5}}},
        // The pair's far entry past the end of every list is appended.
        {"last pair", Layers({1, 1, 1}, {1, 1, 1}, {1, 2, 4}), {3, 5, 0, 0}, 0.5f, 0.5f, {{1, 1, 1, 0.5f}, {-1, -1, -1, -0.5f}, {1, 1, 1, 0.5f}, {-1, -1, -1, -0.5f}, {1, 2, 3, 5}}},
        // An object in front of the first boundary changes entry 1 only.
        {"in front", Layers({2, 4}, {2, 4}, {1, 2}), {0.5f, 0.8f, 1, 0}, 0.5f, 0.5f, {{2, 1.5f}, {-2, -0.5f}, {2, 1}, {-2, -1}, {1, 0.8f}}},
        {"in front of one boundary", Layers({2}, {2}, {1}), {0.5f, 0.8f, 0, 0}, 0.5f, 0.5f, {{2, 1}, {-2, -1}, {2, 1}, {-2, -1}, {1, 0.8f}}},
        {"beyond every boundary", Layers(ones, ones, z), {9, 10, 0, 0}, 0.5f, 0.5f, Layers(ones, ones, z)},
        {"no layers", Layers({}, {}, {}), {3, 5, 0, 0}, 0.5f, 0.5f, Layers({}, {}, {})},
    };
    for (const ReshapeCase& each : cases)
    {
        SCOPED_TRACE(each.what);
        const LayerLists reshaped = ReshapedLayers(each.layers, each.object, each.l, each.r);
        EXPECT_EQ(each.expected.right, reshaped.right);
        EXPECT_EQ(each.expected.left, reshaped.left);
        EXPECT_EQ(each.expected.top, reshaped.top);
        EXPECT_EQ(each.expected.bottom, reshaped.bottom);
        EXPECT_EQ(each.expected.depth, reshaped.depth);
    }
}

TEST(LayerReshaping, AnObjectsExtentIsThatOfItsBoxsCornersInEyeSpace)
{
    Ulvo::Vector3f low, high;
    low[0] = -1.0f, low[1] = 0.0f, low[2] = -5.0f;
    high[0] = 2.0f, high[1] = 1.0f, high[2] = -3.0f;
    struct Case
    {
        const char* what;
        Ulvo::Matrix44f eyeFromModel;
        EyeExtent expected;
    };
    Ulvo::Matrix44f halfW = Ulvo::Matrix44f::Identity();
    halfW(3, 3) = 0.5f;
    const std::vector<Case> cases = {
        {"identity", Ulvo::Matrix44f::Identity(), {3, 5, 0.5f, 0.5f}},
        {"moved back by 2", UlvoTest::Translation(1, 0, -2), {5, 7, 1.5f, 0.5f}},
        {"w of 0.5", halfW, {6, 10, 1.0f, 1.0f}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.what);
        const EyeExtent extent = EyeExtentOfBox(each.eyeFromModel, low, high);
        EXPECT_FLOAT_EQ(each.expected.nearest, extent.nearest);
        EXPECT_FLOAT_EQ(each.expected.farthest, extent.farthest);
        EXPECT_FLOAT_EQ(each.expected.centreX, extent.centreX);
        EXPECT_FLOAT_EQ(each.expected.centreY, extent.centreY);
    }
}
} // namespace
} // namespace InversePerspectivewithTexture

// The layers of the multi-object renderer, and how they are reshaped around one object.
#pragma once

#include "DiveDedav/MatrixT.h"
#include "DiveDedav/VectorT.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace InversePerspectivewithTexture
{
// The cross-section bounds of each layer boundary (right, left, top, bottom) and its eye-space
// depth, index by index.
struct LayerLists
{
    std::vector<float> right;
    std::vector<float> left;
    std::vector<float> top;
    std::vector<float> bottom;
    std::vector<float> depth;
};

// Where an object lies in eye space: its nearest and farthest depth and the centre of its x and
// y extent.
struct EyeExtent
{
    float nearest;
    float farthest;
    float centreX;
    float centreY;
};

// The extent of the eight corners of the box through eyeFromModel: e = M (c, 1), x = e.x / e.w,
// y = e.y / e.w, depth = -e.z / e.w (a w of 0 is not divided by).
inline EyeExtent EyeExtentOfBox(const Ulvo::Matrix44f& eyeFromModel, const Ulvo::Vector3f& boxMin,
                                const Ulvo::Vector3f& boxMax)
{
    float lowest[3] = {0, 0, 0}, highest[3] = {0, 0, 0};
    for (int corner = 0; corner < 8; ++corner)
    {
        const float c[3] = {(corner & 1) ? boxMax[0] : boxMin[0], (corner & 2) ? boxMax[1] : boxMin[1],
                            (corner & 4) ? boxMax[2] : boxMin[2]};
        float e[4];
        for (int row = 0; row < 4; ++row)
            e[row] = eyeFromModel(row, 0) * c[0] + eyeFromModel(row, 1) * c[1] + eyeFromModel(row, 2) * c[2] +
                     eyeFromModel(row, 3);
        const float w = e[3] != 0.0f ? e[3] : 1.0f;
        const float at[3] = {e[0] / w, e[1] / w, -e[2] / w};
        for (int axis = 0; axis < 3; ++axis)
        {
            lowest[axis] = corner == 0 ? at[axis] : std::min(lowest[axis], at[axis]);
            highest[axis] = corner == 0 ? at[axis] : std::max(highest[axis], at[axis]);
        }
    }
    return {lowest[2], highest[2], (lowest[0] + highest[0]) / 2, (lowest[1] + highest[1]) / 2};
}

// The layers reshaped around an object: at the first boundary i whose depth lies beyond the
// object's nearest depth, the boundary in front of the object (i - 1 and i, or 0 and 1 when i = 0)
// moves to the object's nearest depth with the cross-section found there, and the next one to its
// farthest depth with the cross-section found there pulled towards the object's centre: by the
// fraction l for the right and top bounds, by r for the left and bottom bounds. Only that one pair
// changes. An entry past the end of a list is appended; a bound list too short to hold the entries
// the step reads is left as it is.
inline LayerLists ReshapedLayers(const LayerLists& layers, const EyeExtent& object, float l, float r)
{
    LayerLists out = layers;
    const std::vector<float>& depth = layers.depth;
    std::size_t i = 0;
    while (i < depth.size() && !(depth[i] > object.nearest))
        ++i;
    if (i == depth.size())
        return out;

    // Writes entry `at` of the list, appending it when the list ends just before it.
    const auto put = [](std::vector<float>& list, std::size_t at, float value) {
        if (at < list.size())
            list[at] = value;
        else if (at == list.size())
            list.push_back(value);
    };
    struct Bound
    {
        std::vector<float>* list;
        float fraction;
        float centre;
    };
    const Bound bounds[4] = {{&out.right, l, object.centreX},
                             {&out.left, r, object.centreX},
                             {&out.top, l, object.centreY},
                             {&out.bottom, r, object.centreY}};
    if (i == 0)
    {
        for (const Bound& bound : bounds)
            if (!bound.list->empty())
                put(*bound.list, 1, (1 - bound.fraction) * (*bound.list)[0] + bound.fraction * bound.centre);
        put(out.depth, 1, object.farthest);
        return out;
    }
    const float span = depth[i] - depth[i - 1];
    const float s = (object.nearest - depth[i - 1]) / span;
    const float t = (object.farthest - depth[i - 1]) / span;
    for (const Bound& bound : bounds)
    {
        std::vector<float>& list = *bound.list;
        if (list.size() <= i)
            continue;
        const float nearValue = (1 - s) * list[i - 1] + s * list[i];
        const float farValue = (1 - t) * list[i - 1] + t * list[i];
        list[i] = nearValue;
        put(list, i + 1, (1 - bound.fraction) * farValue + bound.fraction * bound.centre);
    }
    out.depth[i] = object.nearest;
    put(out.depth, i + 1, object.farthest);
    return out;
}
} // namespace InversePerspectivewithTexture

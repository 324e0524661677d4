// The views of the multi-view filters: one camera turned into five cameras displaced along its
// x axis, numbered 1 to 5 from one side to the other, view 3 being the camera itself.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/PortData.h"

#include <array>

namespace DivededavSceneFilterPack
{
constexpr int MultiViewCount = 5;
using MultiViewMatrices = std::array<Ulvo::Matrix44f, MultiViewCount>;

inline MultiViewMatrices IdentityMultiViews()
{
    MultiViewMatrices matrices;
    matrices.fill(Ulvo::Matrix44f::Identity());
    return matrices;
}

// The eye offset d: the "View Offset" value when that port carries one, else 0.01; negated when
// the eyes are flipped.
inline float EyeOffset(const Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort>& offset, bool bFlipEyes)
{
    const float d = Ulvo::DiveDedav::ValueOr(offset, 0.01f);
    return bFlipEyes ? -d : d;
}

// Every view a copy of the view matrix whose m[12] (the translation along the camera's x axis)
// moves by k d with k = -2, -1, 0, +1, +2; view 3 is the view matrix unchanged.
inline MultiViewMatrices MakeMultiViews(const Ulvo::Matrix44f& view, float d)
{
    MultiViewMatrices views;
    for (int i = 0; i < MultiViewCount; ++i)
    {
        views[i] = view;
        const int step = i - MultiViewCount / 2;
        if (step != 0)
            views[i][12] = view[12] + static_cast<float>(step) * d;
    }
    return views;
}
} // namespace DivededavSceneFilterPack

// The compute shader of the channel selection filter, generated from the kept channels.
#pragma once

#include "GeneratedComputeShader.h"

#include <array>
#include <sstream>
#include <string>

namespace DivededavGLFilterPack
{
// The fixed head, one line per kept channel (red, green, blue, alpha in this order) that copies
// it from the "Color In" texel into vCol, and the fixed tail: the other channels stay zero.
inline std::string ChannelSelectShaderSource(const std::array<bool, 4>& keep)
{
    static const char* const Lines[] = {"vCol.x = vColOrg.x;\n", "vCol.y = vColOrg.y;\n", "vCol.z = vColOrg.z;\n",
                                        "vCol.w = vColOrg.w;\n"};
    std::ostringstream source;
    source << ComputeShaderHead;
    for (size_t channel = 0; channel < keep.size(); ++channel)
        if (keep[channel])
            source << Lines[channel];
    source << ComputeShaderTail;
    return source.str();
}
} // namespace DivededavGLFilterPack

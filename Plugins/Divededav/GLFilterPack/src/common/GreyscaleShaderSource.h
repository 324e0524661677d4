// The compute shader of the channel-to-greyscale filter, generated from the chosen channel.
#pragma once

#include "GeneratedComputeShader.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace DivededavGLFilterPack
{
// The fixed head, one line that fills vCol from the channel (0 red, 1 green, 2 blue, 3 alpha),
// and the fixed tail. With copyToW the channel goes into all four components; without it into
// red, green and blue, with alpha 1.0. Any other channel throws std::runtime_error "Invalid".
inline std::string GreyscaleShaderSource(int channel, bool copyToW)
{
    static const char Components[] = {'x', 'y', 'z', 'w'};
    if (channel < 0 || channel > 3)
        throw std::runtime_error("Invalid");
    std::ostringstream source;
    source << ComputeShaderHead;
    if (copyToW)
        source << "vCol = vec4( vColOrg." << Components[channel] << " );\n";
    else
        source << "vCol = vec4( vec3( vColOrg." << Components[channel] << " ), 1.0 );\n";
    source << ComputeShaderTail;
    return source.str();
}
} // namespace DivededavGLFilterPack

// cssaomap, fragment stage of "Ombrix.CSSAOFilter": the basis layers of the depth image
// (ConvolutionBasis.glsl). Output i (0 to 7) holds layer "layeroffset" + i of the depth seen at the
// fragment; the filter draws "numlayers" of them (1 to 8) through as many draw buffers, the
// others are written 0.
// Set by the filter (no ports): texture unit 0 the "Depth Buffer" (window depth, 1 where nothing
// was drawn); uniforms "farclip", "camera_near", "camera_far", "numlayers", "sigma",
// "layeroffset".
#version 430 core
#include "ConvolutionBasis.glsl"

layout(binding = 0) uniform sampler2D DepthBuffer;
uniform float farclip;
uniform float camera_near;
uniform float camera_far;
uniform int numlayers;
uniform float sigma;
uniform int layeroffset;

in vec2 TexCoord;
layout(location = 0) out vec4 Layers[8];

void main()
{
    const float depth = TexelAt(DepthBuffer, TexCoord).r;
    const float z = NormalisedDepth(ViewDistance(depth, camera_near, camera_far), farclip);
    for (int i = 0; i < 8; ++i)
        Layers[i] = i < numlayers ? Layer(layeroffset + i, z, sigma) : vec4(0.0);
}

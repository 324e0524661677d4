// Invalidation, fragment stage of "Ombrix.SSAO": the mask that tells the occlusion pass where the
// previous frame's occlusion may not be reused. Written to an R8 target: 1 where the texel shows
// no surface, where its point was outside the previous image or behind the previous camera, or
// where the previous depth at its reprojected place lies farther from the point's reprojected
// distance L' than the tolerance 0.01 L' + 0.01 MaxDistance (the surface there was another one, or
// none); 0 elsewhere. A depth history of 1.0 (the far plane, as after allocation) invalidates
// every surface nearer than the far plane.
//
// Set by the filter (no ports): texture unit 0 this frame's depth, unit 1 the depth history (both
// nearest, window depth in the first channel); uniform location 0 vec4 Q, 1 vec3 D, 2 mat4 R
// (ViewDepth.glsl), 3 float MaxDistance (the maximum occlusion distance).
#version 430 core
#include "ViewDepth.glsl"

layout(binding = 0) uniform sampler2D Depth;
layout(binding = 1) uniform sampler2D DepthHistory;
layout(location = 0) uniform vec4 Q;
layout(location = 1) uniform vec3 D;
layout(location = 2) uniform mat4 Reprojection;
layout(location = 3) uniform float MaxDistance;

in vec2 TexCoord;
layout(location = 0) out vec4 Mask;

void main()
{
    const float depth = texture(Depth, TexCoord).r;
    float invalid = 1.0;
    vec2 previousTexCoord;
    float expected;
    if (depth < 1.0 && Reproject(ViewPosition(TexCoord, depth, Q, D), Reprojection, D, previousTexCoord, expected))
    {
        const float previous = DistanceOfDepth(texture(DepthHistory, previousTexCoord).r, D);
        invalid = abs(previous - expected) > 0.01 * expected + 0.01 * MaxDistance ? 1.0 : 0.0;
    }
    Mask = vec4(invalid, 0.0, 0.0, 1.0);
}

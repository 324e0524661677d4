// The backward point passes' vertex shader (after StochasticSamples.glsl): a sample of a pixel of
// frame B moved backward in time. Uniform location 0 vec4: (w, h, samples per pixel, accumulation
// scale). Units: 0 the backward motion, 1 A's colour, 2 B's colour, 3 A's depth, 4 B's depth.
layout(location = 0) uniform vec4 vSampling;
layout(binding = 0) uniform sampler2D BackwardMotion;
layout(binding = 1) uniform sampler2D ColorA;
layout(binding = 2) uniform sampler2D ColorB;
layout(binding = 3) uniform sampler2D DepthA;
layout(binding = 4) uniform sampler2D DepthB;

out vec4 vColor;

void PlaceBackSample()
{
    PointSample point = PointOf(gl_VertexID, vSampling);
    vec3 motion = texelFetch(BackwardMotion, point.pixel, 0).xyz;
    vec2 travel = motion.xy * vSampling.xy;
    float back = 1.0 - point.time;
    float depth = texelFetch(DepthB, point.pixel, 0).r;
    vec2 inA = point.centre + travel;
    vColor = PointColor(texelFetch(ColorB, point.pixel, 0), TexelAt(ColorA, inA, vSampling.xy),
                        TexelAt(DepthA, inA, vSampling.xy).r, depth + motion.z, back);
    depth += back * motion.z;
    gl_Position = SamplePosition(point.centre + back * travel, depth, point.index, vSampling);
    gl_PointSize = 1.0;
}

// SSAO, fragment stage of "OpenGL.SSAO": the factor by which the colour texture is multiplied
// (the filter blends with GL_DST_COLOR, GL_ZERO). No ports are declared here.
//
// Fixed by the filter: the world-space positions on texture unit 0 (w = 1 where geometry was
// drawn), the normals on unit 1; uniform location 0 the maximum occlusion distance, 1 the number
// of samples, 2 tan(vertical field of view / 2), 3 the view matrix.
//
// The samples lie on a golden-angle spiral around the pixel whose screen radius is the size of
// half the maximum distance at the pixel's view depth (at most 32 texels). A sample Q occludes
// P with normal N by max(dot(N, normalize(Q - P)), 0) when |Q - P| is below the maximum
// distance; the factor is 1 minus the mean occlusion. Geometry in a plane occludes nothing, so
// a flat surface keeps its colour; texels without geometry get 1.
#version 430 core

layout(binding = 0) uniform sampler2D Positions;
layout(binding = 1) uniform sampler2D Normals;
layout(location = 0) uniform float MaxDistance;
layout(location = 1) uniform int NumSamples;
layout(location = 2) uniform float TanHalfFov;
layout(location = 3) uniform mat4 View;

in vec2 TexCoord;
layout(location = 0) out vec4 Factor;

void main()
{
    const vec4 position = texture(Positions, TexCoord);
    if (position.w == 0.0)
    {
        Factor = vec4(1.0);
        return;
    }
    const vec3 P = position.xyz;
    const vec3 normal = texture(Normals, TexCoord).xyz;
    const float normalLength = length(normal);
    if (normalLength == 0.0)
    {
        Factor = vec4(1.0);
        return;
    }
    const vec3 N = normal / normalLength;
    const vec2 size = vec2(textureSize(Positions, 0));
    const float depth = max(-(View * vec4(P, 1.0)).z, 1e-3);
    const float radius = clamp(0.5 * MaxDistance / (depth * max(TanHalfFov, 1e-3)) * 0.5 * size.y, 1.0, 32.0);

    float occlusion = 0.0;
    const int samples = max(NumSamples, 1);
    for (int i = 0; i < samples; ++i)
    {
        const float angle = float(i) * 2.39996323;
        const float r = radius * (float(i) + 1.0) / float(samples);
        const vec2 offset = r * vec2(cos(angle), sin(angle)) / size;
        const vec4 q = texture(Positions, TexCoord + offset);
        if (q.w == 0.0)
            continue;
        const vec3 d = q.xyz - P;
        const float distance = length(d);
        if (distance > 1e-6 && distance < MaxDistance)
            occlusion += max(dot(N, d / distance), 0.0);
    }
    Factor = vec4(vec3(1.0 - occlusion / float(samples)), 1.0);
}

// ShadeBuffer: lights a deferred G-buffer with one light, Lambert plus Phong, one invocation per
// target texel. Read by "OpenGL.ShadeBuffer".
//
// Ports declared here (names stored in blueprints, keep them):
//   "Position" (sampler2D Position): world position per texel, w = 1 where geometry was drawn
//   "Normal"   (sampler2D Normal):   world normal per texel
//   "Color"    (sampler2D Color):    the surface colour per texel
// The hooked textures take the texture units from 0 on; the target is written through image unit 3.
//
// Uniforms set by the filter:
//   location 0 (float)          the shininess
//   "CameraPosition" (vec3)     the camera in the space of the positions
//   "LightSources[0]." + member  "m_iLightType" int, "m_vPosition" vec4, "m_vColor" vec4,
//                               "m_vAttenuation" vec3, "m_fSpotCutoff" float (the cone's full
//                               angle in degrees), "m_vSpotDirection" vec3
//
// With P the position, N = normalize(normal), V = normalize(CameraPosition - P), C the colour and
// Lc the light's rgb (normalising a zero vector gives the zero vector):
//   light type 2 (directional): L = normalize(m_vPosition.xyz), the direction towards the light; f = 1
//   light types 0 (point) and 1 (spot): d = |m_vPosition.xyz - P|, L = (m_vPosition.xyz - P) / d;
//     f = 1 / (a.x + a.y d + a.z d^2) with a = m_vAttenuation, or 1 when that sum is not positive;
//     a spot light has f = 0 where dot(-L, normalize(m_vSpotDirection)) < cos(m_fSpotCutoff / 2)
//   any other type: f = 0
//   NdotL = max(dot(N, L), 0); R = reflect(-L, N); s = pow(max(dot(R, V), 0), shininess) when NdotL > 0, else 0
//   Target.rgb = f Lc (C.rgb NdotL + s); Target.a = C.a
// A texel whose position has w = 0 (no geometry) gets the colour texel unchanged.
#version 430 core
#include "../ComputeTexel.glsl"

struct LightSource
{
    int m_iLightType;
    vec4 m_vPosition;
    vec4 m_vColor;
    vec3 m_vAttenuation;
    float m_fSpotCutoff;
    vec3 m_vSpotDirection;
};

uniform LightSource LightSources[1];
uniform vec3 CameraPosition;
layout(location = 0) uniform float Shininess;

#pragma ULVO_PORT_UNIFORM(Position,"Position");
uniform sampler2D Position;
#pragma ULVO_PORT_UNIFORM(Normal,"Normal");
uniform sampler2D Normal;
#pragma ULVO_PORT_UNIFORM(Color,"Color");
uniform sampler2D Color;
layout(binding = 3) writeonly uniform image2D Target;

vec3 SafeNormalize(vec3 v)
{
    float len = length(v);
    return len > 0.0 ? v / len : vec3(0.0);
}

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)))
        return;
    const vec4 position = OperandTexel(Position, texel);
    const vec4 color = OperandTexel(Color, texel);
    if (position.w == 0.0)
    {
        imageStore(Target, texel, color);
        return;
    }
    LightSource light = LightSources[0];
    const vec3 P = position.xyz;
    const vec3 N = SafeNormalize(OperandTexel(Normal, texel).xyz);
    const vec3 V = SafeNormalize(CameraPosition - P);

    vec3 L = vec3(0.0);
    float f = 0.0;
    if (light.m_iLightType == 2)
    {
        L = SafeNormalize(light.m_vPosition.xyz);
        f = 1.0;
    }
    else if (light.m_iLightType == 0 || light.m_iLightType == 1)
    {
        vec3 toLight = light.m_vPosition.xyz - P;
        float d = length(toLight);
        L = SafeNormalize(toLight);
        vec3 a = light.m_vAttenuation;
        float sum = a.x + a.y * d + a.z * d * d;
        f = sum > 0.0 ? 1.0 / sum : 1.0;
        if (light.m_iLightType == 1 &&
            dot(-L, SafeNormalize(light.m_vSpotDirection)) < cos(radians(light.m_fSpotCutoff) * 0.5))
            f = 0.0;
    }
    const float NdotL = max(dot(N, L), 0.0);
    const vec3 R = reflect(-L, N);
    const float s = NdotL > 0.0 ? pow(max(dot(R, V), 0.0), Shininess) : 0.0;
    const vec3 shaded = f * light.m_vColor.rgb * (color.rgb * NdotL + vec3(s));
    imageStore(Target, texel, vec4(shaded, color.a));
}

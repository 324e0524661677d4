// What the deferred geometry passes share: the G-buffer convention of the graph's deferred
// shading. Fragment stages include it after "#version".
//
// Surfaces (port names stored in blueprints, keep them), texture in / texture out:
//   "Position-Target" / "Position"  location 0  world-space position, w = 1 where the mesh covers
//                                               the texel (an RGBA32F target)
//   "Normal-Target"   / "Normal"    location 1  world-space unit normal, w = 0 (RGBA16F or RGBA32F)
//   "Color-Target"    / "Color"     location 2  the "Diffuse" texel at the fragment (RGBA8)
// Texels the mesh does not cover keep what they held (nothing is cleared).

#pragma ULVO_PORT_SURFACE(OutPosition,"Position-Target","Position");
layout(location = 0) out vec4 OutPosition;
#pragma ULVO_PORT_SURFACE(OutNormal,"Normal-Target","Normal");
layout(location = 1) out vec4 OutNormal;
#pragma ULVO_PORT_SURFACE(OutColor,"Color-Target","Color");
layout(location = 2) out vec4 OutColor;

// The group's "Diffuse" texture, on texture unit 0 with the pass's sampler.
uniform sampler2D sampTexture;

in vec3 WorldPosition;
in vec3 WorldNormal;
in vec2 TexCoord;

// Normalising a zero normal (a mesh without normals) gives zero rather than NaN.
vec3 UnitOrZero(vec3 v)
{
    const float length2 = dot(v, v);
    return length2 > 0.0 ? v * inversesqrt(length2) : vec3(0.0);
}

void WriteGeometryBuffer()
{
    OutPosition = vec4(WorldPosition, 1.0);
    OutNormal = vec4(UnitOrZero(WorldNormal), 0.0);
    OutColor = texture(sampTexture, TexCoord);
}

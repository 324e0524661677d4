// Layered-perspective renderer, fragment stage: the surface's diffuse colour and normal. Read by
// the filter "RPwithTextureMultiObjects" with RPwithTextureMultiObjects.vert.
//
// Ports (names stored in blueprints, keep them):
//   "Color-Target" (input) / "Color" (output)    surface vec4  the diffuse texel
//   "Normal-Target" (input) / "Normal" (output)  surface vec4  the world-space normal
//
// The diffuse texture is the sampler "sampTexture" (texture unit 0, set by the filter).
// Color = texture(sampTexture, texture coordinate).
// Normal = (n * 0.5 + 0.5, 1) with n the normalised world-space normal, or n = 0 where the
// normal has length 0 (a mesh without normals).
#version 430 core

uniform sampler2D sampTexture;

in vec2 vTexCoord;
in vec3 vWorldNormal;

#pragma ULVO_PORT_SURFACE(Color, "Color-Target", "Color");
layout(location = 0) out vec4 Color;
#pragma ULVO_PORT_SURFACE(NormalColor, "Normal-Target", "Normal");
layout(location = 1) out vec4 NormalColor;

void main()
{
    Color = texture(sampTexture, vTexCoord);
    float normalLength = length(vWorldNormal);
    vec3 n = normalLength > 0.0 ? vWorldNormal / normalLength : vec3(0.0);
    NormalColor = vec4(n * 0.5 + 0.5, 1.0);
}

// Multi-object layered-perspective renderer, vertex stage: places an object's vertices through
// the layers of five lists (the cross-section's four bounds and the depths, so that a layer may
// be asymmetric). Read by the filter "RPwithTextureMultiObjects", which sets the uniforms below by
// location and draws one object at a time; the fragment stage (RPwithTextureMultiObjects.frag)
// writes the colour and the normal.
//
// Ports (names stored in blueprints, keep them):
//   "Positions"      attribute vec3  vertex position in model space (3 floats per vertex)
//   "Normals"        attribute vec3  vertex normal in model space (3 floats per vertex)
//   "TextureCoords"  attribute vec2  texture coordinate (2 floats per vertex)
//
// Uniforms set by the filter:
//   location 0   mat4       World         model to world space
//   location 1   mat3       NormalMatrix  transpose of the inverse of World's upper-left 3x3
//   location 2   mat4       Projection    depth range from the first and last layer depth
//   location 3   mat4       View          world to eye space
//   location 4   int        LayerCount    L, the number of layer boundaries (at most 20)
//   location 10  float[20]  Right         right bound of the cross-section at boundary i
//   location 30  float[20]  Left          left bound at boundary i
//   location 50  float[20]  Top           top bound at boundary i
//   location 70  float[20]  Bottom        bottom bound at boundary i
//   location 90  float[20]  Depths        eye-space distance of boundary i (increasing)
//
// The layer mapping (LayerMapping.glsl): e = View * World * (P, 1) at eye depth d = -e.z; with
// L >= 1 each bound at d is LayerBoundAt(bound list, Depths, L, d) (between Depths[i] and
// Depths[i+1] the bounds of i and i+1 interpolated at d, before Depths[0] and beyond
// Depths[L-1] the nearest cross-section scaled through the eye), and e becomes (x' d, y' d, e.z, 1)
// with x' = (2 e.x - (right + left)) / (right - left), y' = (2 e.y - (top + bottom)) /
// (top - bottom). With L = 0 e stays as it is. gl_Position = Projection * e; Right = Top = Depths
// and Left = Bottom = -Depths give the plain 90-degree perspective.
// The stage hands on the texture coordinate and the world-space normal NormalMatrix * Normal.
#version 430 core

#include "LayerMapping.glsl"

layout(location = 0) uniform mat4 World;
layout(location = 1) uniform mat3 NormalMatrix;
layout(location = 2) uniform mat4 Projection;
layout(location = 3) uniform mat4 View;
layout(location = 4) uniform int LayerCount;
layout(location = 10) uniform float Right[MaxLayerCount];
layout(location = 30) uniform float Left[MaxLayerCount];
layout(location = 50) uniform float Top[MaxLayerCount];
layout(location = 70) uniform float Bottom[MaxLayerCount];
layout(location = 90) uniform float Depths[MaxLayerCount];

#pragma ULVO_PORT_ATTRIBUTE(Position, "Positions");
layout(location = 0) in vec3 Position;
#pragma ULVO_PORT_ATTRIBUTE(Normal, "Normals");
layout(location = 1) in vec3 Normal;
#pragma ULVO_PORT_ATTRIBUTE(TexCoord, "TextureCoords");
layout(location = 2) in vec2 TexCoord;

out vec2 vTexCoord;
out vec3 vWorldNormal;

void main()
{
    vec4 eye = View * World * vec4(Position, 1.0);
    if (eye.w != 0.0)
        eye /= eye.w;
    if (LayerCount >= 1)
    {
        float d = -eye.z;
        vec4 bounds = vec4(LayerBoundAt(Right, Depths, LayerCount, d), LayerBoundAt(Left, Depths, LayerCount, d),
                           LayerBoundAt(Top, Depths, LayerCount, d), LayerBoundAt(Bottom, Depths, LayerCount, d));
        eye = LayerMapped(eye, bounds);
    }
    gl_Position = Projection * eye;
    vTexCoord = TexCoord;
    vWorldNormal = NormalMatrix * Normal;
}

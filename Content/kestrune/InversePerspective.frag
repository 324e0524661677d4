// Inverse perspective pass, fragment stage: the node's colour from its diffuse texture and its id
// as a colour. Read by the filter "InversePerspective" with InversePerspective.vert.
//
// Ports (names stored in blueprints, keep them):
//   "Color-Target" (input) / "Color" (output)    surface vec4  the node's colour
//   "NodeId-Target" (input) / "NodeId" (output)  surface vec4  the node's id colour
//
// Uniforms set by the filter:
//   location 10  int  NodeId  the id of the node being drawn
// The diffuse texture is read from texture unit 0 (not a port).
//
// Color is the diffuse texel at the texture coordinate lit by a light at the eye (NodeShading.glsl:
// (T.rgb * k, T.a) with k = |dot(normalize(N), normalize(V))|, N the world-space normal, V the
// vector to the camera; k = 1 where N or V has length 0, so a mesh without normals is unlit).
// NodeId = (id mod 256, (id / 256) mod 256, (id / 65536) mod 256, 255) / 255, so that a pixel
// with a node has alpha 1 and one cleared to alpha 0 has none.
#version 430 core

#include "NodeShading.glsl"

layout(location = 10) uniform int NodeId;
layout(binding = 0) uniform sampler2D DiffuseTexture;

in vec2 vTexCoord;
in vec3 vWorldNormal;
in vec3 vToCamera;

#pragma ULVO_PORT_SURFACE(Color, "Color-Target", "Color");
layout(location = 0) out vec4 Color;
#pragma ULVO_PORT_SURFACE(NodeIdColor, "NodeId-Target", "NodeId");
layout(location = 1) out vec4 NodeIdColor;

void main()
{
    Color = LitByEye(texture(DiffuseTexture, vTexCoord), vWorldNormal, vToCamera);
    NodeIdColor = IdColor(NodeId);
}

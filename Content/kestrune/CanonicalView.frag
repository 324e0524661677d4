// Canonical view, fragment stage: the node's colour from its diffuse texture and its building
// number as a colour. Read by the filter "CanonicalView" with CanonicalView.vert.
//
// Ports (names stored in blueprints, keep them):
//   "Color-Target" (input) / "Color" (output)    surface vec4  the node's colour
//   "NodeId-Target" (input) / "NodeId" (output)  surface vec4  the node's building number
//
// Uniforms set by the filter:
//   location 8  int  BuildingNumber  1, 2, 3 ... for the buildings shown in canonical view, else 0
// The diffuse texture is read from texture unit 0 (not a port).
//
// Color is the diffuse texel lit by a light at the eye and NodeId the id colour of the building
// number (both NodeShading.glsl).
#version 430 core

#include "NodeShading.glsl"

layout(location = 8) uniform int BuildingNumber;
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
    NodeIdColor = IdColor(BuildingNumber);
}

// Simple mesh shading, fragment stage: one light, Blinn-Phong, the material's colours, no
// textures. Read by "OpenGL.Shade.SimpleMesh" and by the frustum display "DrawingFrustum".
//
// Ports (names stored in blueprints, keep them):
//   "Color-Target" (input) / "Color" (output)  surface vec4  the lit colour, written to the
//                                               texture connected to "Color-Target"
//
// Uniforms and lighting: SimpleLighting.glsl (one light, the material's colours, the camera).
#version 430 core

#include "../SimpleLighting.glsl"

in vec3 WorldPosition;
in vec3 WorldNormal;

#pragma ULVO_PORT_SURFACE(Color, "Color-Target", "Color");
layout(location = 0) out vec4 Color;

void main()
{
    Color = SimpleLighting(WorldPosition, WorldNormal);
}

// Layered-perspective projection, fragment stage: lights the mesh with one light and the group's
// material (SimpleLighting.glsl holds the uniforms by name and the formula). Read by the filter
// "InversePerspective" of the layered-perspective projection plug-in.
//
// Ports (names stored in blueprints, keep them):
//   "Color-Target" (input) / "Color" (output)  surface vec4  the colour, written to the texture
//                                               connected to "Color-Target"
//
// Uniform set by the filter:
//   location 86  int  ShadingMode  0 (the filter sets 0 before every draw): the lit colour; any
//                                  other value: the material's diffuse colour, unlit
#version 430 core

#include "../Shader/SimpleLighting.glsl"

layout(location = 86) uniform int ShadingMode;

in vec3 WorldPosition;
in vec3 WorldNormal;

#pragma ULVO_PORT_SURFACE(Color, "Color-Target", "Color");
layout(location = 0) out vec4 Color;

void main()
{
    Color = ShadingMode == 0 ? SimpleLighting(WorldPosition, WorldNormal) : u_Material.m_vDiffuse;
}

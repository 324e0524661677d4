// Cube-map visualizer, fragment stage: the cube map's texel in the direction of the interpolated
// world-space normal. Only the side of the mesh that faces the camera shows it: fragments whose
// normal points away from "CameraPosition" are discarded, so an open mesh shows no inside.
//
// Ports (names stored in blueprints, keep them):
//   "Color-Target" / "Color"  surface vec4 at location 0: the target texture, handed on after the pass
//
// Set by the filter: the cube map on texture unit 0 with its sampler; "CameraPosition" (vec3, the
// camera in world space) by name.
#version 430 core

layout(binding = 0) uniform samplerCube CubeMap;
uniform vec3 CameraPosition;

in vec3 WorldPosition;
in vec3 WorldNormal;

#pragma ULVO_PORT_SURFACE(FragColor, "Color-Target", "Color");
layout(location = 0) out vec4 FragColor;

void main()
{
    if (dot(WorldNormal, CameraPosition - WorldPosition) < 0.0)
        discard;
    FragColor = texture(CubeMap, WorldNormal);
}

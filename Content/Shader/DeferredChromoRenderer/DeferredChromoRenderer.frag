// DeferredChromoRenderer, fragment stage of "OpenGL.Render.DeferredChromo": the G-buffer of the
// deferred pass, plus the distance from the camera for depth-dependent colouring.
// Uniform: location 3 vec3 CameraPosition, the eye in the mesh's object space (the filter's
// (View * World)^-1 translation).
// Ports (surfaces, stored in blueprints):
//   "Position-Target" / "Position"  location 0  world-space position, w = 1
//   "Normal-Target"   / "Normal"    location 1  world-space unit normal, w = 0
//   "Color-Target"    / "Color"     location 2  the "Diffuse" texel (sampTexture, unit 0)
//   "Distance-Target" / "Distance"  location 3  d = length(ObjectPosition - CameraPosition) in all
//                                               four channels: the distance from the eye in object
//                                               units (an R32F or RGBA32F target)
#version 430 core
#include "../DeferredGeometry.glsl"

layout(location = 3) uniform vec3 CameraPosition;

in vec3 ObjectPosition;

#pragma ULVO_PORT_SURFACE(OutDistance,"Distance-Target","Distance");
layout(location = 3) out vec4 OutDistance;

void main()
{
    WriteGeometryBuffer();
    OutDistance = vec4(length(ObjectPosition - CameraPosition));
}

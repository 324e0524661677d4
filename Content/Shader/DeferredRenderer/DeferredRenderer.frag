// DeferredRenderer, fragment stage of "OpenGL.Render.Deferred": writes the G-buffer.
// Ports (surfaces, stored in blueprints), declared in DeferredGeometry.glsl:
//   "Position-Target" / "Position"  location 0  world-space position, w = 1
//   "Normal-Target"   / "Normal"    location 1  world-space unit normal, w = 0
//   "Color-Target"    / "Color"     location 2  the "Diffuse" texel (sampTexture, unit 0)
#version 430 core
#include "../DeferredGeometry.glsl"

void main()
{
    WriteGeometryBuffer();
}

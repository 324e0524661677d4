// Bounding box display, fragment stage: one colour for the whole draw (grey faces, then the red
// outline). Read by the filter "Bounding.Box.Display" with BoundingBoxDisplay.vert.
//
// Ports (names stored in blueprints, keep them):
//   "Color-Target" (input) / "Color" (output)  surface vec4  the box's colour
//
// Uniforms set by the filter:
//   location 1  vec4  BoxColor  the colour of the draw
#version 430 core

layout(location = 1) uniform vec4 BoxColor;

#pragma ULVO_PORT_SURFACE(Color, "Color-Target", "Color");
layout(location = 0) out vec4 Color;

void main()
{
    Color = BoxColor;
}

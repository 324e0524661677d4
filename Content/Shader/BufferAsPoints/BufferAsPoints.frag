// Buffer as points, fragment stage: writes the point colour set by "OpenGL.BufferAsPoints".
//
// Ports (names stored in blueprints, keep them):
//   "Color-Target" (input) / "Color" (output)  surface vec4  the texture the points are drawn into
//
// Fixed by the filter:
//   uniform location 0   vec3  the point colour (the filter's "Color" input, red without one)
//
// Color = (PointColor, 1)
#version 430 core

layout(location = 0) uniform vec3 PointColor;

#pragma ULVO_PORT_SURFACE(Color, "Color-Target", "Color");
layout(location = 0) out vec4 Color;

void main()
{
    Color = vec4(PointColor, 1.0);
}

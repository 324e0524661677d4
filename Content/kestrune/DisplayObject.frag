// Display object, fragment stage: the node's colour is its diffuse texel. Read by the filter
// "DisplayObject" with DisplayObject.vert.
//
// Ports (names stored in blueprints, keep them):
//   "Color-Target" (input) / "Color" (output)  surface vec4  the node's colour
//
// The diffuse texture is read from texture unit 0 (not a port).
#version 430 core

layout(binding = 0) uniform sampler2D DiffuseTexture;

in vec2 vTexCoord;

#pragma ULVO_PORT_SURFACE(Color, "Color-Target", "Color");
layout(location = 0) out vec4 Color;

void main()
{
    Color = texture(DiffuseTexture, vTexCoord);
}

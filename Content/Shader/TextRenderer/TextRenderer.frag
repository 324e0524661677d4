// Text renderer, fragment stage: writes the text colour where the font has ink and discards the
// rest, so the target keeps what it held between and around the strokes (the filter enables no
// blending). Read by "OpenGL.TextRenderer" with TextRenderer.vert, which documents the inputs.
// No annotated ports.
//
// Inputs set by the filter:
//   texture unit 0  sampler2D  Font: the font image, 95 glyph cells of 10 x 20 texels side by
//                              side, grey, ink 1 and background 0
//   location 3  uniform vec3   TextColor
//
// Output: colour attachment 0 = (TextColor, 1) where the font's red channel at FontCoordinate is
// at least 0.5; the fragment is discarded otherwise. A cell is always drawn at the font's own size,
// so the font is read at level of detail 0: magnified, that is linearly between the four texels
// around FontCoordinate. (Left to derivatives, the level of detail would come out at 0 plus or
// minus the driver's rounding, and a text between pixels would be read from the nearest texel,
// or partly from a coarser mip-map level, depending on it.)
#version 430 core

layout(location = 3) uniform vec3 TextColor;
layout(binding = 0) uniform sampler2D Font;

in vec2 FontCoordinate;

layout(location = 0) out vec4 FragColor;

void main()
{
	if (textureLod(Font, FontCoordinate, 0.0).r < 0.5)
		discard;
	FragColor = vec4(TextColor, 1.0);
}

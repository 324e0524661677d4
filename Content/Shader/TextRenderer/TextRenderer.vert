// Text renderer, vertex stage: places one character cell of a line. Read by "OpenGL.TextRenderer",
// which draws each line as one instanced triangle strip over the unit square, one instance per
// character; the fragment stage (TextRenderer.frag) looks the glyph up in the font.
// No annotated ports: the filter sets every input itself.
//
// Inputs set by the filter:
//   location 0  in vec3   Corner: corner of the unit square, x and y in {0, 1}, z = 0, per vertex
//   location 1  in int    Glyph: glyph index of the character (code - 32), one per instance
//   location 0  uniform float  GlyphWidth: width of one glyph cell in font texture coordinates (1/95)
//   location 1  uniform vec2   CellSize: one character cell in normalized device coordinates,
//                              10 x 20 target pixels: (20 / width, 40 / height)
//   location 2  uniform vec2   LineOrigin: lower-left corner of the line's first cell, in
//                              normalized device coordinates
//   location 3  uniform vec3   TextColor (fragment stage)
//
// Instance i covers LineOrigin + (i + Corner.xy) * CellSize; its font coordinates are
// ((Glyph + Corner.x) * GlyphWidth, Corner.y), so that every target pixel of the cell meets the
// centre of one font texel. A glyph index outside 0 to 94 (a byte that is no printable ASCII
// character) collapses its cell onto one point outside the view: it draws nothing.
#version 430 core

layout(location = 0) uniform float GlyphWidth;
layout(location = 1) uniform vec2 CellSize;
layout(location = 2) uniform vec2 LineOrigin;

layout(location = 0) in vec3 Corner;
layout(location = 1) in int Glyph;

out vec2 FontCoordinate;

out gl_PerVertex
{
	vec4 gl_Position;
};

void main()
{
	if (Glyph < 0 || Glyph > 94)
	{
		FontCoordinate = vec2(0.0);
		gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
		return;
	}
	vec2 cell = vec2(float(gl_InstanceID), 0.0) + Corner.xy;
	FontCoordinate = vec2((float(Glyph) + Corner.x) * GlyphWidth, Corner.y);
	gl_Position = vec4(LineOrigin + cell * CellSize, 0.0, 1.0);
}

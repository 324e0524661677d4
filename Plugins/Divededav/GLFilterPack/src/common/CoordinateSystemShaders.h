// The coordinate-system display's program: a vertex stage placing the arrows and a head-light
// fragment stage, built from these sources by "OpenGL.ShowCoordinateSystem".
#pragma once

namespace DivededavGLFilterPack
{
namespace CoordinateSystemShaders
{
// Uniforms 0 MVP, 1 ModelView, 2 NormalMatrix; inputs 0 Position, 1 Normal, 2 Color.
inline const char* const VertexSource = R"(#version 430 core
layout( location = 0 ) uniform mat4 MVP;
layout( location = 1 ) uniform mat4 ModelView;
layout( location = 2 ) uniform mat3 NormalMatrix;

layout( location = 0 ) in vec3 Position;
layout( location = 1 ) in vec3 Normal;
layout( location = 2 ) in vec3 Color;

out gl_PerVertex
{
	vec4 gl_Position;
};

out block
{
	vec3 Normal;
	vec3 ViewSpace;
	vec3 Color;
} Out;

void main()
{
	Out.Color = Color;
	Out.Normal = NormalMatrix * Normal;
	Out.ViewSpace = ( ModelView * vec4( Position, 1.0 ) ).xyz;
	gl_Position = MVP * vec4( Position, 1.0 );
}
)";

// A head light: Lambert towards the eye with the interpolated normal as it comes (a scaled frame
// shades darker), alpha 1.
inline const char* const FragmentSource = R"(#version 430 core
in block
{
	vec3 Normal;
	vec3 ViewSpace;
	vec3 Color;
} In;

layout( location = 0 ) out vec4 o_FragData;

void main()
{
	float fLambert = max( dot( normalize( -In.ViewSpace ), In.Normal ), 0.0 );
	o_FragData = vec4( fLambert * In.Color, 1.0 );
}
)";
} // namespace CoordinateSystemShaders
} // namespace DivededavGLFilterPack

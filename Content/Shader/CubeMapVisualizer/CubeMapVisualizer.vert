// Cube-map visualizer, vertex stage: places a mesh vertex and hands its world-space position and
// normal to the fragment stage, which looks the cube map up along the normal.
// Read by "OpenGL.CubeMapVisualizer", which sets the uniforms below and takes the annotated ports
// from this file and the fragment stage's.
//
// Ports (names stored in blueprints, keep them):
//   "Positions"  attribute vec3  vertex position in object space (3 floats per vertex)
//   "Normals"    attribute vec3  vertex normal in object space (3 floats per vertex)
//
// Uniforms set by the filter:
//   location 0  mat4  MVP: Projection * View * World
//   location 1  mat4  World: object to world space
//   location 2  mat3  NormalMatrix: transpose of the inverse of World's upper-left 3x3
#version 430 core

layout(location = 0) uniform mat4 MVP;
layout(location = 1) uniform mat4 World;
layout(location = 2) uniform mat3 NormalMatrix;

#pragma ULVO_PORT_ATTRIBUTE(Position, "Positions");
layout(location = 0) in vec3 Position;
#pragma ULVO_PORT_ATTRIBUTE(Normal, "Normals");
layout(location = 1) in vec3 Normal;

out vec3 WorldPosition;
out vec3 WorldNormal;

void main()
{
    WorldPosition = (World * vec4(Position, 1.0)).xyz;
    WorldNormal = NormalMatrix * Normal;
    gl_Position = MVP * vec4(Position, 1.0);
}

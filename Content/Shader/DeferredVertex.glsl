// The vertex stage the deferred geometry passes share: places a mesh vertex and hands its
// world-space position and normal and its texture coordinate on.
//
// Attributes set by the passes (no ports): location 0 vec3 Position (object space), location 1
// vec3 Normal (object space), location 2 vec2 TexCoord.
// Uniforms set by the passes: location 0 mat4 MVP = Projection * View * World, location 1 mat4
// World, location 2 mat3 NormalMatrix = transpose of the inverse of World's upper-left 3x3.
// Outputs: WorldPosition = (World * (Position, 1)).xyz, WorldNormal = NormalMatrix * Normal,
// TexCoord, and ObjectPosition = Position (for stages that work in object space).

layout(location = 0) uniform mat4 MVP;
layout(location = 1) uniform mat4 World;
layout(location = 2) uniform mat3 NormalMatrix;

layout(location = 0) in vec3 Position;
layout(location = 1) in vec3 Normal;
layout(location = 2) in vec2 InTexCoord;

out vec3 WorldPosition;
out vec3 WorldNormal;
out vec2 TexCoord;
out vec3 ObjectPosition;

void main()
{
    gl_Position = MVP * vec4(Position, 1.0);
    WorldPosition = (World * vec4(Position, 1.0)).xyz;
    WorldNormal = NormalMatrix * Normal;
    TexCoord = InTexCoord;
    ObjectPosition = Position;
}

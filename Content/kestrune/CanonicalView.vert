// Canonical view, vertex stage: shows each building as if seen from the canonical elevation.
// Read by the filter "CanonicalView", which sets the uniforms below by location and draws one node
// at a time; the fragment stage (CanonicalView.frag) writes the node's colour and building number.
//
// Ports (names stored in blueprints, keep them):
//   "Positions"      attribute vec3  vertex position in model space (3 floats per vertex)
//   "Normals"        attribute vec3  vertex normal in model space (3 floats per vertex)
//   "TextureCoords"  attribute vec2  texture coordinate (2 floats per vertex)
//
// Uniforms set by the filter:
//   location 0  mat4   ModelViewProjection  projection * view * world
//   location 1  mat4   World                model to world space
//   location 2  mat3   NormalMatrix         transpose of the inverse of World's upper-left 3x3
//   location 3  float  CanonicalAngle       the elevation (radians) buildings are seen from
//   location 4  vec3   CameraPosition       the camera in model space
//   location 5  vec3   TopCentre            centre of the top of the node's bounding box
//   location 6  float  Bottom               lowest y of the node's bounding box
//   location 7  int    Mode                 2: a building in canonical view; 3: drawn as it is
//   location 8  int    BuildingNumber       (fragment stage)
//
// Mode 3 draws P with gl_Position = ModelViewProjection * (P, 1).
// Mode 2 tilts the node about its foot F = (TopCentre.x, Bottom, TopCentre.z) so that the camera
// sees it from the elevation CanonicalAngle whatever its own elevation:
//   D = CameraPosition - F, H = (D.x, 0, D.z). With |H| = 0 (the camera straight above or below
//   the foot) nothing is tilted. Otherwise h = H / |H|, e = atan(D.y, |H|) is the camera's
//   elevation seen from the foot, t = CanonicalAngle - e, and every point turns about the
//   horizontal axis a = (h.z, 0, -h.x) through F by the angle t (Rodrigues:
//   v' = v cos t + (a x v) sin t + a (a . v)(1 - cos t), v = P - F, P' = F + v'), which moves
//   the top towards the camera for t > 0. Normals turn with it.
// The stage hands on the texture coordinate, the world-space normal NormalMatrix * Normal and
// the world-space vector from the vertex to the camera.
#version 430 core

layout(location = 0) uniform mat4 ModelViewProjection;
layout(location = 1) uniform mat4 World;
layout(location = 2) uniform mat3 NormalMatrix;
layout(location = 3) uniform float CanonicalAngle;
layout(location = 4) uniform vec3 CameraPosition;
layout(location = 5) uniform vec3 TopCentre;
layout(location = 6) uniform float Bottom;
layout(location = 7) uniform int Mode;

#pragma ULVO_PORT_ATTRIBUTE(Position, "Positions");
layout(location = 0) in vec3 Position;
#pragma ULVO_PORT_ATTRIBUTE(Normal, "Normals");
layout(location = 1) in vec3 Normal;
#pragma ULVO_PORT_ATTRIBUTE(TexCoord, "TextureCoords");
layout(location = 2) in vec2 TexCoord;

out vec2 vTexCoord;
out vec3 vWorldNormal;
out vec3 vToCamera;

vec3 Turn(vec3 v, vec3 axis, float c, float s)
{
    return v * c + cross(axis, v) * s + axis * dot(axis, v) * (1.0 - c);
}

void main()
{
    vec3 p = Position;
    vec3 n = Normal;
    if (Mode == 2)
    {
        vec3 foot = vec3(TopCentre.x, Bottom, TopCentre.z);
        vec3 d = CameraPosition - foot;
        float horizontal = length(d.xz);
        if (horizontal > 0.0)
        {
            vec2 h = d.xz / horizontal;
            vec3 axis = vec3(h.y, 0.0, -h.x);
            float t = CanonicalAngle - atan(d.y, horizontal);
            float c = cos(t);
            float s = sin(t);
            p = foot + Turn(Position - foot, axis, c, s);
            n = Turn(Normal, axis, c, s);
        }
    }
    gl_Position = ModelViewProjection * vec4(p, 1.0);
    vTexCoord = TexCoord;
    vWorldNormal = NormalMatrix * n;
    vToCamera = (World * vec4(CameraPosition, 1.0)).xyz - (World * vec4(p, 1.0)).xyz;
}

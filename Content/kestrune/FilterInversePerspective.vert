// Layered-perspective projection, vertex stage: places a mesh's vertices through the layers of
// four plane lists. Read by the filter "InversePerspective" of the layered-perspective projection
// plug-in (also registered as "InversePerspective.FrustumPlanes"), which sets the uniforms below
// by location; the fragment stage (FilterInversePerspective.frag) lights the mesh.
//
// Ports (names stored in blueprints, keep them):
//   "Positions"  attribute vec3  vertex position in model space (3 floats per vertex)
//   "Normals"    attribute vec3  vertex normal in model space (3 floats per vertex)
//
// Uniforms set by the filter:
//   location 0   mat4       World           model to world space
//   location 1   mat3       NormalMatrix    transpose of the inverse of World's upper-left 3x3
//   location 2   mat4       Projection      depth range from the first and last layer depth
//   location 3   mat4       View            world to eye space
//   location 5   int        LayerCount      L, the number of layer boundaries (at most 20)
//   location 6   float[20]  PlanesX         X[i], half-width of the cross-section at boundary i
//   location 26  float[20]  PlanesY         Y[i], half-height of the cross-section at boundary i
//   location 46  float[20]  PlanesRotation  R[i], the turn of layer i in degrees
//   location 66  float[20]  PlanesZ         Z[i], eye-space distance of boundary i (increasing)
//
// The mapping: e = View * World * (P, 1) at eye depth d = -e.z. With L >= 1:
//   - the rotation: layer k is the last i below L with Z[i] <= d (0 when there is none); e.xy is
//     turned about the viewing axis by R[k] degrees, counter-clockwise as seen by the camera, so
//     what lies in layer k appears turned by R[k];
//   - the layer mapping (LayerMapping.glsl): the bounds at d are right = LayerBoundAt(X, Z, L, d),
//     left = -right, top = LayerBoundAt(Y, Z, L, d), bottom = -top (between Z[i] and Z[i+1] the
//     bounds of i and i+1 interpolated at d, before Z[0] and beyond Z[L-1] the nearest
//     cross-section scaled through the eye), and e becomes (x' d, y' d, e.z, 1) with
//     x' = (2 e.x - (right + left)) / (right - left), y' = (2 e.y - (top + bottom)) / (top - bottom).
// With L = 0 e stays as it is. gl_Position = Projection * e; X[i] = Y[i] = Z[i] with every R[i] = 0
// gives the plain 90-degree perspective.
// The stage hands on the world-space position and the world-space normal NormalMatrix * Normal.
#version 430 core

#include "LayerMapping.glsl"

layout(location = 0) uniform mat4 World;
layout(location = 1) uniform mat3 NormalMatrix;
layout(location = 2) uniform mat4 Projection;
layout(location = 3) uniform mat4 View;
layout(location = 5) uniform int LayerCount;
layout(location = 6) uniform float PlanesX[MaxLayerCount];
layout(location = 26) uniform float PlanesY[MaxLayerCount];
layout(location = 46) uniform float PlanesRotation[MaxLayerCount];
layout(location = 66) uniform float PlanesZ[MaxLayerCount];

#pragma ULVO_PORT_ATTRIBUTE(Position, "Positions");
layout(location = 0) in vec3 Position;
#pragma ULVO_PORT_ATTRIBUTE(Normal, "Normals");
layout(location = 1) in vec3 Normal;

out vec3 WorldPosition;
out vec3 WorldNormal;

void main()
{
    vec4 world = World * vec4(Position, 1.0);
    vec4 eye = View * world;
    if (eye.w != 0.0)
        eye /= eye.w;
    if (LayerCount >= 1)
    {
        float d = -eye.z;
        int layer = 0;
        for (int i = 0; i < min(LayerCount, MaxLayerCount); ++i)
            if (PlanesZ[i] <= d)
                layer = i;
        float angle = radians(PlanesRotation[layer]);
        eye.xy = mat2(cos(angle), sin(angle), -sin(angle), cos(angle)) * eye.xy;
        float right = LayerBoundAt(PlanesX, PlanesZ, LayerCount, d);
        float top = LayerBoundAt(PlanesY, PlanesZ, LayerCount, d);
        eye = LayerMapped(eye, vec4(right, -right, top, -top));
    }
    gl_Position = Projection * eye;
    WorldPosition = world.xyz;
    WorldNormal = NormalMatrix * Normal;
}

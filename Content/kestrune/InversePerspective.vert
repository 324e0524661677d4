// Inverse perspective pass, vertex stage: places the vertices of one scene node in one of three
// projection modes. Read by the filter "InversePerspective", which sets the uniforms below by
// location and draws one node at a time; the fragment stage (InversePerspective.frag) writes the
// node's colour and id.
//
// Ports (names stored in blueprints, keep them):
//   "Positions"      attribute vec3  vertex position in model space (3 floats per vertex)
//   "Normals"        attribute vec3  vertex normal in model space (3 floats per vertex)
//   "TextureCoords"  attribute vec2  texture coordinate (2 floats per vertex)
//
// Uniforms set by the filter:
//   location 0   mat4     World             model to world space
//   location 1   mat3     NormalMatrix      transpose of the inverse of World's upper-left 3x3
//   location 2   mat4     Projection
//   location 3   mat4     View
//   location 4   int      LayerCount        n: the number of layer depths - 1
//   location 5   int      IsBuilding        1 when the node's name begins with a building prefix
//   location 6   vec3     CameraPosition    the camera in model space
//   location 7   vec3     BoxCenter         centre of the node's bounding box (model space)
//   location 8   vec3     BoxMin            minimum corner of the node's bounding box
//   location 9   vec3     BoxMax            maximum corner of the node's bounding box
//   location 10  int      NodeId            (fragment stage)
//   location 11  int      ProjectionMode    0 regular, 1 inverse, 2 inception
//   location 20  float[]  LayerDepths       d0 .. dn (at most 17 are read)
//   location 40  vec2[]   LayerOffsets      one (x, y) pair per layer (at most 16 are read)
//
// Mode 0 draws P with gl_Position = Projection * View * World * (P, 1).
// Modes 1 and 2 (with n >= 1; with n < 1 they draw as mode 0):
//   z = |BoxCenter - CameraPosition|, the node's distance from the camera in model space.
//   L = the largest i in 0 .. min(n, 16) - 1 with d_i <= z, or 0 when there is none: the
//       node's layer.
//   s = z / d0 in mode 1, z / d_L in mode 2, for a building node whose box is not empty
//       (BoxMin <= BoxMax on every axis); s = 1 for every other node, and also when the divisor
//       is not above 0. Inverse perspective: a building keeps the size it would have at the near
//       plane (mode 1) or at its layer's front (mode 2), so far buildings do not shrink.
//   A = (BoxCenter.x, BoxMin.y, BoxCenter.z), the middle of the box's floor: the building grows
//       about it and stays on the ground: P' = A + s (P - A).
//   c = Projection * View * World * (P', 1); gl_Position = (c.xy + LayerOffsets[L] * c.w, c.z,
//       c.w): the layer's offset shifts the node by LayerOffsets[L] in normalised device
//       coordinates.
// The stage hands on the texture coordinate, the world-space normal NormalMatrix * Normal and
// the world-space vector from the vertex to the camera.
#version 430 core

const int MaxLayers = 16;

layout(location = 0) uniform mat4 World;
layout(location = 1) uniform mat3 NormalMatrix;
layout(location = 2) uniform mat4 Projection;
layout(location = 3) uniform mat4 View;
layout(location = 4) uniform int LayerCount;
layout(location = 5) uniform int IsBuilding;
layout(location = 6) uniform vec3 CameraPosition;
layout(location = 7) uniform vec3 BoxCenter;
layout(location = 8) uniform vec3 BoxMin;
layout(location = 9) uniform vec3 BoxMax;
layout(location = 11) uniform int ProjectionMode;
layout(location = 20) uniform float LayerDepths[MaxLayers + 1];
layout(location = 40) uniform vec2 LayerOffsets[MaxLayers];

#pragma ULVO_PORT_ATTRIBUTE(Position, "Positions");
layout(location = 0) in vec3 Position;
#pragma ULVO_PORT_ATTRIBUTE(Normal, "Normals");
layout(location = 1) in vec3 Normal;
#pragma ULVO_PORT_ATTRIBUTE(TexCoord, "TextureCoords");
layout(location = 2) in vec2 TexCoord;

out vec2 vTexCoord;
out vec3 vWorldNormal;
out vec3 vToCamera;

void main()
{
    vec3 p = Position;
    vec2 offset = vec2(0.0);
    if ((ProjectionMode == 1 || ProjectionMode == 2) && LayerCount >= 1)
    {
        float z = length(BoxCenter - CameraPosition);
        int layers = min(LayerCount, MaxLayers);
        int layer = 0;
        for (int i = 0; i < layers; ++i)
            if (LayerDepths[i] <= z)
                layer = i;
        offset = LayerOffsets[layer];
        float front = ProjectionMode == 1 ? LayerDepths[0] : LayerDepths[layer];
        bool boxFilled = all(lessThanEqual(BoxMin, BoxMax));
        float s = (IsBuilding == 1 && boxFilled && front > 0.0) ? z / front : 1.0;
        vec3 anchor = vec3(BoxCenter.x, BoxMin.y, BoxCenter.z);
        p = anchor + s * (Position - anchor);
    }
    vec4 world = World * vec4(p, 1.0);
    vec4 clip = Projection * View * world;
    gl_Position = vec4(clip.xy + offset * clip.w, clip.zw);
    vTexCoord = TexCoord;
    vWorldNormal = NormalMatrix * Normal;
    vToCamera = (World * vec4(CameraPosition, 1.0)).xyz - world.xyz;
}

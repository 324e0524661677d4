// Inverse perspective pass, fragment stage: the node's colour from its diffuse texture and its id
// as a colour. Read by the filter "InversePerspective" with InversePerspective.vert.
//
// Ports (names stored in blueprints, keep them):
//   "Color-Target" (input) / "Color" (output)    surface vec4  the node's colour
//   "NodeId-Target" (input) / "NodeId" (output)  surface vec4  the node's id colour
//
// Uniforms set by the filter:
//   location 10  int  NodeId  the id of the node being drawn
// The diffuse texture is read from texture unit 0 (not a port).
//
// With T the diffuse texel at the texture coordinate, N = the world-space normal and V = the
// vector to the camera: Color = (T.rgb * k, T.a) with k = |dot(normalize(N), normalize(V))|, a
// light at the eye; k = 1 where N or V has length 0 (a mesh without normals is drawn unlit).
// NodeId = (id mod 256, (id / 256) mod 256, (id / 65536) mod 256, 255) / 255, so that a pixel
// with a node has alpha 1 and one cleared to alpha 0 has none.
#version 430 core

layout(location = 10) uniform int NodeId;
layout(binding = 0) uniform sampler2D DiffuseTexture;

in vec2 vTexCoord;
in vec3 vWorldNormal;
in vec3 vToCamera;

#pragma ULVO_PORT_SURFACE(Color, "Color-Target", "Color");
layout(location = 0) out vec4 Color;
#pragma ULVO_PORT_SURFACE(NodeIdColor, "NodeId-Target", "NodeId");
layout(location = 1) out vec4 NodeIdColor;

void main()
{
    vec4 texel = texture(DiffuseTexture, vTexCoord);
    float normalLength = length(vWorldNormal);
    float toCameraLength = length(vToCamera);
    float k = (normalLength > 0.0 && toCameraLength > 0.0)
                  ? abs(dot(vWorldNormal / normalLength, vToCamera / toCameraLength))
                  : 1.0;
    Color = vec4(texel.rgb * k, texel.a);
    int id = NodeId;
    NodeIdColor = vec4(float(id & 255), float((id >> 8) & 255), float((id >> 16) & 255), 255.0) / 255.0;
}

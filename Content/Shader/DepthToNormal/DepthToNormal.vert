// DepthToNormal, vertex stage: a triangle strip of four vertices covering the viewport, made from
// the vertex index alone (the filter binds no vertex buffer): (-1, -1), (1, -1), (-1, 1), (1, 1).
// No ports are declared here; the fragment stage declares "Depth Texture".
#version 430 core

void main()
{
    const vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}

#version 430
// StochasticConvexHull: each triangle becomes the area it sweeps from frame A to frame B: the
// triangle at A, the triangle at B and the quad each edge sweeps (together they cover the convex
// hull of the six corners). Every piece carries the triangle's corners at A and at B in window
// coordinates (pixels, window depth), so the fragment shader can place the triangle at any time.
// A triangle with a corner on or behind the eye in either frame is left out. The first triangle
// also emits one full-screen quad on the far plane that gives the samples no hull reaches the
// frames' background.
// Unit 0 A's colour (its size is the viewport's).
layout(triangles) in;
layout(triangle_strip, max_vertices = 22) out;

in vec4 vClipB[];
layout(binding = 0) uniform sampler2D ColorA;

flat out vec3 vCornerA[3];
flat out vec3 vCornerB[3];
flat out int vBackground;

vec3 WindowOf(vec4 clip, vec2 size)
{
    vec3 ndc = clip.xyz / clip.w;
    return vec3((ndc.xy * 0.5 + 0.5) * size, ndc.z * 0.5 + 0.5);
}

vec3 cornersA[3];
vec3 cornersB[3];

void Emit(vec3 window, vec2 size, int background)
{
    vCornerA = cornersA;
    vCornerB = cornersB;
    vBackground = background;
    gl_Position = vec4(window.xy / size * 2.0 - 1.0, window.z * 2.0 - 1.0, 1.0);
    EmitVertex();
}

void main()
{
    vec2 size = vec2(textureSize(ColorA, 0));
    if (gl_PrimitiveIDIn == 0)
    {
        Emit(vec3(0.0, 0.0, 1.0), size, 1);
        Emit(vec3(size.x, 0.0, 1.0), size, 1);
        Emit(vec3(0.0, size.y, 1.0), size, 1);
        Emit(vec3(size, 1.0), size, 1);
        EndPrimitive();
    }
    for (int i = 0; i < 3; ++i)
        if (gl_in[i].gl_Position.w <= 0.0 || vClipB[i].w <= 0.0)
            return;
    for (int i = 0; i < 3; ++i)
    {
        cornersA[i] = WindowOf(gl_in[i].gl_Position, size);
        cornersB[i] = WindowOf(vClipB[i], size);
    }
    for (int i = 0; i < 3; ++i)
        Emit(cornersA[i], size, 0);
    EndPrimitive();
    for (int i = 0; i < 3; ++i)
        Emit(cornersB[i], size, 0);
    EndPrimitive();
    for (int i = 0; i < 3; ++i)
    {
        int j = (i + 1) % 3;
        Emit(cornersA[i], size, 0);
        Emit(cornersA[j], size, 0);
        Emit(cornersB[i], size, 0);
        Emit(cornersB[j], size, 0);
        EndPrimitive();
    }
}

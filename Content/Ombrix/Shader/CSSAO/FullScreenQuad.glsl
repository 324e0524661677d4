// The vertex stage of both passes of "Ombrix.CSSAOFilter": the full-screen quad. Attribute 0 holds
// the corners (-1, 1), (-1, -1), (1, 1), (1, -1) in clip space, drawn as a triangle strip;
// TexCoord is the fragment's place in the target, 0 to 1 across.
layout(location = 0) in vec2 Corner;
out vec2 TexCoord;

void main()
{
    TexCoord = Corner * 0.5 + 0.5;
    gl_Position = vec4(Corner, 0.0, 1.0);
}

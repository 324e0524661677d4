// The vertex shader of the full-screen passes: the quad's corners (attribute 0, two floats in
// normalised device coordinates) taken as they are.
layout(location = 0) in vec2 Position;

void main()
{
    gl_Position = vec4(Position, 0.0, 1.0);
}

// What the perspective study's node shaders share.

// A light at the eye: with N the surface normal and V the vector to the camera (both in world
// space), the texel's colour is scaled by k = |dot(normalize(N), normalize(V))|, its alpha kept;
// k = 1 where N or V has length 0, so a mesh without normals is drawn unlit.
vec4 LitByEye(vec4 texel, vec3 normal, vec3 toCamera)
{
    float normalLength = length(normal);
    float toCameraLength = length(toCamera);
    float k = (normalLength > 0.0 && toCameraLength > 0.0)
                  ? abs(dot(normal / normalLength, toCamera / toCameraLength))
                  : 1.0;
    return vec4(texel.rgb * k, texel.a);
}

// The id colour of a number: (id mod 256, (id / 256) mod 256, (id / 65536) mod 256, 255) / 255,
// so that a pixel with a node has alpha 1 and one cleared to alpha 0 has none.
vec4 IdColor(int id)
{
    return vec4(float(id & 255), float((id >> 8) & 255), float((id >> 16) & 255), 255.0) / 255.0;
}

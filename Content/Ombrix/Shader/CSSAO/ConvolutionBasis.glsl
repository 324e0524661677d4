// How the two passes of "Ombrix.CSSAOFilter" encode depth in frequency components.
// A depth z is the distance in front of the camera over the far clipping range ("farclip"),
// clamped to 0..1. Component k (k = 0, 1, ...) of a depth z has the frequency c_k = pi (2k + 1) and
// is the pair
//     (w_k cos(c_k z), w_k sin(c_k z)),   w_k = exp(-(c_k s)^2 / 2),
// s being "sigma", the depth sigma over the far clipping range. Layer L of the layer texture
// holds components 2L (in R, G) and 2L + 1 (in B, A), so n components take n / 2 layers.
// Since 1/2 + 2 sum_k sin(c_k x) / c_k is 1 for 0 < x < 1 and 0 for -1 < x < 0, the components
// averaged over a neighbourhood (C_k, S_k) give the share of it that lies nearer than a depth d,
//     1/2 + 2 sum_k (sin(c_k d) C_k - cos(c_k d) S_k) / c_k,
// the step at d smoothed by a Gaussian of deviation s (the weights w_k) and cut off after the
// components there are.

const float Pi = 3.14159265358979;

// The distance in front of the camera of a window depth (0 at near, 1 at far) for the
// perspective projection with the near and far distances.
float ViewDistance(float windowDepth, float near, float far)
{
    return 2.0 * near * far / (far + near - (2.0 * windowDepth - 1.0) * (far - near));
}

float NormalisedDepth(float distance, float farClip)
{
    return clamp(distance / farClip, 0.0, 1.0);
}

float Frequency(int k)
{
    return Pi * float(2 * k + 1);
}

float Weight(int k, float sigma)
{
    const float cs = Frequency(k) * sigma;
    return exp(-0.5 * cs * cs);
}

// Layer L of the depth z: components 2L and 2L + 1.
vec4 Layer(int layer, float z, float sigma)
{
    const float c0 = Frequency(2 * layer);
    const float c1 = Frequency(2 * layer + 1);
    return vec4(Weight(2 * layer, sigma) * vec2(cos(c0 * z), sin(c0 * z)),
                Weight(2 * layer + 1, sigma) * vec2(cos(c1 * z), sin(c1 * z)));
}

// What component k, averaged to (C, S), adds to the share nearer than d.
float StepTerm(int k, float d, vec2 averaged)
{
    const float c = Frequency(k);
    return 2.0 * (sin(c * d) * averaged.x - cos(c * d) * averaged.y) / c;
}

// The texel of an input image under a place in the target (0 to 1 across), whatever the image's
// size: no filtering mixes a surface with its background.
vec4 TexelAt(sampler2D image, vec2 place)
{
    const ivec2 size = textureSize(image, 0);
    return texelFetch(image, clamp(ivec2(place * vec2(size)), ivec2(0), size - 1), 0);
}

// The gathering shaders' samples (after StochasticSamples.glsl): the image-based and the compute
// mode find, for sample i of pixel p (time t_i = (i + 0.5) / 16, on the sub-pixel that the
// ordered-dither matrix of StochasticSamples.glsl gives time index i), the points of A and of B
// that lie in p at t_i, instead of moving every point to its sample.
//
// A point of A at pixel q with forward motion m lies in p at time t when the pixel containing
// q + 0.5 + t m.xy (w, h) is p. The candidates for q are p moved back along the forward motion
// at p and along the negated backward motion at p (the motion of the surface A or B shows at p);
// the first that arrives in p is taken, with depth depth_A(q) + t m.z and the colour of
// PointColor (A's colour mixed with weight t with B's, where B shows the same surface). Points of
// B likewise with the backward motion and 1 - t. The nearer of the two candidates gives the
// sample; where neither arrives, the sample takes the pixel's colour in the frame nearer in time.
// With A = B both motions are 0, every point stays in its pixel with its own colour, and the 16
// samples of a pixel average to the input colour.
//
// Units: 0 the forward motion, 1 the backward motion, 2 A's colour, 3 B's colour, 4 A's depth,
// 5 B's depth.
layout(binding = 0) uniform sampler2D ForwardMotion;
layout(binding = 1) uniform sampler2D BackwardMotion;
layout(binding = 2) uniform sampler2D ColorA;
layout(binding = 3) uniform sampler2D ColorB;
layout(binding = 4) uniform sampler2D DepthA;
layout(binding = 5) uniform sampler2D DepthB;

// The time index of each sub-pixel sx + 4 sy: the ordered-dither matrix, row sy = 0 first.
const int TimeOfSubPixel[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);

bool InsideImage(ivec2 pixel, vec2 size)
{
    return all(greaterThanEqual(pixel, ivec2(0))) && all(lessThan(pixel, ivec2(size)));
}

struct Candidate
{
    bool found;
    float depth; // window depth at the sample's time
    vec4 color;
};

// The point of the frame with the motion texture that lies in the pixel after travelling the
// fraction travel of its motion, when one of the two guesses finds it.
Candidate Arriving(ivec2 pixel, float travel, vec2 size, sampler2D motions, sampler2D otherMotions,
                   sampler2D colors, sampler2D otherColors, sampler2D depths, sampler2D otherDepths)
{
    Candidate candidate = Candidate(false, 1.0, vec4(0.0));
    vec2 centre = vec2(pixel) + 0.5;
    vec2 guesses[2] = vec2[2](texelFetch(motions, pixel, 0).xy, -texelFetch(otherMotions, pixel, 0).xy);
    for (int g = 0; g < 2 && !candidate.found; ++g)
    {
        ivec2 from = ivec2(floor(centre - travel * guesses[g] * size));
        if (!InsideImage(from, size))
            continue;
        vec3 motion = texelFetch(motions, from, 0).xyz;
        vec2 fromCentre = vec2(from) + 0.5;
        if (ivec2(floor(fromCentre + travel * motion.xy * size)) != pixel)
            continue;
        float depth = texelFetch(depths, from, 0).r;
        vec2 inOther = fromCentre + motion.xy * size;
        candidate.found = true;
        candidate.depth = depth + travel * motion.z;
        candidate.color = PointColor(texelFetch(colors, from, 0), TexelAt(otherColors, inOther, size),
                                     TexelAt(otherDepths, inOther, size).r, depth + motion.z, travel);
    }
    return candidate;
}

// Sample index of the pixel; sampling = (w, h, samples per pixel, accumulation scale).
vec4 GatheredSample(ivec2 pixel, int index, vec4 sampling)
{
    vec2 size = sampling.xy;
    float time = (float(index) + 0.5) / sampling.z;
    Candidate a = Arriving(pixel, time, size, ForwardMotion, BackwardMotion, ColorA, ColorB, DepthA, DepthB);
    Candidate b = Arriving(pixel, 1.0 - time, size, BackwardMotion, ForwardMotion, ColorB, ColorA, DepthB, DepthA);
    if (a.found && (!b.found || a.depth <= b.depth))
        return a.color;
    if (b.found)
        return b.color;
    return time < 0.5 ? texelFetch(ColorA, pixel, 0) : texelFetch(ColorB, pixel, 0);
}
